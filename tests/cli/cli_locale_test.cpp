// The commands run in-process under a German locale (decimal comma): what they print must
// read exactly as in the C locale, so scripts can parse it anywhere.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

struct CapturedRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command inside this process, so the locale the fixture set applies to it. Standard
// input is an empty memory stream and both output streams are growing memory buffers; argv[0] is
// put in front as the program name.
CapturedRun RunInProcess(std::vector<const char*> args) {
    char* outbuffer = nullptr;
    char* errbuffer = nullptr;
    std::size_t outsize = 0, errsize = 0;
    char empty[1] = {0};
    CliIo io;
    io.in = fmemopen(empty, 0, "r");
    io.out = open_memstream(&outbuffer, &outsize);
    io.err = open_memstream(&errbuffer, &errsize);
    args.insert(args.begin(), "pvconv-cli");
    CapturedRun run;
    run.status = RunCli(static_cast<int>(args.size()), args.data(), io);
    std::fclose(io.in);
    // Closing the memory streams is what sets each buffer pointer and size, so the strings are
    // assigned only after it; the buffers are then the caller's to free.
    std::fclose(io.out);
    std::fclose(io.err);
    run.out.assign(outbuffer, outsize);
    run.err.assign(errbuffer, errsize);
    std::free(outbuffer);
    std::free(errbuffer);
    return run;
}

// Switches the whole process to German before each test and back to C after, so later tests in the
// same binary are unaffected. The assertion on the comma makes sure the locale really changed the
// decimal point the code would print.
class GermanLocale : public testing::Test {
protected:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) {
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
        }
        ASSERT_STREQ(",", std::localeconv()->decimal_point);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(GermanLocale, InfoPrintsPointDecimals) {
    const std::string pattern = CliDataPath("one_point_A.pvp");
    const CapturedRun json = RunInProcess({"info", "--json", pattern.c_str()});
    EXPECT_EQ(0, json.status) << json.err;
    // Under a comma locale, formatting that follows the locale would print 1,5 and -2,25 here.
    EXPECT_NE(std::string::npos,
              json.out.find(R"("bbox":{"minx":1.5,"miny":-2.25,"maxx":1.5,"maxy":-2.25})"))
        << json.out;

    const CapturedRun human = RunInProcess({"info", pattern.c_str()});
    EXPECT_NE(std::string::npos, human.out.find("bounding box: x 1.5 to 1.5, y -2.25 to -2.25\n"))
        << human.out;
}

TEST_F(GermanLocale, ConvertGivesTheSamePatternAsInTheCLocale) {
    const TempDir dir;
    const std::string drawing = CliDataPath("square.dxf");
    const CapturedRun run =
        RunInProcess({"convert", "--json", "-o", dir.path().c_str(), drawing.c_str()});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(ReadFileBytes(CliDataPath("square.pvp")), ReadFileBytes(dir / "square.pvp"));
}

}  // namespace
