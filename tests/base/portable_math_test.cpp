#include "base/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::uint64_t Bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// The routine named, with y the first argument of the two-argument ones (atan2's y, hypot's x).
double Call(const std::string& name, double y, double x) {
    if (name == "Sin") return portable::Sin(x);
    if (name == "Cos") return portable::Cos(x);
    if (name == "Tan") return portable::Tan(x);
    if (name == "Atan") return portable::Atan(x);
    if (name == "Acos") return portable::Acos(x);
    if (name == "Atan2") return portable::Atan2(y, x);
    if (name == "Hypot") return portable::Hypot(y, x);
    ADD_FAILURE() << "no routine " << name;
    return 0;
}

// Arguments where the desktop's C library (glibc) and the WebAssembly build's (musl) round
// to neighbouring doubles, and what musl gives: the routines must give musl's bits on every
// build, or the two builds write different patterns. Small angles, and huge ones that take
// the long reduction by pi/2.
TEST(PortableMath, GivesTheSameBitsAsTheWebAssemblyBuildWhereTheLibrariesDiffer) {
    struct Case {
        const char* name;
        double y, x;
        double musl;
        double glibc;  // shown for the reader: the bit the desktop would have given
    };
    const Case cases[] = {
        {"Sin", 0, -0x1.63bfe2ccfe74ep+2, 0x1.535f17ef5768ap-1, 0x1.535f17ef57689p-1},
        {"Sin", 0, 0x1.14bed17a85858p+1, 0x1.a913d88cdbef9p-1, 0x1.a913d88cdbefap-1},
        {"Cos", 0, -0x1.cf120527bad22p+2, 0x1.28de1028c355ep-1, 0x1.28de1028c355dp-1},
        {"Cos", 0, 0x1.ec2dbf2a72e5p+1, -0x1.866cb72a3be7bp-1, -0x1.866cb72a3be7cp-1},
        {"Tan", 0, -0x1.2f7b977e100cp-1, -0x1.58d90edb854bap-1, -0x1.58d90edb854b9p-1},
        {"Tan", 0, -0x1.bc8685d5e994cp+1, -0x1.6030d4a3310c4p-2, -0x1.6030d4a3310c3p-2},
        {"Atan", 0, -0x1.9a49260edcdep-1, -0x1.59e29de263502p-1, -0x1.59e29de263501p-1},
        {"Atan", 0, 0x1.d80ac71be43f8p+1, 0x1.4e561db630b22p+0, 0x1.4e561db630b21p+0},
        {"Acos", 0, 0x1.562b178b9a8p-3, 0x1.6726bb1fa3f54p+0, 0x1.6726bb1fa3f55p+0},
        {"Acos", 0, -0x1.73ce39a98bf34p-1, 0x1.31182690a98ap+1, 0x1.31182690a98a1p+1},
        {"Sin", 0, 0x1.6bf0945205ffdp+350, -0x1.44f1d9d15627ep-2, -0x1.44f1d9d15627fp-2},
        {"Sin", 0, 0x1.d5e33bd5e9dccp+404, 0x1.0b807fdf30f96p-1, 0x1.0b807fdf30f97p-1},
        {"Cos", 0, 0x1.cbc48fecf21dcp+569, -0x1.d3b431f711364p-1, -0x1.d3b431f711365p-1},
        {"Cos", 0, 0x1.2672f74390983p+389, 0x1.5f6dcd32124p-1, 0x1.5f6dcd32123ffp-1},
        {"Tan", 0, 0x1.b676e8533fc96p+341, -0x1.4770a31d99eb1p-3, -0x1.4770a31d99eb2p-3},
        {"Tan", 0, 0x1.b1ee970fc55d2p+568, -0x1.cc973f474c011p+0, -0x1.cc973f474c01p+0},
        {"Atan2", -0x1.16969d82a201ep+2, -0x1.4b723a4bd67fp+0, -0x1.dc223618702c9p+0,
         -0x1.dc223618702c8p+0},
        {"Atan2", -0x1.0c6486ec1f0ap+0, 0x1.d8b43923c02cep+2, -0x1.20c66c02d0dccp-3,
         -0x1.20c66c02d0dcdp-3},
        {"Hypot", -0x1.6705277fe662p-2, -0x1.f9111fceb8bap+2, 0x1.f990a9e8b6392p+2,
         0x1.f990a9e8b6391p+2},
        {"Hypot", 0x1.fccbfb53edadap+2, -0x1.651e0e94e8a4p-2, 0x1.fd493fd7db7fp+2,
         0x1.fd493fd7db7f1p+2},
    };
    for (const Case& c : cases) {
        const double got = Call(c.name, c.y, c.x);
        EXPECT_EQ(Bits(got), Bits(c.musl))
            << c.name << "(" << std::hexfloat << c.y << ", " << c.x << ") = " << got << ", not "
            << c.musl << std::defaultfloat;
    }
}

// Units in the last place between a and b (0 for two NaNs).
double UlpsApart(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    if (a == b) return 0;
    if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b))
        return std::numeric_limits<double>::infinity();
    const double ulp =
        std::nextafter(std::fabs(b), std::numeric_limits<double>::infinity()) - std::fabs(b);
    return std::fabs(a - b) / ulp;
}

