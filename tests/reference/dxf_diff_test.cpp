// The indexed reader (DxfLib) against the literal one (ReferenceDxfLib): for every drawing
// both must give the same Parse result, the same polylines in plines and combinelastlines
// point for point (bitwise), the same comments and the same trace text.
//
// Environment: PVCONV_DIFF_SEED sets the first seed of the random drawings (default
// 20241024), PVCONV_DIFF_COUNT how many (default 10000). A failure names the seed;
// PVCONV_DIFF_SEED=<seed> PVCONV_DIFF_COUNT=1 repeats it alone. PVCONV_DIFF_CORPUS_MAX_BYTES
// leaves out corpus drawings larger than that: the literal reader needs minutes for the
// largest ones under the sanitizers.
#include <gtest/gtest.h>
#include <locale.h>
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/c_locale.h"
#include "support/dxf_fixtures.h"
#include "support/generate.h"
#include "support/split_mix.h"
#include "tests/reference/random_drawing.h"
#include "tests/reference/reference_dxf_lib.h"

namespace {

using dxftest::Conversion;

template <class Lib>
Conversion Convert(const std::string& drawing) {
    Lib lib;
    Conversion out;
    lib.trace = [&out](const std::string& text) { out.trace += text; };
    out.failure = lib.ParseMemory(drawing.data(), drawing.size());
    out.result = out.failure.status();
    out.plines = std::move(lib.plines);
    out.combinelastlines = std::move(lib.combinelastlines);
    out.comments = std::move(lib.comments);
    out.lasterror = std::move(lib.lasterror);
    return out;
}

std::string PointText(const Point& p) { return FormatC("(%.17g, %.17g, %.17g)", p.x, p.y, p.z); }

// Empty when a and b hold the same polylines bit for bit; else where they first differ.
std::string ListDifference(const char* name, const std::vector<Polyline>& a,
                           const std::vector<Polyline>& b) {
    if (a.size() != b.size())
        return FormatC("%s: %zu polylines, literal %zu", name, a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& p = a[i].ps;
        const auto& q = b[i].ps;
        if (p.size() != q.size()) {
            return FormatC("%s[%zu]: %zu points, literal %zu", name, i, p.size(), q.size());
        }
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (std::memcmp(&p[k], &q[k], sizeof(Point)) != 0) {
                return FormatC("%s[%zu].ps[%zu]: ", name, i, k) + PointText(p[k]) + ", literal " +
                       PointText(q[k]);
            }
        }
    }
    return std::string();
}

std::string TraceDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) return "trace differs in line ends";
        if (!ga || !gb || la != lb) {
            return FormatC("trace line %d: \"%s\", literal \"%s\"", line, ga ? la.c_str() : "<end>",
                           gb ? lb.c_str() : "<end>");
        }
    }
}

// Empty when the indexed and the literal reader agree on the drawing.
std::string Difference(const std::string& drawing) {
    const Conversion fast = Convert<DxfLib>(drawing);
    const Conversion literal = Convert<ReferenceDxfLib>(drawing);
    if (fast.result != literal.result)
        return FormatC("Parse gave %d, literal %d", fast.result, literal.result);
    if (fast.failure.code != literal.failure.code ||
        fast.failure.message != literal.failure.message ||
        fast.failure.line != literal.failure.line) {
        return "failure differs: " + fast.failure.message + " / " + literal.failure.message;
    }
    std::string d = ListDifference("plines", fast.plines, literal.plines);
    if (d.empty())
        d = ListDifference("combinelastlines", fast.combinelastlines, literal.combinelastlines);
    if (d.empty() && fast.comments != literal.comments) d = "comments differ";
    if (d.empty() && fast.lasterror != literal.lasterror) d = "lasterror differs";
    if (d.empty() && fast.trace != literal.trace) d = TraceDifference(fast.trace, literal.trace);
    return d;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}

TEST(DxfDiffTest, RandomDrawingsMatchTheLiteralReader) {
    const std::uint64_t first = EnvNumber("PVCONV_DIFF_SEED", 20241024);
    const std::uint64_t count = EnvNumber("PVCONV_DIFF_COUNT", 10000);
    int failures = 0;
    for (std::uint64_t seed = first; seed < first + count && failures < 5; ++seed) {
        const std::string drawing = RandomDrawing(seed);
        const std::string difference = Difference(drawing);
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << " (PVCONV_DIFF_SEED=" << seed
                          << " PVCONV_DIFF_COUNT=1): " << difference
                          << (drawing.size() < 4000 ? "\n" + drawing : std::string());
        }
    }
}

