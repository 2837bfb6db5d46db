// The path data reader with the scanners it is made of, as templates on the text's end and on
// the sink, for a caller that hands its own sink class: its calls are then direct (and may be
// inlined) where a PathSink's are virtual, which counts for every segment of a drawing.
// ReadPathData in svg_path.h is the same reader for any PathSink.
#pragma once

#include <fast_float/fast_float.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "svg/svg_path.h"

namespace svg_scan {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The scanners below work on a cursor p into text that ends at end: each moves p past what
// it reads and nothing else, so that path data is read in one pass over its bytes.

// White space as a table: one look per character.
constexpr std::array<bool, 256> MakeSpaces() {
    std::array<bool, 256> spaces{};
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) spaces[static_cast<unsigned char>(c)] = true;
    return spaces;
}
inline constexpr std::array<bool, 256> kSpaces = MakeSpaces();

// Where the text ends, and how a scanner looks at a character: a text that ends in a '\0'
// past its last character (a std::string, an attribute's value in the document) is looked at
// without a test against its end at every step, since '\0' starts and continues nothing; any
// other text reads as '\0' past its end, so that both read the same.
template <bool kTerminated>
struct Text {
    const char* end;
    [[gnu::always_inline]] char At(const char* q) const {
        if constexpr (kTerminated) {
            return *q;
        } else {
            return q < end ? *q : '\0';
        }
    }
};

template <bool kTerminated>
[[gnu::always_inline]] inline void SkipSpaces(const char*& p, Text<kTerminated> text) {
    while (kSpaces[static_cast<unsigned char>(text.At(p))]) ++p;
}
// Past white space and one comma with white space around it; true when there was a comma.
template <bool kTerminated>
[[gnu::always_inline]] inline bool SkipSeparators(const char*& p, Text<kTerminated> text) {
    SkipSpaces(p, text);
    if (text.At(p) != ',') return false;
    ++p;
    SkipSpaces(p, text);
    return true;
}

// The rest of the numbers (long ones, exponents): fast_float reads the grammar of a number
// (an exponent counts only when digits follow it: "2e" leaves the "e" to whatever follows)
// but not a leading '+'. Where the number ends, or null when there is none. (The cursor of
// the callers stays in a register: it is not handed over by reference.)
[[gnu::noinline]] inline const char* ScanLongNumber(const char* first, const char* end,
                                                    double& value) {
    if (*first == '+') ++first;
    double v = 0.0;
    const fast_float::from_chars_result result = fast_float::from_chars(first, end, v);
    if (result.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kLargestSvgNumber)
        return nullptr;
    value = v;
    return result.ptr;
}

// Moves q past the digits there, adding them to whole; the character after them less '0'
// (as unsigned), so that the loop keeps only that difference in a register.
constexpr unsigned kPointAfterDigits = static_cast<unsigned>('.') - '0';
// 'e' and 'E' less '0' differ only in the bit 0x20.
constexpr unsigned kExponentAfterDigits = static_cast<unsigned>('e') - '0';
static_assert(((static_cast<unsigned>('E') - '0') | 0x20) == kExponentAfterDigits);
template <bool kTerminated>
[[gnu::always_inline]] inline unsigned ScanDigits(const char*& q, Text<kTerminated> text,
                                                  std::uint64_t& whole) {
    unsigned digit = 0;
    while ((digit = static_cast<unsigned>(static_cast<unsigned char>(text.At(q))) - '0') < 10) {
        whole = whole * 10 + digit;
        ++q;
    }
    return digit;
}

