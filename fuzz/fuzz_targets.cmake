# The fuzz targets, one per entry point, and the longest input each is given (libFuzzer's
# -max_len; the replay tests cut their inputs to the same length). Read by fuzz/ for the
# libFuzzer build and by tests/fuzz_replay/ for the replay tests.
#   fuzz_dxf: 64 KiB, room for about 1,500 entities: enough for every entity kind and for
#     consolidating many pieces, while keeping about 200 runs a second (at 1 MiB the large
#     seed drawings cut that to a third). Whole drawings of any size are the business of the
#     bounds tests (tests/faults) and the corpus tests.
#   fuzz_pattern_protect, fuzz_pattern_info: 16 KiB, far beyond every chunk layout.
#   fuzz_name: 256 bytes, eight times the name limit.
#   fuzz_whole: 64 KiB, as fuzz_dxf: every entity kind, blocks inside blocks, and enough pieces
#     for the routing to have choices.
#   fuzz_svg: 64 KiB: every element kind, uses of uses, style sheets and long path data.
# PVCONV_FUZZ_LIBS_<target> names what a target links beyond the core.
set(PVCONV_FUZZ_TARGETS fuzz_dxf fuzz_pattern_protect fuzz_pattern_info fuzz_name fuzz_whole
  fuzz_svg)
set(PVCONV_FUZZ_MAX_LEN_fuzz_dxf 65536)
set(PVCONV_FUZZ_MAX_LEN_fuzz_pattern_protect 16384)
set(PVCONV_FUZZ_MAX_LEN_fuzz_pattern_info 16384)
set(PVCONV_FUZZ_MAX_LEN_fuzz_name 256)
set(PVCONV_FUZZ_MAX_LEN_fuzz_whole 65536)
set(PVCONV_FUZZ_LIBS_fuzz_whole pvconv_whole)
set(PVCONV_FUZZ_MAX_LEN_fuzz_svg 65536)
set(PVCONV_FUZZ_LIBS_fuzz_svg pvconv_svg)