// The shortcut of the end-distance test against the plain formula, on numbers chosen to
// sit on the edges: tolerance steps and their neighbours, huge, tiny and subnormal values,
// infinities and NaN.
TEST(DxfDiffTest, WithinSlackAgreesWithTheDistance) {
    std::vector<double> values = {0.0,    -0.0,   1.0,   -1.0,     1e300,     -1e300,
                                  1e-170, 4e-320, 1e154, HUGE_VAL, -HUGE_VAL, std::nan("")};
    std::vector<double> slacks = {0.0,   -1.0,    1e-100,   1e-101,      1e-300,
                                  1e300, 1.7e308, HUGE_VAL, std::nan("")};
    for (int m = 0; m <= 23; ++m) {
        const double step = std::ldexp(1e-7, m);
        slacks.push_back(step);
        for (double v : {step, 2 * step, std::nextafter(step, 0.0), std::nextafter(2 * step, 0.0),
                         std::nextafter(2 * step, 1.0)}) {
            values.push_back(v);
            values.push_back(-v);
            values.push_back(1.0 + v);
        }
    }
    const std::uint64_t seed = EnvNumber("PVCONV_DIFF_SEED", 20241024);
    SplitMix random(seed);
    auto pick = [&]() { return values[random.Below(values.size())]; };
    for (int i = 0; i < 2000000; ++i) {
        const Point a{pick(), random.Chance(0.5) ? 0.0 : pick(), random.Chance(0.8) ? 0.0 : pick()};
        const Point b{pick(), random.Chance(0.5) ? a.y : pick(), random.Chance(0.8) ? a.z : pick()};
        const double slack = slacks[random.Below(slacks.size())];
        ASSERT_EQ(WithinSlack(a, b, slack), Distance(a, b) < slack)
            << "seed " << seed << ": " << PointText(a) << " " << PointText(b) << " slack " << slack;
    }
}

