// A peer for the benchmarks: dxflib parsing a drawing into an interface that ignores every
// entity. Usage: pvconv_dxflib_parse FILE
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pvconv_dxflib_parse FILE\n");
        return 2;
    }
    DL_CreationAdapter ignore;
    DL_Dxf dxf;
    if (!dxf.in(argv[1], &ignore)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    return 0;
}
