// What bad input may cost the reader: time and memory follow the size of the input, never a
// number written in it. Every case runs in a child process of its own, under a watchdog that
// ends it when it does not finish in time. In builds without AddressSanitizer (whose
// quarantine holds on to freed memory on purpose) the case may not raise the child's peak
// memory by more than kMemoryAllowanceKb over what it held when it started: a child starts
// with a peak of its size at the fork, so no earlier case's peak can hide this one's.
// Inputs of 100 MB are streamed through a pipe, never written to disk or held in memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "pattern/password.h"
#include "pattern/pattern_reader.h"
#include "pattern/pattern_writer.h"
#include "support/dxf_fixtures.h"
#include "support/log_names.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif
#else
constexpr bool kMeasuresMemory = true;
#endif

namespace {

using dxftest::Contains;
using dxftest::Conversion;

constexpr unsigned kWatchdogSeconds = 120;  // each case takes about a second
constexpr long kMemoryAllowanceKb = 8 * 1024;

const char kEntities[] = "0\nSECTION\n2\nENTITIES\n";
const char kNoPolyline[] = "DxfLib::Parse() plines.size()==0, no detected patter, aborting.\n";
const char kNotFinite[] =
    "DxfLib::Parse() The drawing holds a coordinate that is not a finite number, aborting.\n";

// Ends the process with a message when a case runs longer than the watchdog allows.
class Watchdog {
public:
    Watchdog() {
        signal(SIGALRM, [](int) {
            static const char kMessage[] = "bounds: the case did not finish in time\n";
            if (write(2, kMessage, sizeof kMessage - 1) < 0) _exit(3);
            _exit(3);
        });
        alarm(kWatchdogSeconds);
    }
    ~Watchdog() { alarm(0); }
};

long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a case running in a child process reports back.
struct CaseReport {
    bool finished = false;  // false: the child died or ran out of time (see why)
    std::string why;
    int result = 0;
    bool tracematches = false;      // the trace holds the line the case expects
    std::string tracehead;          // the trace's first 2000 bytes, to explain a failure
    std::size_t paths = 0;          // polylines of the conversion
    std::size_t points = 0;         // points of its first polyline
    std::string problem;            // pattern cases: the reader's problem
    bool wellformed = false;        // pattern cases
    std::size_t patternpoints = 0;  // pattern cases: points decoded
    int protectresult = 0;          // pattern cases: protection's result
    bool copywritten = false;       // pattern cases: a protected copy exists
    long growthkb = 0;              // how far the case raised the child's peak memory
};

// Runs body in a child process under a watchdog and returns what it reports, with the growth
// of the child's peak memory while body ran.
CaseReport RunCase(const std::function<void(CaseReport&)>& body) {
    CaseReport failed;
    int fds[2];
    if (pipe(fds) != 0) {
        failed.why = std::strerror(errno);
        return failed;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        failed.why = std::strerror(errno);
        return failed;
    }
    if (child == 0) {
        close(fds[0]);
        Watchdog watchdog;
        CaseReport report;
        const long before = PeakMemoryKb();
        body(report);
        report.growthkb = PeakMemoryKb() - before;
        report.finished = true;
        std::string out;
        const auto put = [&out](const std::string& text) {
            out += std::to_string(text.size()) + ":" + text;
        };
        put(std::to_string(report.result));
        put(report.tracematches ? "1" : "0");
        put(report.tracehead);
        put(std::to_string(report.paths));
        put(std::to_string(report.points));
        put(report.problem);
        put(report.wellformed ? "1" : "0");
        put(std::to_string(report.patternpoints));
        put(std::to_string(report.protectresult));
        put(report.copywritten ? "1" : "0");
        put(std::to_string(report.growthkb));
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string in;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) in.append(buffer, got);
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    CaseReport report;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report.why =
            WIFEXITED(status) && WEXITSTATUS(status) == 3
                ? "the case did not finish in " + std::to_string(kWatchdogSeconds) + " s"
                : "the case's process ended abnormally (status " + std::to_string(status) + ")";
        return report;
    }
    std::size_t at = 0;
    const auto take = [&in, &at]() {
        const std::size_t colon = in.find(':', at);
        if (colon == std::string::npos) return std::string();
        const std::size_t size = std::stoul(in.substr(at, colon - at));
        at = colon + 1 + size;
        return in.substr(colon + 1, size);
    };
    report.result = std::stoi(take());
    report.tracematches = take() == "1";
    report.tracehead = take();
    report.paths = std::stoul(take());
    report.points = std::stoul(take());
    report.problem = take();
    report.wellformed = take() == "1";
    report.patternpoints = std::stoul(take());
    report.protectresult = std::stoi(take());
    report.copywritten = take() == "1";
    report.growthkb = std::stol(take());
    report.finished = true;
    return report;
}