// The square-root shortcut of the distance test against the pow of the plain formula, where
// they could part: distances a few units in the last place either side of the slack (at
// the consolidation's slacks, the arcs' spacing and random ones), in random directions and
// at random places, plus the edge values above (NaN, infinities, subnormal and huge sums,
// zero, negative and NaN slacks).
TEST(DxfDiffTest, DistanceBelowAgreesWithTheDistance) {
    const std::uint64_t seed = EnvNumber("PVCONV_DIFF_SEED", 20241024);
    SplitMix random(seed);
    std::vector<double> slacks = {0.01, 1e-290, 1e290, 1e-300, 0.0, -1.0, HUGE_VAL, std::nan("")};
    for (int m = 0; m <= 22; ++m) slacks.push_back(std::ldexp(1e-7, m));
    const double edges[] = {0.0,    -0.0,  1.0,      1e300,     -1e300,      1e-170,
                            4e-320, 1e154, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (int i = 0; i < 1000000; ++i) {
        const double slack =
            random.Chance(0.2)
                ? std::ldexp(1.0 + random.Unit(), static_cast<int>(random.Below(80)) - 40)
                : slacks[random.Below(slacks.size())];
        const Point a{(random.Unit() - 0.5) * 4000, (random.Unit() - 0.5) * 4000,
                      random.Chance(0.7) ? 0.0 : random.Unit()};
        Point b = a;
        if (random.Chance(0.05)) {
            b = Point{edges[random.Below(std::size(edges))], a.y,
                      random.Chance(0.5) ? a.z : edges[random.Below(std::size(edges))]};
        } else {
            // A distance of slack times (1 + k units), k in -40..40, along a random direction.
            const double k = static_cast<double>(static_cast<int>(random.Below(81)) - 40);
            const double length = std::isfinite(slack) ? slack * (1.0 + k * 0x1.0p-52) : 1.0;
            const double angle = random.Unit() * 6.283185307179586;
            const double tilt = random.Chance(0.7) ? 0.0 : random.Unit() - 0.5;
            b.x = a.x + length * std::cos(angle) * std::cos(tilt);
            b.y = a.y + length * std::sin(angle) * std::cos(tilt);
            b.z = a.z + length * std::sin(tilt);
        }
        ASSERT_EQ(DistanceBelow(a, b, slack), Distance(a, b) < slack)
            << "seed " << seed << ": " << PointText(a) << " " << PointText(b) << " slack " << slack;
    }
}

// The number reader's shortcut against the C library's strtod in the C locale, bit for bit:
// fixed edge cases and random texts of digits, signs, points, exponents and junk.
TEST(DxfDiffTest, ParseDoubleAgreesWithStrtod) {
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::vector<std::string> texts = {
        "0", "-0", "0.0", "-0.0", ".5", "-.5", ".", "-", "-.", "", "e5", "1e", "1e+", "1e-", "1.",
        "1.e3", "+1", " 1", "\t-2.5", "1,5", "1.5abc", "0x1p3", "-0x1.8p1", "0X.8", "0x", "00x1",
        "inf", "-inf", "INF", "infinity", "nan", "-nan", "nan(123)", "1e308",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
        "-1e400", "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400",
        "-1e-400", "2.2250738585072011e-308", "2.2250738585072014e-308", "9007199254740993",
        "9007199254740992.5", "0.1000000000000000055511151231257827021181583404541015625",
        "123456789012345678901234567890", "000000000000000000001.5", "1e0000000000000000000000001",
        "0.000000000000000000000000000000000000000000001e45", "1e-0", "-12000", "12000.000000",
        "7.0e-7", "1.0000001", "0.00000010000000000000000000001",
        // Past the short-number shortcut: exponents that overflow their own digits, the
        // halfway cases of large powers of ten, junk after a long number.
        "1e99999999999999999999", "-1e-99999999999999999999", "123456789012345678e-5x",
        "9.999999999999999e22", "1e23", "8.98846567431158e307e", "1234567890123456.5", "-0e5",
        "0.e-0", "4.4501477170144023e-308junk", "179769313486231580793728971405301e276"};
    const std::uint64_t seed = EnvNumber("PVCONV_DIFF_SEED", 20241024);
    SplitMix random(seed);
    const char digits[] = "0123456789";
    for (int i = 0; i < 200000; ++i) {
        std::string t;
        if (random.Chance(0.3)) t += '-';
        if (random.Chance(0.05)) t += random.Chance(0.5) ? '+' : ' ';
        const std::size_t whole = random.Below(random.Chance(0.1) ? 25 : 6);
        for (std::size_t d = 0; d < whole; ++d) t += digits[random.Below(10)];
        if (random.Chance(0.7)) {
            t += '.';
            const std::size_t fraction = random.Below(random.Chance(0.1) ? 30 : 10);
            for (std::size_t d = 0; d < fraction; ++d) t += digits[random.Below(10)];
        }
        if (random.Chance(0.3)) {
            t += random.Chance(0.5) ? 'e' : 'E';
            if (random.Chance(0.5)) t += random.Chance(0.5) ? '-' : '+';
            t += std::to_string(random.Below(random.Chance(0.2) ? 400 : 30));
        }
        if (random.Chance(0.05)) t += "x1";
        texts.push_back(t);
        if (random.Chance(0.2))
            texts.push_back(FormatC(
                "%.17g", std::ldexp(random.Unit(), static_cast<int>(random.Below(2000)) - 1000)));
    }
    for (const std::string& t : texts) {
        const double mine = ParseDouble(t.c_str());
        const double libc = strtod_l(t.c_str(), nullptr, c_locale);
        ASSERT_EQ(std::memcmp(&mine, &libc, sizeof mine), 0)
            << "seed " << seed << ": \"" << t << "\"";
    }
    freelocale(c_locale);
}

// The trace formatting shortcut against vsnprintf (this test runs in the C locale).
TEST(DxfDiffTest, TraceFormattingMatchesPrintf) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  0.0000005,
                                  0.0000015,
                                  0.0000025,
                                  -0.0000005,
                                  2.5,
                                  1e22,
                                  1e23,
                                  -1e300,
                                  1.7976931348623157e308,
                                  4.9e-324,
                                  0.4194304,
                                  0.1048576,
                                  9999.9999995,
                                  123456.0000005,
                                  HUGE_VAL,
                                  -HUGE_VAL,
                                  std::nan(""),
                                  -std::nan("")};
    const std::uint64_t seed = EnvNumber("PVCONV_DIFF_SEED", 20241024);
    SplitMix random(seed);
    for (int i = 0; i < 100000; ++i) {
        const double v = std::ldexp(random.Unit(), static_cast<int>(random.Below(140)) - 70);
        values.push_back(random.Chance(0.5) ? v : -v);
        values.push_back(std::round(v * 1e6) / 1e6 + (random.Chance(0.5) ? 5e-7 : 0.0));
        // Exact ties at the sixth decimal (odd multiples of 2^-m, m >= 7) round to even.
        const double tie = std::ldexp(static_cast<double>(2 * random.Below(1u << 20) + 1),
                                      -static_cast<int>(7 + random.Below(20)));
        values.push_back(random.Chance(0.5) ? tie : -tie);
        values.push_back(std::nextafter(2147483648.0, 0.0) -
                         static_cast<double>(random.Below(1000)) / 64);
    }
    char expected[1000];
    for (double v : values) {
        std::snprintf(expected, sizeof expected, "%f", v);
        ASSERT_EQ(FormatC("%f", v), expected) << "seed " << seed;
    }
    const int ints[] = {0, -1, 7, 2147483647, -2147483647 - 1, 10000};
    for (int n : ints) {
        std::snprintf(expected, sizeof expected, "plines[%d] front[%f,%f,%f] %s 100%% %d\n", n, 1.5,
                      -2.25, 0.0, "x y", ~n);
        EXPECT_EQ(
            FormatC("plines[%d] front[%f,%f,%f] %s 100%% %d\n", n, 1.5, -2.25, 0.0, "x y", ~n),
            expected);
    }
    // A text too long for the quick way, and anything else, goes to vsnprintf as before.
    const std::string path(3000, 'p');
    EXPECT_EQ(FormatC("DxfLib::Parse(%s) Unable to open file\n", path.c_str()),
              "DxfLib::Parse(" + path + ") Unable to open file\n");
    EXPECT_EQ(FormatC("%5.2f|%zu|%x", 3.14159, static_cast<std::size_t>(12), 255u), " 3.14|12|ff");
}