// Against the C library over many arguments (small, medium, huge, tiny, any bit pattern):
// never more than one unit in the last place apart, which a slip in the reduction by pi/2 or
// in a polynomial's coefficients would break at once. SinCos gives Sin's and Cos's bits.
TEST(PortableMath, StaysWithinOneUnitOfTheCLibrary) {
    std::mt19937_64 random(20261213);  // a fixed seed: the same arguments on every run
    auto unit = [&] { return std::ldexp(static_cast<double>(random() >> 11), -53); };
    for (int i = 0; i < 200000; ++i) {
        double x = 0, y = 0;
        switch (i % 4) {
            case 0:
                x = (2 * unit() - 1) * 8, y = (2 * unit() - 1) * 8;
                break;
            case 1:
                x = (2 * unit() - 1) * 1e6, y = (2 * unit() - 1) * 1e3;
                break;
            case 2:
                x = std::ldexp(2 * unit() - 1, static_cast<int>(random() % 2100) - 1074);
                y = std::ldexp(2 * unit() - 1, static_cast<int>(random() % 2100) - 1074);
                break;
            default: {
                const std::uint64_t a = random(), b = random();
                std::memcpy(&x, &a, sizeof x);
                std::memcpy(&y, &b, sizeof y);
            }
        }
        const double c = 2 * unit() - 1;
        const struct {
            const char* name;
            double ours, theirs;
        } results[] = {
            {"Sin", portable::Sin(x), std::sin(x)},
            {"Cos", portable::Cos(x), std::cos(x)},
            {"Tan", portable::Tan(x), std::tan(x)},
            {"Atan", portable::Atan(x), std::atan(x)},
            {"Acos", portable::Acos(c), std::acos(c)},
            {"Atan2", portable::Atan2(y, x), std::atan2(y, x)},
            {"Hypot", portable::Hypot(x, y), std::hypot(x, y)},
        };
        double s, co;
        portable::SinCos(x, s, co);
        EXPECT_EQ(Bits(s), Bits(results[0].ours)) << "SinCos's sine at " << std::hexfloat << x;
        EXPECT_EQ(Bits(co), Bits(results[1].ours)) << "SinCos's cosine at " << std::hexfloat << x;
        for (const auto& r : results)
            ASSERT_LE(UlpsApart(r.ours, r.theirs), 1.0)
                << r.name << " at x = " << std::hexfloat << x << ", y = " << y << ", acos of " << c
                << ": " << r.ours << " against " << r.theirs;
    }
}

// The edges: zeros keep their sign, infinities and NaNs give what C's functions give, exact
// answers stay exact, and hypot neither overflows nor underflows on its way.
TEST(PortableMath, GivesTheCAnswersAtTheEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double pi = 3.141592653589793;
    struct Case {
        const char* name;
        double y, x;
        double expected;  // NaN: a NaN
    };
    const Case cases[] = {
        {"Sin", 0, 0.0, 0.0},
        {"Sin", 0, -0.0, -0.0},
        {"Sin", 0, 1e-300, 1e-300},
        {"Sin", 0, inf, nan},
        {"Sin", 0, nan, nan},
        {"Cos", 0, 0.0, 1.0},
        {"Cos", 0, -inf, nan},
        {"Tan", 0, -0.0, -0.0},
        {"Tan", 0, inf, nan},
        {"Atan", 0, inf, pi / 2},
        {"Atan", 0, -inf, -pi / 2},
        {"Atan", 0, -0.0, -0.0},
        {"Atan", 0, 1.0, pi / 4},
        {"Acos", 0, 1.0, 0.0},
        {"Acos", 0, -1.0, pi},
        {"Acos", 0, 0.0, pi / 2},
        {"Acos", 0, 1.5, nan},
        {"Acos", 0, nan, nan},
        {"Atan2", 0.0, 1.0, 0.0},
        {"Atan2", -0.0, 1.0, -0.0},
        {"Atan2", 0.0, -1.0, pi},
        {"Atan2", -0.0, -1.0, -pi},
        {"Atan2", 1.0, 0.0, pi / 2},
        {"Atan2", -1.0, 0.0, -pi / 2},
        {"Atan2", 1.0, 1.0, pi / 4},
        {"Atan2", -1.0, -1.0, -3 * pi / 4},
        {"Atan2", inf, inf, pi / 4},
        {"Atan2", -inf, -inf, -3 * pi / 4},
        {"Atan2", 1.0, -inf, pi},
        {"Atan2", 1.0, nan, nan},
        {"Hypot", 3.0, 4.0, 5.0},
        {"Hypot", -5.0, 12.0, 13.0},
        {"Hypot", 0.0, -0.0, 0.0},
        {"Hypot", inf, nan, inf},
        {"Hypot", nan, -inf, inf},
        {"Hypot", nan, 1.0, nan},
        {"Hypot", std::ldexp(3.0, 1000), std::ldexp(4.0, 1000), std::ldexp(5.0, 1000)},
        {"Hypot", std::ldexp(3.0, -1060), std::ldexp(4.0, -1060), std::ldexp(5.0, -1060)},
    };
    for (const Case& c : cases) {
        const double got = Call(c.name, c.y, c.x);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.name << "(" << c.y << ", " << c.x << ") = " << got;
        } else {
            EXPECT_EQ(Bits(got), Bits(c.expected))
                << c.name << "(" << c.y << ", " << c.x << ") = " << got << ", not " << c.expected;
        }
    }
}

}  // namespace
