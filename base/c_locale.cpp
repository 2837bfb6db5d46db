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
#if PVCONV_HAVE_FLOAT_TO_CHARS
        return static_cast<std::size_t>(
            std::to_chars(out, out + 400, v, std::chars_format::fixed, 6).ptr - out);
#else
        return no_float_to_chars::FormatFixed6Rest(v, out);
#endif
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
    // One test per character (c - '0' taken unsigned is below 10 for digits only), and the
    // counts from where the loops stopped rather than counted along.
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); };
    std::uint64_t digits = 0;
    const char* first = q;
    for (; !ended(q) && digit(*q) < 10; ++q) digits = digits * 10 + digit(*q);
    std::size_t count = static_cast<std::size_t>(q - first);
    std::size_t decimals = 0;
    if (!ended(q) && *q == '.') {
        const char* fraction = ++q;
        for (; !ended(q) && digit(*q) < 10; ++q) digits = digits * 10 + digit(*q);
        decimals = static_cast<std::size_t>(q - fraction);
        count += decimals;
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

std::string ShortestFloatText(float value) {
#if PVCONV_HAVE_FLOAT_TO_CHARS
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
#else
    return no_float_to_chars::ShortestFloatText(value);
#endif
}

namespace no_float_to_chars {

std::size_t FormatFixed6Rest(double v, char* out) {
    // std::to_chars's fixed form is defined as printf's, which rounds the exact binary value.
    CLocaleScope c_locale;
    const int length = std::snprintf(out, 400, "%.6f", v);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}

namespace {

bool ReadsBackAs(const std::string& text, float value) {
    float back = 0.0f;
    const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), back);
    return result.ec == std::errc() && back == value;
}

// digits (at least one, no leading zero) times 10^(exponent - digits + 1), the shortest text
// of size, in the shorter of the two forms, fixed on a tie. The fixed form of a whole number
// is printf's "%.0f": its exact digits, not the shortest ones padded with zeros.
std::string PlainText(bool negative, float size, std::string digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= count - 1) {
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(size));
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    scientific += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);
    const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + shorter : shorter;
}

// The digits and the exponent of "d.ddde+XX".
void SplitScientific(const char* text, std::string& digits, int& exponent) {
    digits.clear();
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits += *p;
    }
    exponent = std::atoi(p + 1);
}

// digits + 1 in its last place; a carry out of the first digit adds one to the exponent.
void StepUp(std::string& digits, int& exponent) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    } else {
        ++digits[i - 1];
    }
}

std::string Compose(const std::string& digits, int exponent) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "e" + std::to_string(exponent);
}

}  // namespace

std::string ShortestFloatText(float value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return negative ? "-nan" : "nan";
    if (std::isinf(value)) return negative ? "-inf" : "inf";
    if (value == 0.0f) return negative ? "-0" : "0";
    const float size = std::fabs(value);
    // The fewest significant digits that read back as the float. With that many digits, the
    // nearest decimal to the float's exact value is the one to take; only at a power of two,
    // where the floats below lie twice as close as those above, may the one above read back
    // when the nearest does not.
    for (int precision = 1; precision <= 9; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(size));
        std::string digits;
        int exponent = 0;
        SplitScientific(text, digits, exponent);
        if (ReadsBackAs(Compose(digits, exponent), size)) {
            // Trailing zeros are no digits of the shortest text.
            while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
            return PlainText(negative, size, digits, exponent);
        }
        StepUp(digits, exponent);
        if (ReadsBackAs(Compose(digits, exponent), size)) {
            while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
            return PlainText(negative, size, digits, exponent);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.8e", static_cast<double>(size));
    std::string digits;
    int exponent = 0;
    SplitScientific(text, digits, exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return PlainText(negative, size, digits, exponent);
}

}  // namespace no_float_to_chars
