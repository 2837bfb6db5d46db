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
#include "routing/route_shapes.h"

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::vector<RoutePiece> pieces;
    pieces.reserve(static_cast<std::size_t>(count));
    std::mt19937 random(1);
    for (long k = 0; k < count; ++k) {
        const double x0 = k, y0 = (k % 2) * 3.0, x1 = k + 1, y1 = ((k + 1) % 2) * 3.0;
        pieces.push_back(random() % 2 ? Line(x0, y0, x1, y1) : Line(x1, y1, x0, y0));
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    std::printf("seed 1, %ld pieces, peak after building them: %ld kB\n", count, PeakKilobytes());
    const Route route = RoutePieces(std::move(pieces), RouteOptions());
    std::printf("runs %zu, path points %zu, stitched %.1f, peak after routing: %ld kB\n",
                route.stats.runs, route.path.size(), route.stats.stitchedlength, PeakKilobytes());
    return route.stats.runs == 1 ? 0 : 1;
}
