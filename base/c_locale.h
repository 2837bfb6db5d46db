// Number reading and printf-style formatting that behave as in the C locale whatever
// locale the process runs in. The GUI toolkit switches the process to the user's locale at
// start-up; a German desktop would otherwise read "1.5" as 1 and print 1,500000.
#pragma once

#include <cstdarg>
#include <string>

// atof() as the C locale defines it: leading white space skipped, the longest valid prefix
// converted, 0 when nothing fits.
double ParseDouble(const char* text);

// atoi() as the C library defines it: (int) strtol(text, NULL, 10).
int ParseInt(const char* text);

// vsnprintf() in the C locale, into a string.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
