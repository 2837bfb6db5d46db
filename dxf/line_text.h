// Comparing a line read from a drawing with a keyword or group code. The scan makes such
// tests on every line of a file, so the length is compared before the bytes.
#pragma once

#include <cstddef>
#include <string_view>

inline bool LineIs(std::string_view line, const char* text, std::size_t length) {
    if (line.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (line[i] != text[i]) return false;
    }
    return true;
}

template <std::size_t N>
inline bool LineIs(std::string_view line, const char (&text)[N]) {
    return LineIs(line, text, N - 1);
}
