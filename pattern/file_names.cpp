#include "pattern/file_names.h"

#include <dirent.h>

#include <map>
#include <set>

namespace {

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

void TrimEnd(std::string& text) {
    while (!text.empty() && IsAsciiSpace(text.back())) text.pop_back();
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
    if (text.size() > kPatternNameBytes) text.resize(CharacterBoundary(text, kPatternNameBytes));
    return Trim(text);
}

std::string NumberedName(const std::string& name, unsigned number, std::size_t maxbytes) {
    const std::string suffix = "-" + std::to_string(number);
    const std::size_t keep = maxbytes > suffix.size() ? maxbytes - suffix.size() : 0;
    std::string stem = name;
    if (stem.size() > keep) {
        stem.resize(CharacterBoundary(stem, keep));
        TrimEnd(stem);
    }
    return stem + suffix;
}

std::vector<DistinctName> DistinctNames(const std::vector<std::string>& wanted,
                                        const NumberedNameFunction& numbered,
                                        const TakenNameFunction& taken) {
    constexpr std::size_t kNone = DistinctName::kNoIndex;
    const auto owner = [&](std::size_t index, const std::string& name) {
        const std::size_t found = taken ? taken(index, name) : kNone;
        return found == index ? kNone : found;
    };
    // Each wanted name goes to the first output that wants it and to which it may belong.
    std::map<std::string, std::size_t> holder;
    std::vector<std::size_t> owners(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        owners[i] = owner(i, wanted[i]);
        const auto [entry, added] = holder.emplace(wanted[i], owners[i] == kNone ? i : kNone);
        if (!added && entry->second == kNone && owners[i] == kNone) entry->second = i;
    }
    std::set<std::string> given;
    std::vector<DistinctName> names(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        DistinctName& result = names[i];
        const std::size_t kept = holder.at(wanted[i]);
        if (kept == i) {
            result.name = wanted[i];
            continue;
        }
        result.takenby = owners[i] != kNone ? owners[i] : kept;
        // A numbered name is one that nothing of the run wants, so that no output loses its
        // own name to another one's number.
        for (unsigned number = 2;; ++number) {
            std::string candidate = numbered(wanted[i], number);
            if (holder.count(candidate) == 0 && owner(i, candidate) == kNone &&
                given.insert(candidate).second) {
                result.name = std::move(candidate);
                break;
            }
        }
    }
    return names;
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
