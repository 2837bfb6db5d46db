// The number texts made without a floating-point std::to_chars (the WebAssembly build's
// standard library has none) are the texts std::to_chars makes.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "base/c_locale.h"

namespace {

std::string Fixed6(double v) {
    char text[400];
    return std::string(text,
                       std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6).ptr);
}

std::string Fixed6Fallback(double v) {
    char text[400];
    return std::string(text, no_float_to_chars::FormatFixed6Rest(v, text));
}

std::string Shortest(float v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

float FloatOfBits(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberTextWithoutToChars, FixedSixDecimalsOfLargeValuesAsToChars) {
    for (double v :
         {2147483648.0, -2147483648.0, 1e10, 123456789012.3456789, -9.87654321e15, 1e22, 1e23,
          4503599627370497.5, 1.7976931348623157e308, -1e300, kInf, -kInf, std::nan("")}) {
        EXPECT_EQ(Fixed6Fallback(v), Fixed6(v)) << v;
    }
}

TEST(NumberTextWithoutToChars, FixedSixIgnoresTheLocale) {
    // A decimal comma would break every number a trace line holds.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string text = Fixed6Fallback(3e10 + 0.25);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, "30000000000.250000");
}

TEST(NumberTextWithoutToChars, ShortestFloatAsToChars) {
    // Fixed against scientific at the lengths where they trade places, powers of two (whose
    // lower neighbour lies closer than the upper one), the smallest and largest floats.
    for (float v : {0.0f,
                    -0.0f,
                    1.0f,
                    -1.0f,
                    0.1f,
                    0.5f,
                    1.5f,
                    100.0f,
                    1e5f,
                    1e6f,
                    1e7f,
                    1e10f,
                    123456.7f,
                    1e-4f,
                    1e-5f,
                    0.001f,
                    3.0517578125e-05f,
                    16777216.0f,
                    33554432.0f,
                    8.589934592e9f,
                    1.17549435e-38f,
                    1.4e-45f,
                    3.4028235e38f,
                    -42.125f,
                    9.999999e-4f,
                    2.5e-3f,
                    0.30000001f,
                    99.99f,
                    12.5f,
                    1234567.0f}) {
        EXPECT_EQ(no_float_to_chars::ShortestFloatText(v), Shortest(v)) << Shortest(v);
    }
    EXPECT_EQ(no_float_to_chars::ShortestFloatText(std::numeric_limits<float>::infinity()),
              Shortest(std::numeric_limits<float>::infinity()));
}

TEST(NumberTextWithoutToChars, ShortestFloatAsToCharsAcrossTheRange) {
    // Every float with a zero mantissa (the powers of two) and a fixed stride through all the
    // others, both signs.
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
        const float v = FloatOfBits(exponent << 23);
        ASSERT_EQ(no_float_to_chars::ShortestFloatText(v), Shortest(v)) << Shortest(v);
    }
    for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 99991) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            const float v = FloatOfBits(static_cast<std::uint32_t>(bits) | sign);
            ASSERT_EQ(no_float_to_chars::ShortestFloatText(v), Shortest(v)) << Shortest(v);
        }
    }
}

TEST(NumberTextWithoutToChars, ShortestFloatTextIsToCharsHere) {
    EXPECT_EQ(ShortestFloatText(0.1f), "0.1");
    EXPECT_EQ(ShortestFloatText(-1e10f), "-1e+10");
}

}  // namespace
