// Number reading and printf-style formatting that behave as in the C locale whatever
// locale the process runs in. The GUI toolkit switches the process to the user's locale at
// start-up; a German desktop would otherwise read "1.5" as 1 and print 1,500000.
#pragma once

#include <cstdarg>
#include <cstddef>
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

// The shortest decimal text that reads back as the same float ("0.1", not the double
// 0.100000001490116...), in the form std::to_chars gives without a format: fixed or
// scientific, whichever is shorter, fixed on a tie. Never looks at the locale.
std::string ShortestFloatText(float value);

// The texts above, made without a floating-point std::to_chars, for standard libraries that
// lack one (the WebAssembly build's). They give the same text; the native build uses them
// only to show that.
namespace no_float_to_chars {
// printf's "%.6f" of v in the C locale into out (room for 400 characters); the length.
std::size_t FormatFixed6Rest(double v, char* out);
std::string ShortestFloatText(float value);
}  // namespace no_float_to_chars
