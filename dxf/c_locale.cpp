/*
 * Reads and writes numbers in the C locale whatever the process locale is: one C locale object is
 * made on first use and shared, parsing hands it to strtod_l, and formatting switches the calling
 * thread to it around vsnprintf.
 */
#include "dxf/c_locale.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

locale_t CLocale() {
    // Made once, on the first call, and never freed.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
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

}  // namespace

double ParseDouble(const char* text) { return strtod_l(text, nullptr, CLocale()); }

int ParseInt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

std::string VFormatC(const char* format, va_list args) {
    CLocaleScope c_locale;
    char small[256];
    va_list copy;
    // vsnprintf uses up the va_list it reads, so the copy leaves args intact for the second
    // attempt.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    // needed does not count the terminating NUL: 300 characters do not fit in 256, so 301 bytes
    // are filled and then cut back to 300.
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
