// The scan-only baseline: reads a drawing's lines with the reader's own line reader and
// does nothing else. Usage: pvconv_scan_only FILE
#include <cstdio>

#include "dxf/dxf_lib.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pvconv_scan_only FILE\n");
        return 2;
    }
    DxfLib reader;
    if (reader.ScanLines(argv[1]) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("%ld lines\n", reader.line_number);
    return 0;
}
