// Input that must never hang the reader or reach a pattern file: unreadable paths and
// streams, arcs too large to step along, non-finite numbers, and the user's locale.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/corpus_files.h"
#include "support/dxf_fixtures.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::Drawing;
using dxftest::kNoEntities;
using dxftest::LineEntity;
using dxftest::ParseText;

// The reader's exact trace line for an arc it refuses; the tests look for it as a substring of the
// whole trace, so it must match the reader's wording, trailing newline included.
const char kTooLarge[] = "Dxf::OnArc() The arc's angles are too large to step along, giving up\n";
// The trace line that must end any drawing holding an infinite or NaN coordinate; it is matched as
// a substring, like kTooLarge.
const char kNotFinite[] =
    "DxfLib::Parse() The drawing holds a coordinate that is not a finite number, aborting.\n";

// Runs check in a child process that must finish within a minute, so that a reader caught
// in an endless loop fails its test instead of stalling the whole run. check returns true
// on success and explains a failure on standard error.
template <typename Check>
void ExpectFinishes(Check check) {
    // EXPECT_EXIT forks, and check runs in the child; if check is still running after 60 seconds,
    // SIGALRM's default action kills the child, so it never exits with code 0. The empty pattern
    // accepts any standard error, so the fprintf explanations only show when the test fails.
    EXPECT_EXIT(
        {
            alarm(60);
            std::exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- Read errors
// ----------------------------------------------------------------------------------

TEST(ReadErrorDeathTest, DirectoryNamedLikeADrawingFailsWithTheEntitiesMessage) {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the template lives in a
    // std::string whose data() is writable.
    std::string folder = ::testing::TempDir() + "pvconv_dxf_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << std::strerror(errno);
    const std::string path = folder + "/x.dxf";
    // A directory carrying a drawing's name: the reader must give up with the no-entities message
    // and nothing else in the trace.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << std::strerror(errno);
    // The lambda captures path by reference; it runs in the forked child, which has its own copy
    // of the parent's memory.
    ExpectFinishes([&path] {
        const Conversion run = dxftest::ParseFile(path);
        if (run.result == -1 && run.trace == kNoEntities) return true;
        std::fprintf(stderr, "result %d, trace:\n%s", run.result, run.trace.c_str());
        return false;
    });
    // Runs in the parent once the child has ended. The inner directory goes first, because rmdir
    // only removes empty directories; a failed ASSERT above leaves both behind.
    rmdir(path.c_str());
    rmdir(folder.c_str());
}

// A stream that returns its data and then reports an I/O error on every further read.
struct FailingSource {
    std::string data;
    // Number of bytes already handed out; once it reaches data.size(), every read fails.
    size_t position = 0;
};

// The read hook for fopencookie. Each call copies as much of the remaining data as fits in size
// and returns that count. Once the data is used up, it sets errno to EIO and returns -1, which
// stdio records as a read error rather than end of file. With empty data the very first read
// fails. For "10\n1\n20\n" (8 bytes), a large buffer receives all 8 bytes at once, and the next
// call fails.
ssize_t ReadThenFail(void* cookie, char* buffer, size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->position >= source->data.size()) {
        errno = EIO;
        return -1;
    }
    // Copies no more than the caller asked for and no more than is left.
    const size_t n = std::min(size, source->data.size() - source->position);
    std::memcpy(buffer, source->data.data() + source->position, n);
    source->position += n;
    return static_cast<ssize_t>(n);
}

// Calls each entity handler directly, with the stream positioned after the entity name. Each
// case's data stops partway through the entity, so the next read hits the error. Every handler
// except ARC must return -1.
TEST(ReadErrorDeathTest, EveryHandlerStopsAtAReadError) {
    using Handler = int (DxfLib::*)();
    // Handler is a pointer to a DxfLib member taking no arguments and returning int, so one table
    // can drive the different handlers.
    const struct {
        const char* name;
        Handler handler;
        std::string data;
        int result;
    } cases[] = {
        {"LINE", &DxfLib::OnLine, "10\n1\n20\n", -1},
        {"LINE, nothing readable", &DxfLib::OnLine, "", -1},
        {"LWPOLYLINE before 90", &DxfLib::OnLWPolyLine, "8\n0\n", -1},
        {"LWPOLYLINE in the vertices", &DxfLib::OnLWPolyLine, "90\n4\n10\n0\n20\n0\n", -1},
        {"POLYLINE before VERTEX", &DxfLib::OnPolyLine, "66\n1\n", -1},
        {"POLYLINE in the vertices", &DxfLib::OnPolyLine, "0\nVERTEX\n10\n1\n20\n1\n", -1},
        // Like the end of the file: the arc is converted with what was read.
        {"ARC", &DxfLib::OnArc, "10\n0\n20\n0\n40\n10\n", 0},
    };
    // The whole table runs in one child, so a handler that spins on the failing stream fails the
    // test instead of stalling the run.
    ExpectFinishes([&cases] {
        bool ok = true;
        for (const auto& c : cases) {
            // A new source for each case, starting at position 0, so a case never sees what an
            // earlier case left behind.
            FailingSource source{c.data};
            DxfLib dxf;
            dxf.trace = nullptr;
            dxf.dxffile = fopencookie(&source, "r", {ReadThenFail, nullptr, nullptr, nullptr});
            const int result = (dxf.*c.handler)();
            // fclose releases the FILE; the cookie is the local source, which outlives it.
            std::fclose(dxf.dxffile);
            if (result != c.result) {
                std::fprintf(stderr, "%s: result %d, expected %d\n", c.name, result, c.result);
                ok = false;
            }
        }
        return ok;
    });
}

// --- Arcs too large to step along
// -----------------------------------------------------------------

TEST(HugeArcDeathTest, FailsTheFileInsteadOfLoopingForever) {
    // Geometry ahead of the arc; in the truncated case, the arc comes after drawing that had
    // already been read.
    const std::string line = LineEntity(0, 0, 10, 0);
    // The section head alone, without the rest that Drawing adds, so the last case's file ends
    // inside the arc.
    const std::string entities_head = "0\nSECTION\n2\nENTITIES\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"fixture", dxftest::ReadWholeFile(dxftest::FixturePath("faults/huge_arc_angles.dxf"))},
        {"1e17 wrapping round",
         Drawing(line +
                 dxftest::ArcEntity("0", "0", "10", "100000000000000016", "100000000000000000"))},
        {"-1e17", Drawing(line + dxftest::ArcEntity("0", "0", "10", "-100000000000000000",
                                                    "-99999999999999984"))},
        {"1e17 wrapping round by most of a turn",
         Drawing(line +
                 dxftest::ArcEntity("0", "0", "10", "100000000000000160", "100000000000000000"))},
        // The same arc cut short by the end of the file, after other geometry.
        {"last entity of a truncated file",
         entities_head + line +
             dxftest::ArcEntity("0", "0", "10", "1e17", "1.00000000000000016e17")},
    };
    // Each case runs in its own child; SCOPED_TRACE names the case in a failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFinishes([&c] {
            const Conversion run = ParseText(c.text);
            // Contains rather than equality, because the trace also holds the lines written for
            // the entities read earlier.
            if (run.result == -1 && Contains(run.trace, kTooLarge)) return true;
            std::fprintf(stderr, "result %d, trace:\n%s", run.result, run.trace.c_str());
            return false;
        });
    }
}

