#include "pattern/file_names.h"

#include <dirent.h>

namespace {

constexpr std::size_t kMaxNameBytes = 30;

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsAsciiSpace(text[begin])) ++begin;
    while (end > begin && IsAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte announces; 0 for bytes that cannot lead one.
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// The byte count to keep so that a cut at limit does not split a UTF-8 character. Bytes
// that are not valid UTF-8 are cut where they stand.
std::size_t CharacterBoundary(const std::string& text, std::size_t limit) {
    if (text.size() <= limit || !IsContinuationByte(static_cast<unsigned char>(text[limit]))) {
        return limit;
    }
    for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
        const auto c = static_cast<unsigned char>(text[limit - back]);
        if (IsContinuationByte(c)) continue;
        const std::size_t length = SequenceLength(c);
        if (length > back) return limit - back;
        break;
    }
    return limit;
}

}  // namespace

std::string NormalizePatternName(const std::string& name) {
    std::string text = Trim(name);
    if (text.size() > kMaxNameBytes) text.resize(CharacterBoundary(text, kMaxNameBytes));
    return Trim(text);
}

std::string PatternNameFromFileName(const std::string& filename) {
    return filename.size() > 4 ? filename.substr(0, filename.size() - 4) : std::string();
}

std::string PathSeparatorFor(const std::string& dir) {
    return dir.find('/') != std::string::npos ? "/" : "\\";
}

bool HasExtensionNoCase(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size()) return false;
    const std::size_t offset = name.size() - extension.size();
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // ASCII only: the result must not depend on the user's locale.
        char c = name[offset + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

int ListDirectory(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* listing = opendir(dir.c_str());
    if (!listing) return -1;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(name);
    }
    closedir(listing);
    return 0;
}