// Drawings built for one rule each, with what the literal reader does there.
TEST(DxfDiffTest, HandPickedDrawingsMatchTheLiteralReader) {
    NamedDrawings cases;
    cases.Add("0.1 apart: joined at curslack 0.1048576", [](DxfText& t) {
        t.Line({0, 0, 0}, {10, 0, 0});
        t.Line({10.1, 0, 0}, {20, 0, 0});
    });
    cases.Add("0.3 apart: never joined", [](DxfText& t) {
        t.Line({0, 0, 0}, {10, 0, 0});
        t.Line({10.3, 0, 0}, {20, 0, 0});
        t.Line({20, 0, 0}, {20, 5, 0});
    });
    cases.Add("one DASH piece stays waiting", [](DxfText& t) {
        t.Line({0, 0, 0}, {10, 0, 0});
        t.Line({10, 0, 0}, {10, 5, 0}, "DASHED");
    });
    cases.Add("two DASH pieces: the first is fed", [](DxfText& t) {
        t.Line({0, 0, 0}, {10, 0, 0});
        t.Line({10, 0, 0}, {10, 5, 0}, "DASHED");
        t.Line({20, 0, 0}, {20, 5, 0}, "DASHED");
    });
    cases.Add("a DASH piece bridges two paths", [](DxfText& t) {
        t.Line({0, 0, 0}, {10, 0, 0});
        t.Line({20, 0, 0}, {30, 0, 0});
        t.Line({10, 0, 0}, {20, 0, 0}, "DASH");
    });
    cases.Add("only DOT pieces", [](DxfText& t) {
        for (int i = 0; i < 5; ++i) t.Line({double(i), 0, 0}, {double(i) + 1, 0, 0}, "DOT");
    });
    cases.Add("empty POLYLINEs take the next segments", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Polyline({});
        t.Polyline({});
        t.Line({5, 5, 0}, {6, 5, 0});
        t.Line({1, 0, 0}, {2, 0, 0});
        t.Line({7, 7, 0}, {8, 8, 0});
        t.Line({8, 8, 0}, {9, 9, 0});
    });
    cases.Add("an empty POLYLINE after the matching polyline is left alone", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Polyline({});
        t.Line({1, 0, 0}, {2, 0, 0});
    });
    // The chaining hands its grid of ends to consolidation, which must then hold the
    // polylines read after the last LINE too: this POLYLINE meets the first LINE exactly and
    // joins it in the first pass; were it missed there, a later pass would join the second
    // LINE, 5e-6 away, instead.
    cases.Add("a POLYLINE after the last LINE is joined at the first pass", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({1 + 5e-6, 0, 0}, {1 + 5e-6, 3, 0});
        t.Polyline({{1, 0, 0}, {1, -3, 0}});
    });
    cases.Add("a one-point POLYLINE and zero-length LINEs", [](DxfText& t) {
        t.Polyline({{3, 3, 0}});
        t.Line({3, 3, 0}, {3, 3, 0});
        t.Line({3, 3, 0}, {4, 3, 0});
        t.Line({4, 3, 0}, {4, 3, 0});
    });
    cases.Add("front matches reverse the polyline", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({0, 0, 0}, {-1, 0, 0});
        t.Line({2, 0, 0}, {1, 0, 0});
        t.Line({-2, 0, 0}, {-1, 0, 0});
    });
    cases.Add("ends within 1e-7 and just beyond", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({1 + 1e-7, 0, 0}, {2, 0, 0});
        t.Line({2 + 2e-7, 0, 0}, {3, 0, 0});
        t.Line({3 + std::nextafter(1e-7, 1.0), 0, 0}, {4, 0, 0});
    });
    // A join skips the leading points of the added polyline that equal the path's last
    // point. The POLYLINEs' ends lie 0.9e-7 from the LINE's ends, and their neighbours 1.8e-7
    // beyond (equal to the LINE's end as well), 2.5e-7 or 3.5e-7 (not equal); the second
    // POLYLINE joins the other way round, and the one-point POLYLINE is dropped whole.
    const struct {
        const char* what;
        double second;
    } neighbours[] = {
        {"a joined end's neighbour 1.8e-7 from it", 1.8e-7},
        {"a joined end's neighbour 2.5e-7 from it", 2.5e-7},
        {"a joined end's neighbour 3.5e-7 from it", 3.5e-7},
    };
    for (const auto& n : neighbours) {
        const double second = n.second;
        cases.Add(n.what, [second](DxfText& t) {
            t.Line({0, 0, 0}, {1, 0, 0});
            t.Polyline({{1 + 0.9e-7, 0, 0}, {1 + 0.9e-7 - second, 0, 0}, {1, 5, 0}});
            t.Polyline({{5, 5, 0}, {0, 0.9e-7 - second, 0}, {0, 0.9e-7, 0}});
            t.Polyline({{1, 5 + 0.5e-7, 0}});
        });
    }
    cases.Add("a marker-like point at a path's end", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({1, 0, 0}, {12000, 0, 0});
        t.Line({5, 5, 0}, {6, 5, 0}, "DOT");
        t.Line({6, 5, 0}, {0, 0, 0}, "DASH");
    });
    cases.Add("NaN ends meet everything", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({5, 5, 0}, {6, 6, 0});
        t.Line({std::nan(""), 0, 0}, {9, 9, 0});
        t.Line({20, 20, 0}, {21, 21, 0});
    });
    cases.Add("infinite ends meet nothing", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({HUGE_VAL, 0, 0}, {1, 0, 1e-3});
        t.Line({-HUGE_VAL, 0, 0}, {2, 2, 0});
        t.Line({2, 2, 0}, {3, 3, 0});
    });
    cases.Add("ties in longest first", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({5, 0, 0}, {6, 0, 0});
        t.Line({9, 0, 0}, {9, 1, 0});
    });
    // 1,700 DASH pieces end to end: each is fed after six failed passes and joined in the
    // next, so the loop runs into pass 10000 with pieces still waiting.
    cases.Add("the pass limit", [](DxfText& t) {
        t.Line({0, 0, 0}, {1, 0, 0});
        t.Line({100, 100, 0}, {101, 100, 0});
        for (int i = 0; i < 1700; ++i) t.Line({1.0 + i, 0, 0}, {2.0 + i, 0, 0}, "DASHED");
    });
    for (const NamedDrawing& c : cases) EXPECT_EQ(Difference(c.drawing), "") << c.what;
}

