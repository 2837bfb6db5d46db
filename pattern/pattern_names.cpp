/*
 * Checks a pattern name typed by the user. PatternNameProblem refuses a name containing '/'.
 * PatternNameHint, working on the normalized name, warns about that or about a trimmed name longer
 * than kNameBytes that will be cut.
 */
#include "pattern/pattern_names.h"

#include "pattern/file_names.h"

namespace {

constexpr std::size_t kNameBytes = 30;

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string PatternNameProblem(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return "The name '" + name +
               "' cannot be used for a file: it contains a '/'.\nPlease choose another name.";
    }
    return std::string();
}

std::string PatternNameHint(const std::string& typed) {
    const std::string name = NormalizePatternName(typed);
    if (!PatternNameProblem(name).empty()) return "A name cannot contain '/'.";
    // The length is measured on the trimmed input because outer white space is dropped before the
    // cut.
    if (Trimmed(typed).size() > kNameBytes) {
        return "The name will be cut to 30 bytes:\n'" + name + "'";
    }
    return std::string();
}
