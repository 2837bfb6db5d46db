// Writes the benchmark drawings: pvconv_make_workloads OUTDIR WORKLOAD:N... writes
// OUTDIR/WORKLOAD_N.dxf for each (WORKLOAD one of chain, scattered, dashed, gaps, arcs).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/generate.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pvconv_make_workloads OUTDIR WORKLOAD:N...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t colon = item.find(':');
        Workload workload;
        if (colon == std::string::npos || WorkloadFromName(item.substr(0, colon), workload) != 0) {
            std::fprintf(stderr, "bad workload %s\n", item.c_str());
            return 2;
        }
        const int n = std::atoi(item.c_str() + colon + 1);
        const std::string path =
            dir + "/" + item.substr(0, colon) + "_" + std::to_string(n) + ".dxf";
        const std::string text = MakeWorkload(workload, n);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