// At 1e14, adjacent doubles are 1/64 apart, while near 1e17 they are 16 apart, so the three 1e17
// cases differ by 1 or 10 steps of the double grid. This 90-degree arc at 1e14 must still convert,
// so a large angle alone must not trigger the refusal.
TEST(HugeArc, LargeButSteppableAnglesStillConvert) {
    const Conversion run = ParseText(
        Drawing(dxftest::ArcEntity("0", "0", "10", "100000000000000", "100000000000090")));
    EXPECT_EQ(run.result, 0);
    EXPECT_FALSE(Contains(run.trace, kTooLarge));
    ASSERT_EQ(run.plines.size(), 1u);
    // At least two points means the arc produced a drawn path and not just one point.
    EXPECT_GE(run.plines[0].ps.size(), 2u);
}

// --- Non-finite numbers
// ---------------------------------------------------------------------------

TEST(NonFinite, NoConversionKeepsANumberThatIsNotFinite) {
    // Two joined lines of valid geometry; each case places its bad entity before or after them, so
    // the bad value can appear at the start or the end of a chain.
    const std::string path = LineEntity(0, 0, 10, 0) + LineEntity(10, 0, 10, 10);
    const struct {
        const char* name;
        std::string entities;
    } cases[] = {
        {"nan x", LineEntity("nan", "0", "0", "0") + path},
        {"NAN y", path + LineEntity("10", "10", "5", "NAN")},
        {"inf x at the start of the path", LineEntity("inf", "0", "0", "0") + path},
        {"-inf x", LineEntity("-inf", "0", "0", "0") + path},
        {"1e999 y", LineEntity("0", "1e999", "0", "0") + path},
        {"-1e999 y", path + LineEntity("10", "10", "5", "-1e999")},
        {"infinity in an LWPOLYLINE",
         "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n0\n10\n5\n20\ninfinity\n10\n5\n20\n5\n"},
        {"nan in a POLYLINE",
         "0\nPOLYLINE\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\nnan\n20\n5\n"
         "0\nVERTEX\n10\n5\n20\n5\n0\nSEQEND\n"},
        {"arc centre nan", dxftest::ArcEntity("nan", "0", "10", "0", "90")},
        {"arc start angle inf", dxftest::ArcEntity("0", "0", "10", "inf", "90")},
        // An infinite x is no marker, however far out it lies.
        {"arc radius 1e999", dxftest::ArcEntity("0", "0", "1e999", "0", "90")},
        {"inf x as the second point", LineEntity("0", "0", "1e999", "0")},
    };
    // No child process here: these drawings are only expected to fail, not to hang.
    for (const auto& c : cases) {
        const Conversion run = ParseText(Drawing(c.entities));
        // What a failed conversion leaves in plines is not a result.
        for (const Polyline& polyline : run.result == 0 ? run.plines : std::vector<Polyline>{}) {
            for (const Point& p : polyline.ps) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << c.name;
            }
        }
        EXPECT_EQ(run.result, -1) << c.name;
        EXPECT_TRUE(Contains(run.trace, kNotFinite)) << c.name << "\n" << run.trace;
    }
}

