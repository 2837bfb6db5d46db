#include "base/text_input.h"

#include <cstring>

std::size_t ReadBehind(std::FILE* file, std::vector<char>& buffer, std::size_t& begin,
                       std::size_t& end) {
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == buffer.size()) buffer.resize(buffer.empty() ? 1 : buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, file);
    end += got;
    return got;
}

std::FILE* OpenMemoryStream(const void* data, std::size_t size) {
    static char empty = 0;
    std::FILE* file =
        size == 0 ? fmemopen(&empty, 1, "r") : fmemopen(const_cast<void*>(data), size, "r");
    if (file && size == 0) std::fgetc(file);
    return file;
}
