// The scan-only baseline: reads a drawing's lines with the reader's own line reader and
// does nothing else. Usage: pvconv_scan_only FILE
#include <cstdio>

#include "dxf/dxf_lib.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pvconv_scan_only FILE\n");
        return 2;
    }
    // A fresh reader on the open file: ReadLine to the end of the data, nothing else.
    DxfLib reader;
    reader.dxffile = std::fopen(argv[1], "r");
    if (!reader.dxffile) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    while (!reader.AtEnd()) reader.ReadLine();
    std::fclose(reader.dxffile);
    reader.dxffile = nullptr;
    std::printf("%ld lines\n", reader.linenumber);
    return 0;
}