TEST(NonFinite, HugeFiniteNumbersStillConvert) {
    // 1e300 is finite: the line is 1e300 high, which is over 100, so it is scaled to 20 and
    // centred, giving y = -10 and 10.
    const Conversion run = ParseText(Drawing(LineEntity("0", "0", "0", "1e300")));
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(dxftest::SamePoints(run.plines[0].ps, {dxftest::P(0, -10), dxftest::P(0, 10)}));
}

// --- Locale
// ---------------------------------------------------------------------------------------

// Switches the process to a named locale, as the GUI toolkit does at start-up, and back.
class ProcessLocale {
public:
    // The query is copied into a std::string before the second setlocale call, because that call
    // may overwrite the string setlocale returns.
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        // If the locale is not installed, setlocale returns null, the process locale stays as it
        // was, and active() reports false.
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Restores the saved locale when the object goes out of scope, including after GTEST_SKIP or a
    // failed ASSERT returns from the test.
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    // Copying is deleted, so only one object restores the saved locale.
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// A locale whose decimal point is a comma, which changes how the C number functions read and write
// decimals under LC_NUMERIC.
constexpr char kGermanLocale[] = "de_DE.UTF-8";

// Compares result, trace, comments, plines and combinelastlines. The trace must match byte for
// byte, so any numbers the reader prints must not pick up the locale's comma.
void ExpectIdentical(const Conversion& german, const Conversion& c_locale,
                     const std::string& what) {
    EXPECT_EQ(german.result, c_locale.result) << what;
    EXPECT_EQ(german.trace, c_locale.trace) << what;
    EXPECT_EQ(german.comments, c_locale.comments) << what;
    EXPECT_TRUE(dxftest::IdenticalPolylines(german.plines, c_locale.plines)) << what;
    EXPECT_TRUE(dxftest::IdenticalPolylines(german.combinelastlines, c_locale.combinelastlines))
        << what;
}

TEST(Locale, DecimalCommaLocaleConvertsExactlyAsTheCLocale) {
    // The numbers cover a leading dot (".5"), an exponent ("1.2075e2"), negative values, decimals
    // split across a literal join, and a decimal inside a quoted group-1 comment.
    const std::string text =
        Drawing(dxftest::Group(1, "\"No Info:Pattern 1.5 by X\"") +
                LineEntity("0.5", "1.25", "120.75", "1.25") +
                LineEntity("120.75", "1.25", "1.2075e2", "60.125") +
                LineEntity("120.75", "60.125", "130.5", "70.0625", "DASHED") +
                LineEntity("0.5", "1.25", "-3.3", "7.7", "DOTTED") +
                dxftest::ArcEntity("60.5", "-20.25", "7.125", "12.5", "257.75") +
                "0\nLWPOLYLINE\n90\n3\n10\n-10.5\n20\n-10.25\n10\n-20.125\n20\n-10.25\n10\n-20."
                "125\n20\n.5\n" +
                "0\nPOLYLINE\n0\nVERTEX\n10\n200.5\n20\n3.75\n0\nVERTEX\n10\n210.25\n20\n3."
                "75\n0\nSEQEND\n");
    // The reference conversion is made before the locale switch.
    const Conversion c_locale = ParseText(text);
    ASSERT_EQ(c_locale.result, 0) << c_locale.trace;

    ProcessLocale german(kGermanLocale);
    if (!german.active()) {
        GTEST_SKIP() << "The locale " << kGermanLocale
                     << " is not installed; ./dev generates it (locale-gen).";
    }
    // Confirms the switch really changed the numeric locale, so a pass means the reader ignored
    // the comma locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ExpectIdentical(ParseText(text), c_locale, "drawing in memory");
}

// Real drawings from many CAD programs, each converted in both locales.
TEST(Locale, DecimalCommaLocaleConvertsEveryCorpusDrawingAsTheCLocale) {
    // PVCONV_CORPUS is a directory given at build time; without drawings there, the test is
    // skipped.
    const std::vector<std::string> files = DxfFilesBelow(PVCONV_CORPUS);
    if (files.empty()) GTEST_SKIP() << "No drawing corpus at " << PVCONV_CORPUS;

    // Every reference conversion is made before the switch, because german stays active until the
    // test ends.
    std::vector<Conversion> c_locale;
    for (const std::string& file : files) c_locale.push_back(dxftest::ParseFile(file));

    ProcessLocale german(kGermanLocale);
    if (!german.active()) {
        GTEST_SKIP() << "The locale " << kGermanLocale
                     << " is not installed; ./dev generates it (locale-gen).";
    }
    for (size_t i = 0; i < files.size(); ++i) {
        // The file name labels each failure.
        ExpectIdentical(dxftest::ParseFile(files[i]), c_locale[i], files[i]);
    }
}

}  // namespace
