// Writes the benchmark drawings: pvconv_make_workloads OUTDIR WORKLOAD:N... writes
// OUTDIR/WORKLOAD_N.dxf for each (WORKLOAD one of chain, scattered, dashed, gaps, arcs), and
// OUTDIR/svg_N.svg for svg:N.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/generate.h"

namespace {

// An SVG drawing of n path segments: paths of 1000 segments each, end to start in rows of
// 100, every path running through relative lines, cubic and quadratic Béziers and arcs in
// turn, with the number forms drawings use (decimals, comma pairs, implicit separators).
std::string MakeSvgWorkload(int n) {
    std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\""
        " viewBox=\"0 0 10000 10000\">\n";
    const int per = 1000;
    for (int done = 0, path = 0; done < n; ++path) {
        const int count = std::min(per, n - done);
        text += "<path fill=\"none\" stroke=\"black\" d=\"M" + std::to_string(path % 100 * 100) +
                " " + std::to_string(path / 100 * 100 + 50);
        for (int i = 0; i < count; ++i) {
            const std::string dy = std::to_string(i * 7 % 11 - 5);
            switch (i % 4) {
                case 0:
                    text += " l0.1 " + dy;
                    break;
                case 1:
                    text += " c0.03,2 0.06,-2 0.1," + dy;
                    break;
                case 2:
                    text += " q0.05 3 0.1 " + dy;
                    break;
                default:
                    text += " a3 3 0 0 1 0.1 " + dy;
                    break;
            }
        }
        text += "\"/>\n";
        done += count;
    }
    return text + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pvconv_make_workloads OUTDIR WORKLOAD:N...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t colon = item.find(':');
        const bool svg = item.compare(0, colon, "svg") == 0;
        Workload workload;
        if (colon == std::string::npos ||
            (!svg && WorkloadFromName(item.substr(0, colon), workload) != 0)) {
            std::fprintf(stderr, "bad workload %s\n", item.c_str());
            return 2;
        }
        const int n = std::atoi(item.c_str() + colon + 1);
        const std::string path =
            dir + "/" + item.substr(0, colon) + "_" + std::to_string(n) + (svg ? ".svg" : ".dxf");
        const std::string text = svg ? MakeSvgWorkload(n) : MakeWorkload(workload, n);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
