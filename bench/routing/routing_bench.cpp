// Routing of 100,000 pieces in three shapes: one long chain of lines given in shuffled order
// (one run), lines scattered over a square (100,000 runs to order), and a grid of unit lines
// (one network with a rim of odd nodes to pair). Seeds are fixed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "routing/route.h"
#include "routing/route_shapes.h"

namespace {

constexpr int kPieces = 100000;

std::vector<RoutePiece> Chain() {
    std::vector<RoutePiece> pieces;
    std::mt19937 random(1);
    for (int k = 0; k < kPieces; ++k) {
        // A zigzag along x, one line per step.
        const double x0 = k, y0 = (k % 2) * 3.0, x1 = k + 1, y1 = ((k + 1) % 2) * 3.0;
        pieces.push_back(random() % 2 ? Line(x0, y0, x1, y1) : Line(x1, y1, x0, y0));
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    return pieces;
}

std::vector<RoutePiece> Scattered() {
    std::vector<RoutePiece> pieces;
    std::mt19937 random(2);
    std::uniform_real_distribution<double> at(0, 1000), step(-1, 1);
    for (int k = 0; k < kPieces; ++k) {
        const double x = at(random), y = at(random);
        pieces.push_back(Line(x, y, x + step(random), y + step(random)));
    }
    return pieces;
}

std::vector<RoutePiece> UnitGrid() { return Grid(static_cast<int>(std::sqrt(kPieces / 2.0))); }

template <std::vector<RoutePiece> (*Make)()>
void BM_Route(benchmark::State& state) {
    // In the table the whole-drawing conversion hands over; each round routes a copy.
    const PieceTable pieces = TableOf(Make());
    RouteOptions options;
    options.improve = state.range(0) != 0;
    Route route;
    for (auto _ : state) {
        route = RoutePieceTable(pieces, options);
        benchmark::DoNotOptimize(route.path.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces.size());
    state.counters["runs"] = static_cast<double>(route.stats.runs);
    state.counters["jump"] = route.stats.jumplength;
    state.counters["retraced"] = route.stats.retracedlength;
}

BENCHMARK_TEMPLATE(BM_Route, Chain)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Route, Scattered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Route, UnitGrid)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
