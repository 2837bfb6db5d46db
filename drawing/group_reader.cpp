#include "drawing/group_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/c_locale.h"

std::string DrawingError::Describe() const {
    if (line <= 0) return message;
    return message + " (line " + std::to_string(line) + ")";
}

bool ParseGroupCode(std::string_view text, int& code) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9) {
        // Long runs of leading zeros are still a small code.
        while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
        if (text.empty() || text.size() > 9) return false;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    code = static_cast<int>(negative ? -value : value);
    return true;
}

bool ParseNumber(std::string_view text, double& value) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return !text.empty() && ParseWholeNumber(text, value);
}

bool ParseInteger(std::string_view text, long& value) {
    double number = 0;
    if (!ParseNumber(text, number) || !std::isfinite(number)) return false;
    if (number > 2147483647.0 || number < -2147483648.0) return false;
    value = static_cast<long>(number);
    return true;
}

GroupReader::GroupReader(std::FILE* file) { source_.Reset(file); }

bool GroupReader::ReadLine(std::string_view& line) {
    switch (source_.Next(line)) {
        case LineSource::Got::kLine:
        case LineSource::Got::kPiece:
        case LineSource::Got::kLast:
            ++line_;
            return true;
        case LineSource::Got::kFailed:
            // A read error is no end of the drawing: the reading fails where the bytes ran out.
            if (!error_.failed()) {
                error_.message =
                    "cannot read the drawing: " + std::string(std::strerror(source_.error()));
                error_.line = line_ + 1;
            }
            return false;
        case LineSource::Got::kEnd:
            break;
    }
    return false;
}

int GroupReader::Next(GroupPair& pair) {
    if (error_.failed()) return -1;
    // Blank lines between pairs (after the last pair, mostly) are not pairs. The code line is
    // parsed where it lies, before the value line is read.
    std::string_view codeline;
    do {
        if (!ReadLine(codeline)) return error_.failed() ? -1 : 0;
    } while (Trimmed(codeline).empty());
    pair.line = line_;
    if (!ParseGroupCode(codeline, pair.code)) {
        error_.message =
            "group code expected, found \"" + std::string(codeline.substr(0, 40)) + "\"";
        error_.line = line_;
        return -1;
    }
    std::string_view value;
    if (!ReadLine(value)) {
        if (error_.failed()) return -1;
        error_.message = "the file ends after group code " + std::to_string(pair.code);
        error_.line = pair.line;
        return -1;
    }
    pair.value.assign(value);
    return 1;
}