// One number at p; false, p unchanged, when none starts there (what starts with neither a
// digit nor a point after the sign, "inf" and "nan" among them, is no number here) or it is
// beyond kLargestSvgNumber.
template <bool kTerminated>
[[gnu::always_inline]] inline bool ScanNumber(const char*& p, Text<kTerminated> text,
                                              double& value) {
    const char* q = p;
    bool negative = false;
    char c = text.At(q);
    if (c == '-' || c == '+') negative = *q++ == '-';
    // Most numbers of a drawing are short decimals without an exponent: their digits as a
    // whole number below 2^53 over a power of ten up to 10^22 are both exact doubles, so one
    // division rounds them correctly, as the full reader would. The rest go to fast_float.
    std::uint64_t whole = 0;
    const char* const digits = q;
    unsigned after = ScanDigits(q, text, whole);
    std::ptrdiff_t count = q - digits, fraction = 0;
    if (after == kPointAfterDigits) {
        const char* const decimals = ++q;
        after = ScanDigits(q, text, whole);
        fraction = q - decimals;
        count += fraction;
    }
    // One unsigned comparison for both "no digit" and "more than 15 digits".
    if (static_cast<std::size_t>(count) - 1 >= 15 || (after | 0x20) == kExponentAfterDigits) {
        if (count == 0) return false;  // no digit: ".", "-", "inf", "e5"
        const char* const end = ScanLongNumber(p, text.end, value);
        if (end == nullptr) return false;
        p = end;
        return true;
    }
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Signed: below 10^15 the digits fit, and the conversion needs no test of the top bit.
    const double magnitude =
        static_cast<double>(static_cast<std::int64_t>(whole)) / kTens[fraction];
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

// The arc flags are one character each, "0" or "1", with or without separators after them.
template <bool kTerminated>
bool ScanFlag(const char*& p, Text<kTerminated> text, bool& flag) {
    const char c = text.At(p);
    if (c != '0' && c != '1') return false;
    flag = c == '1';
    ++p;
    return true;
}

// count numbers into v, separated as the grammar allows (none before the first).
template <int kCount, bool kTerminated>
[[gnu::always_inline]] inline bool ScanNumbers(const char*& p, Text<kTerminated> text, double* v) {
#pragma GCC unroll 6
    for (int i = 0; i < kCount; ++i) {
        if (i > 0) SkipSeparators(p, text);
        if (!ScanNumber(p, text, v[i])) return false;
    }
    return true;
}

// Path data in one pass over its bytes. (Not inlined into its caller: the scanner keeps its
// cursor and current point in registers only in a function of its own.)
template <bool kTerminated, typename Sink>
[[gnu::noinline]] PathDataError ReadPath(const char* data, std::size_t size, Sink& sink) {
    PathDataError error;
    const char* const end = data + size;
    const Text<kTerminated> text{end};
    auto fail = [&error, data](const char* at, const char* why) {
        error.ok = false;
        error.offset = static_cast<std::size_t>(at - data);
        error.message = why;
        return error;
    };
    double x = 0, y = 0;            // the current point
    double startx = 0, starty = 0;  // the subpath's start
    double ctrlx = 0, ctrly = 0;    // the last control point of a C/S or Q/T, for reflection
    char previous = 0;              // the previous command, upper case
    const char* p = data;
    char command = 0;
    // Path data begins with a move (or is empty): checked once here, so that the segments
    // after it need no test for it.
    SkipSpaces(p, text);
    if (p < end && *p != 'M' && *p != 'm') return fail(p, "path data must begin with a move");
    // Each segment leaves p past the white space after it (a command letter too), so the
    // loop starts at the next segment's first character.
    while (true) {
        if (p >= end) break;
        const char* const segment = p;  // where the segment begins, its letter included
        const char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            command = c;
            ++p;
            SkipSpaces(p, text);
        } else if (command == 'Z' || command == 'z') {
            return fail(segment, "a number after a close");
        }
        // else: the command repeats (a move repeats as a line).
        const bool relative = command >= 'a';
        const char upper = static_cast<char>(relative ? command - 32 : command);
        const double ox = relative ? x : 0.0, oy = relative ? y : 0.0;
        double v[7];
        switch (upper) {
            case 'Z':
                sink.Close();
                x = startx;
                y = starty;
                previous = 'Z';
                // The next command letter must follow; numbers here are a fault.
                continue;
            case 'M':
                if (!ScanNumbers<2>(p, text, v)) return fail(segment, "expected a coordinate pair");
                x = ox + v[0];
                y = oy + v[1];
                startx = x;
                starty = y;
                sink.MoveTo(x, y);
                // Further pairs after a move are lines.
                command = relative ? 'l' : 'L';
                break;
            case 'L':
                if (!ScanNumbers<2>(p, text, v)) return fail(segment, "expected a coordinate pair");
                x = ox + v[0];
                y = oy + v[1];
                sink.LineTo(x, y);
                break;
            case 'H':
                if (!ScanNumbers<1>(p, text, v)) return fail(segment, "expected a coordinate");
                x = ox + v[0];
                sink.LineTo(x, y);
                break;
            case 'V':
                if (!ScanNumbers<1>(p, text, v)) return fail(segment, "expected a coordinate");
                y = oy + v[0];
                sink.LineTo(x, y);
                break;
            case 'C':
                if (!ScanNumbers<6>(p, text, v))
                    return fail(segment, "expected three coordinate pairs");
                ctrlx = ox + v[2];
                ctrly = oy + v[3];
                sink.CubicTo(ox + v[0], oy + v[1], ctrlx, ctrly, ox + v[4], oy + v[5]);
                x = ox + v[4];
                y = oy + v[5];
                break;
            case 'S': {
                if (!ScanNumbers<4>(p, text, v))
                    return fail(segment, "expected two coordinate pairs");
                // The first control point mirrors the previous curve's last one, or is the
                // current point when no cubic came before.
                const bool smooth = previous == 'C' || previous == 'S';
                const double x1 = smooth ? 2 * x - ctrlx : x, y1 = smooth ? 2 * y - ctrly : y;
                ctrlx = ox + v[0];
                ctrly = oy + v[1];
                sink.CubicTo(x1, y1, ctrlx, ctrly, ox + v[2], oy + v[3]);
                x = ox + v[2];
                y = oy + v[3];
                break;
            }
            case 'Q':
                if (!ScanNumbers<4>(p, text, v))
                    return fail(segment, "expected two coordinate pairs");
                ctrlx = ox + v[0];
                ctrly = oy + v[1];
                sink.QuadTo(ctrlx, ctrly, ox + v[2], oy + v[3]);
                x = ox + v[2];
                y = oy + v[3];
                break;
            case 'T': {
                if (!ScanNumbers<2>(p, text, v)) return fail(segment, "expected a coordinate pair");
                const bool smooth = previous == 'Q' || previous == 'T';
                ctrlx = smooth ? 2 * x - ctrlx : x;
                ctrly = smooth ? 2 * y - ctrly : y;
                sink.QuadTo(ctrlx, ctrly, ox + v[0], oy + v[1]);
                x = ox + v[0];
                y = oy + v[1];
                break;
            }
            case 'A': {
                bool large = false, sweep = false;
                bool ok = ScanNumbers<3>(p, text, v);
                ok = ok && (SkipSeparators(p, text), ScanFlag(p, text, large));
                ok = ok && (SkipSeparators(p, text), ScanFlag(p, text, sweep));
                ok = ok && (SkipSeparators(p, text), ScanNumber(p, text, v[5]));
                ok = ok && (SkipSeparators(p, text), ScanNumber(p, text, v[6]));
                if (!ok) return fail(segment, "expected an arc");
                sink.ArcTo(v[0], v[1], v[2], large, sweep, ox + v[5], oy + v[6]);
                x = ox + v[5];
                y = oy + v[6];
                break;
            }
            default:
                return fail(segment, "unknown path command");
        }
        previous = upper;
        // A comma may separate a segment's numbers from the next segment's numbers, but not
        // from a command letter or the end.
        const char* const after = p;
        if (SkipSeparators(p, text) &&
            (p >= end || !(IsDigit(*p) || *p == '.' || *p == '-' || *p == '+')))
            return fail(after, "a comma without a number after it");
    }
    return error;
}

}  // namespace svg_scan