// The benchmark workloads, small enough for the literal reader.
TEST(DxfDiffTest, WorkloadsMatchTheLiteralReader) {
    const std::pair<Workload, int> sizes[] = {
        {Workload::kChain, 2000}, {Workload::kScattered, 400}, {Workload::kDashedPath, 300},
        {Workload::kGaps, 1000},  {Workload::kArcs, 400},
    };
    for (const auto& [workload, n] : sizes) {
        EXPECT_EQ(Difference(MakeWorkload(workload, n, 7)), "")
            << WorkloadName(workload) << " " << n;
    }
}

// Polylines with equal neighbouring points never come from the reader itself, but pieces
// handed in through combinelastlines may hold them; joining must push them one by one.
TEST(DxfDiffTest, PiecesWithRepeatedPointsMatchTheLiteralReader) {
    DxfText text;
    text.Line({0, 0, 0}, {1, 0, 0});
    text.Line({5, 5, 0}, {6, 5, 0});
    const std::string drawing = text.Finish();
    const std::vector<Polyline> pieces = {
        Polyline{{{1, 0, 0}, {1, 0, 0}, {1, 0.5e-7, 0}, {2, 0, 0}, {2, 0, 0}}},
        Polyline{{{6, 5, 0}, {6, 5 + 0.9e-7, 0}, {6, 5 - 0.9e-7, 0}, {7, 5, 0}}},
        Polyline{{{2, 0, 0}, {2, 1e-7, 0}, {2, 2e-7, 0}, {3, 0, 0}, {3, 0, 0}}},
        Polyline{{{9, 9, 0}}},
    };
    DxfLib fast;
    ReferenceDxfLib literal;
    std::string fasttrace, literaltrace;
    fast.trace = [&](const std::string& t) { fasttrace += t; };
    literal.trace = [&](const std::string& t) { literaltrace += t; };
    fast.combinelastlines = pieces;
    literal.combinelastlines = pieces;
    EXPECT_EQ(fast.ParseMemory(drawing.data(), drawing.size()).status(),
              literal.ParseMemory(drawing.data(), drawing.size()).status());
    EXPECT_EQ(ListDifference("plines", fast.plines, literal.plines), "");
    EXPECT_EQ(ListDifference("combinelastlines", fast.combinelastlines, literal.combinelastlines),
              "");
    EXPECT_EQ(fasttrace, literaltrace);
}

