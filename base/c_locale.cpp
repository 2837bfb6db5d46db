#include "base/c_locale.h"

#include <fast_float/fast_float.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

locale_t CLocale() {
    static const locale_t clocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return clocale;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

// printf's "%.6f" of v into out (room for 400 characters); returns the length. Numbers
// below 2^31 in size (the coordinates of drawings) are done here exactly: v is a 53-bit
// integer times a power of two, so v x 10^6 is an integer of at most 73 bits shifted
// right, rounded to nearest with ties to even in 128-bit arithmetic, as printf rounds the
// exact binary value. The rest (huge, inf, nan) goes to std::to_chars, whose fixed form is
// defined as printf's.
std::size_t FormatFixed6(double v, char* out) {
    if (!(std::fabs(v) < 2147483648.0)) {
        return static_cast<std::size_t>(
            std::to_chars(out, out + 400, v, std::chars_format::fixed, 6).ptr - out);
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // |v| = significand / 2^shift, with shift >= 22 below 2^31.
    const std::uint64_t significand = biased == 0 ? mantissa : mantissa | (std::uint64_t{1} << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    std::uint64_t millionths = 0;
    if (shift <= 120) {  // else below 2^-67: rounds to 0
        const unsigned __int128 scaled = static_cast<unsigned __int128>(significand) * 1000000u;
        unsigned __int128 quotient = scaled >> shift;
        const unsigned __int128 remainder = scaled - (quotient << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (remainder > half || (remainder == half && (quotient & 1u))) ++quotient;
        millionths = static_cast<std::uint64_t>(quotient);
    }
    char* p = out;
    if (bits >> 63) *p++ = '-';
    p = std::to_chars(p, p + 32, millionths / 1000000u).ptr;
    *p++ = '.';
    std::uint64_t decimals = millionths % 1000000u;
    for (int d = 5; d >= 0; --d) {
        p[d] = static_cast<char>('0' + decimals % 10u);
        decimals /= 10u;
    }
    return static_cast<std::size_t>(p + 6 - out);
}

// The reader's trace lines use only %d, %s, %f and %%; a large drawing writes hundreds of
// thousands of them, and vsnprintf's %f is slow. Such formats are written here into out
// (%d with std::to_chars, which is printf's %d, %f with FormatFixed6). False when the
// format holds anything else or the text would not fit in size bytes; then the caller
// uses vsnprintf instead, with its own copy of the arguments.
bool FormatTraceStyle(const char* format, va_list args, char* out, std::size_t size,
                      std::size_t& length) {
    for (const char* p = format; *p; ++p) {
        if (*p == '%' && (p[1] == 'd' || p[1] == 's' || p[1] == 'f' || p[1] == '%')) {
            ++p;
        } else if (*p == '%') {
            return false;
        }
    }
    constexpr std::size_t kLongestNumber = 400;  // the longest %f (of -1.8e308) has 317
    std::size_t n = 0;
    for (const char* p = format; *p; ++p) {
        if (n + kLongestNumber > size) return false;
        if (*p != '%') {
            out[n++] = *p;
            continue;
        }
        ++p;
        switch (*p) {
            case 'd':
                n = static_cast<std::size_t>(
                    std::to_chars(out + n, out + size, va_arg(args, int)).ptr - out);
                break;
            case 's': {
                const char* text = va_arg(args, const char*);
                if (!text) text = "(null)";
                const std::size_t textlength = std::strlen(text);
                if (n + textlength > size) return false;
                std::memcpy(out + n, text, textlength);
                n += textlength;
                break;
            }
            case 'f':
                n += FormatFixed6(va_arg(args, double), out + n);
                break;
            default:
                out[n++] = '%';
                break;
        }
    }
    length = n;
    return true;
}

}  // namespace

namespace {

// Most numbers in drawings are short decimals such as -123.456789. With at most 15 digits
// the digits form an integer below 2^53 and the divisor 10^k (k <= 22) is exact too, so one
// division, correctly rounded, gives the correctly rounded value, which is what strtod
// gives. Reads such a number at text (an optional '-', digits, an optional fraction) into
// value and returns where it stops; null for anything else, or a number going on with an
// exponent or followed by x or X (hex), which take the longer ways. ended(q) says whether q
// is past the text; a NUL-terminated text needs none, as NUL is no digit.
template <class Ended>
const char* ShortDecimal(const char* text, Ended ended, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = text;
    const bool negative = !ended(q) && *q == '-';
    if (negative) ++q;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    for (; !ended(q) && *q >= '0' && *q <= '9'; ++q, ++count)
        digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
    if (!ended(q) && *q == '.') {
        for (++q; !ended(q) && *q >= '0' && *q <= '9'; ++q, ++count, ++decimals) {
            digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
        }
    }
    if (count == 0 || count > 15) return nullptr;
    if (!ended(q) && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')) return nullptr;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return q;
}

}  // namespace

double ParseDouble(const char* text) {
    double value = 0.0;
    if (ShortDecimal(
            text, [](const char*) { return false; }, value))
        return value;
    // Other plain decimal numbers go through fast_float: like strtod it converts the longest
    // valid prefix to the correctly rounded double, whatever the locale, at a fraction of the
    // cost (the shortcut above is faster still for the short numbers it takes). Everything
    // where the two may part goes to strtod_l: leading white space or '+', hexadecimal
    // ("0x..."), inf and nan, no digits at all, and whatever fast_float reports as an error.
    const char* p = text;
    if (*p == '-') ++p;
    const bool decimal = (*p >= '0' && *p <= '9') || *p == '.';
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (decimal && !hex) {
        const auto result = fast_float::from_chars(text, text + std::strlen(text), value);
        if (result.ec == std::errc()) return value;
    }
    return strtod_l(text, nullptr, CLocale());
}

bool ParseWholeNumber(std::string_view text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (ShortDecimal(
            first, [last](const char* q) { return q == last; }, value) == last) {
        return true;
    }
    // fast_float reads ".5" and "5." (and inf and nan) but no leading '+'.
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

int ParseInt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

std::string VFormatC(const char* format, va_list args) {
    {
        char quick[1024];
        std::size_t length = 0;
        va_list copy;
        va_copy(copy, args);
        const bool done = FormatTraceStyle(format, copy, quick, sizeof quick, length);
        va_end(copy);
        if (done) return std::string(quick, length);
    }
    CLocaleScope scope;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, needed);
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    return out;
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormatC(format, args);
    va_end(args);
    return out;
}
