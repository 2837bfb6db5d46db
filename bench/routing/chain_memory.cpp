// Peak memory of routing one long chain: a zigzag of lines given in shuffled order (one run
// at the end), as many pieces as the first argument says (default 1,000,000). Prints the peak
// resident size after the pieces are built and after routing, so that routing's own share
// shows; run under /usr/bin/time -v for the whole process. The seed is fixed (1).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "routing/route.h"

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The lines in shuffled order, each given either way round, into the table the
    // whole-drawing conversion hands to the router.
    std::vector<long> order(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k) order[static_cast<std::size_t>(k)] = k;
    std::mt19937 random(1);
    std::shuffle(order.begin(), order.end(), random);
    PieceTable pieces;
    pieces.Reserve(order.size(), 2 * order.size());
    for (const long k : order) {
        const PlanePoint a{static_cast<double>(k), (k % 2) * 3.0};
        const PlanePoint b{static_cast<double>(k + 1), ((k + 1) % 2) * 3.0};
        const bool turned = random() % 2;
        pieces.Add(turned ? b : a);
        pieces.Add(turned ? a : b);
        pieces.EndPiece(PieceKind::kStitch);
    }
    order = std::vector<long>();
    std::printf("seed 1, %ld pieces, peak after building them: %ld kB\n", count, PeakKilobytes());
    const Route route = RoutePieceTable(std::move(pieces), RouteOptions());
    std::printf("runs %zu, path points %zu, stitched %.1f, peak after routing: %ld kB\n",
                route.stats.runs, route.path.size(), route.stats.stitchedlength, PeakKilobytes());
    return route.stats.runs == 1 ? 0 : 1;
}
