// Any bytes as a pattern name typed into the name field: the normalised name has at most 30
// bytes, no ASCII white space at either end, is the trimmed input itself when that is short
// enough, never ends inside a valid UTF-8 character, and normalising it again changes nothing;
// numbered, it still fits 30 bytes and keeps a start of itself that ends on a character.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "pattern/file_names.h"

namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the well-formed UTF-8 sequence starting at text[at] (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF); 0 when none starts there.
std::size_t ValidSequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const auto tail = [&](std::size_t i) {
        return at + i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;
        if (lead == 0xED && byte(1) > 0x9F) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;
        if (lead == 0xF4 && byte(1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

// True when cut falls strictly inside a well-formed multi-byte character of text.
bool SplitsCharacter(const std::string& text, std::size_t cut) {
    for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
        if (ValidSequenceAt(text, cut - back) > back) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string name = NormalizePatternName(input);

    FUZZ_CHECK(name.size() <= 30);
    FUZZ_CHECK(name.empty() || (!IsAsciiSpace(name.front()) && !IsAsciiSpace(name.back())));
    std::size_t begin = 0;
    while (begin < size && IsAsciiSpace(input[begin])) ++begin;
    std::size_t end = size;
    while (end > begin && IsAsciiSpace(input[end - 1])) --end;
    FUZZ_CHECK(name.empty() == (begin == end));
    FUZZ_CHECK(input.compare(begin, name.size(), name) == 0);
    FUZZ_CHECK(!SplitsCharacter(input, begin + name.size()));
    if (end - begin <= 30) FUZZ_CHECK(name == input.substr(begin, end - begin));
    FUZZ_CHECK(NormalizePatternName(name) == name);
    // Numbered, the name still fits, ends in its number and keeps a start of itself that
    // ends on a character boundary.
    for (const unsigned number : {2u, 10u, 4000000000u}) {
        const std::string suffix = "-" + std::to_string(number);
        const std::string numbered = NumberedName(name, number, 30);
        FUZZ_CHECK(numbered.size() <= 30);
        FUZZ_CHECK(numbered.size() >= suffix.size());
        const std::size_t kept = numbered.size() - suffix.size();
        FUZZ_CHECK(numbered.compare(kept, suffix.size(), suffix) == 0);
        FUZZ_CHECK(name.compare(0, kept, numbered, 0, kept) == 0);
        FUZZ_CHECK(!SplitsCharacter(name, kept));
    }
    return 0;
}
