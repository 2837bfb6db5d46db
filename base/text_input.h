// Small pieces both DXF readers stand on: reading a C stream a block at a time, a C stream
// over a block of memory, and the trimming of blanks around a line's text. The two readers trim
// different characters (the group reader spaces and tabs only, the keyword scan every white-space
// character of the C locale); one piece of code serves both.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// Reads file into buffer behind the bytes buffer[begin, end) not yet used, which first move
// to the front (begin becomes 0); a buffer they fill doubles. Returns the number of bytes
// read, which now end at end: 0 at the end of the stream or on a read error (as fread).
std::size_t ReadBehind(std::FILE* file, std::vector<char>& buffer, std::size_t& begin,
                       std::size_t& end);

// A read-only C stream over a block of memory (an empty block gives an empty stream, which
// fmemopen alone refuses on some C libraries); null when none can be opened. The caller
// closes it.
std::FILE* OpenMemoryStream(const void* data, std::size_t size);

// True for a space or a tab.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// True for the white space of the C locale: space, tab, LF, VT, FF and CR.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// text without the characters IsBlank accepts at its beginning and end.
template <bool (*IsBlank)(char)>
constexpr std::string_view TrimmedOf(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value with surrounding spaces and tabs removed.
constexpr std::string_view Trimmed(std::string_view text) { return TrimmedOf<IsSpaceOrTab>(text); }
