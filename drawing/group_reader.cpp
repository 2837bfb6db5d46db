#include "drawing/group_reader.h"

#include <fast_float/fast_float.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = 1 << 16;

}  // namespace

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
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // fast_float reads ".5" and "5." but not a leading '+', which is handled above.
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool ParseInteger(std::string_view text, long& value) {
    double number = 0;
    if (!ParseNumber(text, number) || !std::isfinite(number)) return false;
    if (number > 2147483647.0 || number < -2147483648.0) return false;
    value = static_cast<long>(number);
    return true;
}

GroupReader::GroupReader(std::FILE* file) : file_(file), buffer_(kBlockSize) {}

bool GroupReader::Fill() {
    if (eof_) return false;
    const std::size_t got = ReadBehind(file_, buffer_, begin_, end_);
    if (got == 0) {
        eof_ = true;
        // A read error is no end of the drawing: the reading fails where the bytes ran out.
        if (std::ferror(file_) && !error_.failed()) {
            const int error = errno != 0 ? errno : EIO;
            error_.message = "cannot read the drawing: " + std::string(std::strerror(error));
            error_.line = line_ + 1;
        }
        return false;
    }
    return true;
}

bool GroupReader::ReadLine(std::string& line) {
    for (;;) {
        if (pendingcr_ && begin_ < end_) {
            if (buffer_[begin_] == '\n') ++begin_;
            pendingcr_ = false;
        }
        if (first_ && end_ - begin_ >= 3) {
            if (std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
            first_ = false;
        }
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        // The first line end, LF or CR (CRLF and CR-only files), in one pass over the line.
        const char* stop = nullptr;
        for (const char *c = start, *last = start + available; c != last; ++c) {
            if (*c == '\n' || *c == '\r') {
                stop = c;
                break;
            }
        }
        if (stop) {
            line.assign(start, stop);
            begin_ += static_cast<std::size_t>(stop - start) + 1;
            if (*stop == '\r') pendingcr_ = true;
            ++line_;
            return true;
        }
        if (!Fill()) {
            first_ = false;
            if (begin_ == end_ || error_.failed()) return false;
            // The last line of a file without a final line end.
            line.assign(buffer_.data() + begin_, buffer_.data() + end_);
            begin_ = end_;
            ++line_;
            return true;
        }
    }
}

int GroupReader::Next(GroupPair& pair) {
    if (error_.failed()) return -1;
    // Blank lines between pairs (after the last pair, mostly) are not pairs.
    do {
        if (!ReadLine(codeline_)) return error_.failed() ? -1 : 0;
    } while (Trimmed(codeline_).empty());
    pair.line = line_;
    if (!ParseGroupCode(codeline_, pair.code)) {
        error_.message = "group code expected, found \"" + codeline_.substr(0, 40) + "\"";
        error_.line = line_;
        return -1;
    }
    if (!ReadLine(pair.value)) {
        if (error_.failed()) return -1;
        error_.message = "the file ends after group code " + std::to_string(pair.code);
        error_.line = pair.line;
        return -1;
    }
    return 1;
}
