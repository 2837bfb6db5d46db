#include "base/text_input.h"

std::FILE* OpenMemoryStream(const void* data, std::size_t size) {
    static char empty = 0;
    std::FILE* file =
        size == 0 ? fmemopen(&empty, 1, "r") : fmemopen(const_cast<void*>(data), size, "r");
    if (file && size == 0) std::fgetc(file);
    return file;
}
