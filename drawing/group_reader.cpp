#include "drawing/group_reader.h"

#include <fast_float/fast_float.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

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

namespace {

// The plain decimals most drawings write ("-12.5", "0.000000"): an optional '-', digits and
// an optional fraction, 15 digits at most, up to `last`. Such a number is its digits divided
// by a power of ten, both exact as doubles, so the one division rounds as strtod does. False
// for anything else (exponents, more digits, other text), which takes fast_float.
bool PlainDecimal(const char* p, const char* last, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    const char* const first = p;
    std::uint64_t digits = 0;
    for (; p != last && static_cast<unsigned>(*p - '0') < 10; ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t decimals = 0;
    if (p != last && *p == '.') {
        const char* const point = ++p;
        for (; p != last && static_cast<unsigned>(*p - '0') < 10; ++p)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        decimals = p - point;
    }
    count += decimals;
    if (p != last || count == 0 || count > 15) return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view text, double& value) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* last = text.data() + text.size();
    if (PlainDecimal(text.data(), last, value)) return true;
    // fast_float reads the rest where it lies: the correctly rounded double, as strtod gives
    // it in the C locale, for decimals with exponents, long ones, ".5", inf and nan.
    const fast_float::from_chars_result result = fast_float::from_chars(text.data(), last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool ParseInteger(std::string_view text, long& value) {
    double number = 0;
    if (!ParseNumber(text, number) || !std::isfinite(number)) return false;
    if (number > 2147483647.0 || number < -2147483648.0) return false;
    value = static_cast<long>(number);
    return true;
}

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

}  // namespace

GroupReader::GroupReader(std::FILE* file) : file_(file), done_(file == nullptr) {}

void GroupReader::Fill() {
    // Lines shorter than the block never fill it; longer ones double it (ReadBehind).
    if (block_.empty()) block_.resize(kBlockSize);
    const std::size_t got = ReadBehind(file_, block_, begin_, end_);
    if (std::ferror(file_)) {
        // The bytes read before the error still make lines; the error counts where they end.
        done_ = true;
        readerror_ = errno != 0 ? errno : EIO;
    } else if (got == 0 || std::feof(file_)) {
        done_ = true;
    }
}

bool GroupReader::ReadLineInBlocks(std::string_view& line) {
    for (;;) {
        if (pendingcr_ && begin_ < end_) {
            if (block_[begin_] == '\n') ++begin_;
            pendingcr_ = false;
        }
        const std::size_t available = end_ - begin_;
        if (first_ && available >= 3) {
            if (std::memcmp(block_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) begin_ += 3;
            first_ = false;
            continue;
        }
        const char* start = block_.data() + begin_;
        const char* stop = FirstLineEnd(start, start + available);
        if (stop) {
            line = std::string_view(start, static_cast<std::size_t>(stop - start));
            begin_ += line.size() + 1;
            pendingcr_ = *stop == '\r';
            first_ = false;
            ++line_;
            return true;
        }
        if (!done_) {
            Fill();
            continue;
        }
        first_ = false;
        if (available == 0 || readerror_ != 0) {
            begin_ = end_;
            line = std::string_view();
            // A read error is no end of the drawing: the reading fails where the bytes ran out.
            if (readerror_ != 0 && !error_.failed()) {
                error_.message =
                    "cannot read the drawing: " + std::string(std::strerror(readerror_));
                error_.line = line_ + 1;
            }
            return false;
        }
        // The last bytes of the data, which end without a line end.
        line = std::string_view(start, available);
        begin_ = end_;
        ++line_;
        return true;
    }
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
    // Most codes are one to three bare digits.
    const std::size_t length = codeline.size();
    const auto digit = [&codeline](std::size_t i) {
        return static_cast<unsigned>(codeline[i] - '0');
    };
    if (length == 1 && digit(0) < 10) {
        pair.code = static_cast<int>(digit(0));
    } else if (length == 2 && digit(0) < 10 && digit(1) < 10) {
        pair.code = static_cast<int>(digit(0) * 10 + digit(1));
    } else if (length == 3 && digit(0) < 10 && digit(1) < 10 && digit(2) < 10) {
        pair.code = static_cast<int>(digit(0) * 100 + digit(1) * 10 + digit(2));
    } else if (!ParseGroupCode(codeline, pair.code)) {
        error_.message =
            "group code expected, found \"" + std::string(codeline.substr(0, 40)) + "\"";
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
