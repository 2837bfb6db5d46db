// Every command words the same failure the same way: render of a drawing says what convert
// says about it, render of a pattern file says what info says.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// The text after "prefix" on the first line of text that starts with it; empty when none.
std::string After(const std::string& text, const std::string& prefix) {
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos) return std::string();
    const std::size_t begin = at + prefix.size();
    return text.substr(begin, text.find('\n', begin) - begin);
}

std::string RenderFailure(const std::string& input, const std::string& picture) {
    const CliRun run = RunCliBinary({"render", input, "-o", picture});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_EQ("", run.out);
    return After(run.err, "pvconv-cli: cannot render '" + input + "': ");
}

TEST(FailureWording, RenderOfAFailingDrawingSaysWhatConvertSays) {
    TempDir dir;
    WriteFileBytes(dir / "notes.dxf", "just some notes\n");
    // Starts like a pattern magic but is none: still a drawing, and says so.
    WriteFileBytes(dir / "lookalike.dxf", "StitchV9        \n0\nSECTION\n");
    WriteFileBytes(dir / "cut_arc.dxf",
                   "0\nSECTION\n2\nENTITIES\n0\nARC\n10\n1\n20\n2\n40\n3\n0\nLINE\n10\n0\n20\n0\n"
                   "11\n1\n21\n1\n0\nEOF\n");
    struct Case {
        std::string drawing;
        std::string expected;  // the reason both commands give
    };
    const Case cases[] = {
        {dir / "notes.dxf",
         "failed at line 1: DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file"},
        {dir / "lookalike.dxf",
         "failed at line 3: DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file"},
        {dir / "cut_arc.dxf",
         "failed at line 13: Dxf::OnArc() Unable to find all parts of the ARC needed to decode"},
        {dir / "missing.dxf",
         "failed at line 0: DxfLib::Parse(" + (dir / "missing.dxf") + ") Unable to open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        const CliRun convert = RunCliBinary({"convert", "-o", dir.path(), c.drawing});
        EXPECT_EQ(1, convert.status);
        EXPECT_EQ(c.expected, After(convert.out, c.drawing + ": "));
        EXPECT_EQ(c.expected, RenderFailure(c.drawing, dir / "x.svg"));
        EXPECT_FALSE(FileExists(dir / "x.svg"));
    }
}

TEST(FailureWording, RenderOfAPatternFileThatIsNoneSaysWhatInfoSays) {
    TempDir dir;
    WriteFileBytes(dir / "notes.pvp", "just some notes, long enough for a magic\n");
    WriteFileBytes(dir / "short.pvp", "Stitch");
    struct Case {
        std::string pattern;
        std::string expected;
    };
    const Case cases[] = {
        {dir / "notes.pvp", "well formed: no, unknown magic"},
        {dir / "short.pvp", "well formed: no, shorter than the 16-byte magic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const CliRun info = RunCliBinary({"info", c.pattern});
        EXPECT_EQ(1, info.status);
        EXPECT_EQ(c.expected, "well formed: " + After(info.out, "  well formed: "));
        EXPECT_EQ(c.expected, RenderFailure(c.pattern, dir / "x.png"));
    }
    // A pattern file that cannot be read at all: both give the system's reason.
    const std::string missing = dir / "missing.pvp";
    const CliRun info = RunCliBinary({"info", missing});
    const std::string reason = After(info.err, "pvconv-cli: cannot read '" + missing + "': ");
    EXPECT_EQ("No such file or directory", reason);
    EXPECT_EQ(reason, RenderFailure(missing, dir / "x.png"));
}

}  // namespace