// Fills the conversion part of a report.
void Record(const Conversion& run, const std::string& expectedtrace, CaseReport& report) {
    report.result = run.result;
    report.tracematches = Contains(run.trace, expectedtrace);
    report.tracehead = run.trace.substr(0, 2000);
    report.paths = run.plines.size();
    report.points = run.plines.empty() ? 0 : run.plines[0].ps.size();
}

void ExpectWithinMemory(const CaseReport& report) {
    if (kMeasuresMemory) {
        EXPECT_LT(report.growthkb, kMemoryAllowanceKb)
            << "peak memory grew by " << report.growthkb << " kB";
    }
    std::printf("  peak memory grew by %ld kB\n", report.growthkb);
}

// Parses prefix + count copies of unit + suffix, fed through a pipe by a second thread, as
// a file the reader opens by path.
Conversion ParseStreamed(const std::string& prefix, const std::string& unit, std::size_t count,
                         const std::string& suffix) {
    int fds[2];
    EXPECT_EQ(0, pipe(fds)) << std::strerror(errno);
    signal(SIGPIPE, SIG_IGN);  // a reader that stops early closes the pipe on the writer
    std::thread writer([&, out = fds[1]] {
        const auto put = [out](const std::string& bytes) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
                if (n <= 0) return false;
                done += static_cast<std::size_t>(n);
            }
            return true;
        };
        // Whole megabytes of the unit at a time.
        std::string block;
        const std::size_t perblock = std::max<std::size_t>(1, (1 << 20) / unit.size());
        for (std::size_t i = 0; i < perblock; ++i) block += unit;
        bool ok = put(prefix);
        for (std::size_t left = count; ok && left > 0;) {
            const std::size_t n = std::min(left, perblock);
            ok = put(n == perblock ? block : block.substr(0, n * unit.size()));
            left -= n;
        }
        if (ok) put(suffix);
        close(out);
    });
    Conversion run = dxftest::ParseFile("/dev/fd/" + std::to_string(fds[0]));
    close(fds[0]);  // lets a writer still blocked on a full pipe give up
    writer.join();
    return run;
}