// Calling AddLine directly, outside Parse, on lists that already hold polylines.
TEST(DxfDiffTest, DirectAddLineMatchesTheLiteralReader) {
    const std::vector<Segment> segments = {
        {{1, 0, 0}, {2, 0, 0}, PieceKind::kStitch}, {{0, 0, 0}, {-1, 0, 0}, PieceKind::kStitch},
        {{7, 7, 0}, {8, 8, 0}, PieceKind::kStitch}, {{2, 0, 0}, {2, 1, 0}, PieceKind::kDash},
        {{3, 3, 0}, {3, 3, 0}, PieceKind::kStitch}, {{-1, 0, 0}, {5, 5, 0}, PieceKind::kStitch},
    };
    DxfLib fast;
    ReferenceDxfLib literal;
    for (DxfLib* lib : {&fast, static_cast<DxfLib*>(&literal)}) {
        lib->trace = nullptr;
        lib->plines = {Polyline{{{0, 0, 0}, {1, 0, 0}}}, Polyline{}, Polyline{{{5, 5, 0}}}};
    }
    for (const Segment& segment : segments) {
        ASSERT_EQ(fast.AddLine(segment), literal.AddLine(segment));
        ASSERT_EQ(ListDifference("plines", fast.plines, literal.plines), "");
        ASSERT_EQ(
            ListDifference("combinelastlines", fast.combinelastlines, literal.combinelastlines),
            "");
        // Someone else changes the list between calls.
        fast.plines.push_back(Polyline{{{9, 9, 0}, {5, 5, 0}}});
        literal.plines.push_back(Polyline{{{9, 9, 0}, {5, 5, 0}}});
    }
}

