// Number reading and printf-style formatting that behave as in the C locale whatever
// locale the process runs in. The GUI toolkit switches the process to the user's locale at
// start-up; a German desktop would otherwise read "1.5" as 1 and print 1,500000.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// atof() as the C locale defines it: leading white space skipped, the longest valid prefix
// converted, 0 when nothing fits.
double ParseDouble(const char* text);

// True when text is exactly one decimal number: an optional '-', digits with an optional
// fraction and exponent (or inf or nan), nothing before or after; value is then the correctly
// rounded double, as strtod gives it in the C locale. The same reading as ParseDouble's, which
// takes the longest prefix instead.
bool ParseWholeNumber(std::string_view text, double& value);

// atoi() as the C library defines it: (int) strtol(text, NULL, 10).
int ParseInt(const char* text);

// vsnprintf() in the C locale, into a string.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