TEST(Bounds, OneHundredMegabyteLinesAreReadInPieces) {
    const std::string line = dxftest::LineEntity(0, 0, 10, 0);
    const std::string next = dxftest::LineEntity(10, 0, 10, 10);
    const struct {
        const char* what;
        std::string prefix;
        char fill;
        std::string suffix;
        int result;
        const char* trace;   // a line the trace must hold
        std::size_t points;  // of the first path on success
    } cases[] = {
        {"a 100 MB line at the end", kEntities + line, 'A', "", 0, "", 2},
        {"a 100 MB line between two lines", kEntities + line, 'A', "\n" + next + "0\nEOF\n", 0, "",
         3},
        {"a 100 MB line and no entity", kEntities, 'A', "", -1, kNoPolyline, 0},
        {"a 100 MB number", std::string(kEntities) + "0\nLINE\n10\n", '9',
         "\n20\n0\n11\n1\n21\n1\n0\nEOF\n", -1, kNotFinite, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CaseReport report = RunCase([&c](CaseReport& out) {
            Record(ParseStreamed(c.prefix, std::string(1, c.fill), 100u << 20, c.suffix), c.trace,
                   out);
        });
        ASSERT_TRUE(report.finished) << report.why;
        EXPECT_EQ(c.result, report.result) << report.tracehead;
        EXPECT_TRUE(report.tracematches) << report.tracehead;
        if (c.result == 0) {
            EXPECT_EQ(1u, report.paths);
            EXPECT_EQ(c.points, report.points);
        }
        ExpectWithinMemory(report);
    }
}

TEST(Bounds, CountsAndFlagsInTheDrawingReserveNothing) {
    const std::string vertices = "10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n20\n5\n";
    const struct {
        const char* what;
        std::string prefix;
        std::string junk;  // repeated 2 million times
        std::string suffix;
        int result;
        std::size_t points;
    } cases[] = {
        // The vertex loop ends with the file: the three vertices read make the path.
        {"LWPOLYLINE announcing 2,000,000,000 vertices",
         std::string(kEntities) + "0\nLWPOLYLINE\n90\n2000000000\n" + vertices, "", "", 0, 3},
        {"LWPOLYLINE announcing 2147483647 vertices, then EOF",
         std::string(kEntities) + "0\nLWPOLYLINE\n90\n2147483647\n" + vertices, "", "0\nEOF\n", 0,
         3},
        // A count beyond int reads as a count of at most 1: nothing is added.
        {"LWPOLYLINE vertex count beyond int",
         std::string(kEntities) + "0\nLWPOLYLINE\n90\n99999999999999999999\n" + vertices, "",
         "0\nEOF\n", -1, 0},
        {"POLYLINE flags (group 70) of 20 MB digits", std::string(kEntities) + "0\nPOLYLINE\n70\n",
         "9999999999", "\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n5\n20\n0\n0\nSEQEND\n0\nEOF\n", 0,
         2},
        {"2 million junk groups 70 inside an LWPOLYLINE",
         std::string(kEntities) + "0\nLWPOLYLINE\n90\n3\n", "70\n1\n", vertices + "0\nEOF\n", 0, 3},
        {"2 million junk groups 70 inside an ARC", std::string(kEntities) + "0\nARC\n", "70\n1\n",
         "10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n0\nEOF\n", 0, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CaseReport report = RunCase([&c](CaseReport& out) {
            Record(ParseStreamed(c.prefix, c.junk.empty() ? "\n" : c.junk,
                                 c.junk.empty() ? 0 : 2000000, c.suffix),
                   "", out);
        });
        ASSERT_TRUE(report.finished) << report.why;
        EXPECT_EQ(c.result, report.result) << report.tracehead;
        if (c.result == 0) {
            EXPECT_EQ(1u, report.paths) << report.tracehead;
            EXPECT_EQ(c.points, report.points);
        }
        ExpectWithinMemory(report);
    }
}

TEST(Bounds, ArcsWithEnormousAnglesTakeAtMost72Steps) {
    const struct {
        const char* start;
        const char* end;
        int result;
    } cases[] = {
        {"0", "1e300", 0}, {"1e300", "0", 0},    {"-1e300", "1e300", 0}, {"0", "1e17", 0},
        {"1e17", "0", 0},  {"-1e17", "1e17", 0}, {"1e300", "1e300", 0},  // a single point: removed,
                                                                         // no pattern but no
                                                                         // failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        Watchdog watchdog;
        const Conversion run = dxftest::ParseText(
            dxftest::Drawing(dxftest::ArcEntity("0", "0", "10", c.start, c.end)));
        EXPECT_EQ(c.result, run.result) << run.trace;
        for (const Polyline& p : run.plines) EXPECT_LE(p.ps.size(), 74u);
    }
}

// Consolidation runs at most 9999 passes over the loose pieces, and each DOT or DASH piece
// waits six failed passes before it is fed in: 20,000 separate lines and 5,000 separate
// DASH pieces (1.2 MB) are the most that can cost, and must still finish in time.
TEST(Bounds, ThousandsOfLoosePiecesStayWithinThePassLimit) {
    std::string entities;
    for (int i = 0; i < 20000; ++i) {
        const double x = (i * 37) % 4999, y = (i * 91) % 4993;
        entities += dxftest::LineEntity(x, y, x + 0.5, y);
    }
    for (int i = 0; i < 5000; ++i) {
        const double x = (i * 53) % 4999 + 0.25, y = (i * 17) % 4993 + 0.25;
        entities += dxftest::LineEntity(x, y, x, y + 0.5, "DASHED");
    }
    Watchdog watchdog;
    const Conversion run = dxftest::ParseText(dxftest::Drawing(entities));
    EXPECT_EQ(0, run.result);
    EXPECT_TRUE(Contains(run.trace, "DxfLib::Parse() ERROR Loop gave up"))
        << run.trace.substr(0, 2000);
    EXPECT_GE(run.plines.size(), 20000u);
}

// A points chunk announcing 2^32 - 4 (a point count of 2^30 - 1) in a file of 57 bytes.
TEST(Bounds, PatternAnnouncingFourBillionPointsIsDamagedNotAllocated) {
    const std::string bytes = std::string(kPatternMagicV2, kPatternMagicSize) +
                              FromHex(
                                  "00 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00 41 "
                                  "07 00 00 00 FC FF FF FF 00 00 C0 3F 00 00 10 C0 "
                                  "01 00 00 00 00 00 00 00");
    TempDir dir;
    WriteFileBytes(dir / "huge.pvp", bytes);
    const CaseReport report = RunCase([&dir](CaseReport& out) {
        PatternContents contents;
        const Failure read = ReadPatternFile(dir / "huge.pvp", contents);
        out.result = read.status();
        out.tracehead = read.message;
        out.wellformed = contents.well_formed;
        out.problem = contents.problem;
        out.patternpoints = contents.points.size();
        out.protectresult = SetPatternPassword(dir / "huge.pvp", dir / "copy.pvp", "abc", nullptr,
                                               nullptr, nullptr, kPasswordLogName)
                                .status();
        out.copywritten = FileExists(dir / "copy.pvp");
    });
    ASSERT_TRUE(report.finished) << report.why;
    ASSERT_EQ(0, report.result) << report.tracehead;
    EXPECT_FALSE(report.wellformed);
    EXPECT_EQ("points chunk at offset 33 has an impossible size 4294967292", report.problem);
    EXPECT_EQ(0u, report.patternpoints);
    // Protection refuses a damaged chunk sequence instead of copying the damage.
    EXPECT_EQ(-1, report.protectresult);
    EXPECT_FALSE(report.copywritten);
    ExpectWithinMemory(report);
}

}  // namespace