// Routines handed to the reader in place of its own. Plain functions, so they count their
// calls in file-level variables.
int given_places = 0;
int given_consolidations = 0;

bool RefuseEverySegment(std::vector<Polyline>& /*plines*/, const Segment& /*segment*/) {
    ++given_places;
    return false;
}

Consolidator::Outcome KeepOneLineAndGiveUp(std::vector<Polyline>& plines,
                                           std::vector<Polyline>& combinelastlines) {
    ++given_consolidations;
    plines = {Polyline{{{0, 0, 0}, {4, 0, 0}}}};
    combinelastlines.clear();
    return {true, 7, 0.5};
}

// The comparison above only means something if the literal reader really builds its path
// with the literal routines: a reader given routines uses them (and only the ones given),
// and reports their outcome in its own trace lines.
TEST(DxfDiffTest, ReaderBuildsItsPathWithTheRoutinesItIsGiven) {
    EXPECT_NE(LiteralPathBuilder().place, nullptr);
    EXPECT_NE(LiteralPathBuilder().consolidate, nullptr);

    DxfText text;
    text.Line({0, 0, 0}, {1, 0, 0});
    text.Line({5, 5, 0}, {6, 5, 0});
    text.Line({1, 0, 0}, {1, 1, 0}, "DASH");
    const std::string drawing = text.Finish();

    given_places = given_consolidations = 0;
    DxfLib refusing(PathBuilder{RefuseEverySegment, nullptr});
    std::string trace;
    refusing.trace = [&](const std::string& t) { trace += t; };
    refusing.ParseMemory(drawing.data(), drawing.size());
    EXPECT_EQ(given_places, 2) << "DASH segments never reach the placing routine";
    EXPECT_EQ(given_consolidations, 0);
    std::size_t refusals = 0;
    for (std::size_t at = trace.find("DxfLib::AddLine() Unable to add new line.\n");
         at != std::string::npos;
         at = trace.find("DxfLib::AddLine() Unable to add new line.\n", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 2u) << trace;
    // Nothing CONTINUOUS was placed: the DASH piece alone goes on to consolidation.
    EXPECT_NE(trace.find("Before Consolidation plines.size() 1  combinelastlines.size() 0\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(refusing.AddLine({{0, 0, 0}, {1, 0, 0}, PieceKind::kStitch}), -1);
    EXPECT_EQ(given_places, 3);

    given_places = given_consolidations = 0;
    DxfLib givingup(PathBuilder{nullptr, KeepOneLineAndGiveUp});
    trace.clear();
    givingup.trace = [&](const std::string& t) { trace += t; };
    ASSERT_TRUE(givingup.ParseMemory(drawing.data(), drawing.size()).ok());
    EXPECT_EQ(given_places, 0);
    EXPECT_EQ(given_consolidations, 1);
    EXPECT_NE(trace.find("DxfLib::Parse() ERROR Loop gave up, i: 7 curslack: 0.500000\n"),
              std::string::npos)
        << trace;
    // The reader's own finishing centres what the routine left.
    ASSERT_EQ(givingup.plines.size(), 1u);
    ASSERT_EQ(givingup.plines[0].ps.size(), 2u);
    EXPECT_EQ(givingup.plines[0].ps[0].x, -2.0);
    EXPECT_EQ(givingup.plines[0].ps[1].x, 2.0);
}

TEST(DxfDiffTest, CorpusDrawingsMatchTheLiteralReader) {
    namespace fs = std::filesystem;
    const std::uint64_t maxbytes = EnvNumber("PVCONV_DIFF_CORPUS_MAX_BYTES", UINT64_MAX);
    std::vector<std::string> drawings;
    std::error_code error;
    for (fs::recursive_directory_iterator it(PVCONV_CORPUS, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && name.size() > 4 &&
            strcasecmp(name.c_str() + name.size() - 4, ".dxf") == 0 &&
            it->file_size(error) <= maxbytes) {
            drawings.push_back(it->path().string());
        }
    }
    if (drawings.empty()) GTEST_SKIP() << "no drawings under " << PVCONV_CORPUS;
    for (const std::string& path : drawings) {
        std::ifstream in(path, std::ios::binary);
        const std::string drawing((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        EXPECT_EQ(Difference(drawing), "") << path;
    }
}

}  // namespace
