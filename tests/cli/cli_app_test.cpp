// pvconv-cli's command line: help, and usage errors with their exit status 2.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// One bad command line and what standard error must show: the message must open it, at offset 0,
// while the usage line may stand anywhere after it.
struct UsageCase {
    std::vector<std::string> args;
    const char* message;  // the first line on standard error
    const char* usage;    // the usage line that follows it
};

// Convert's usage, which the first two cases show is also printed when the subcommand is missing
// or unknown. It is matched as one substring across its line break, so the second line's
// indentation must match to the space.
const char kConvertUsage[] =
    "Usage: pvconv-cli convert [-o OUTDIR] [--json] [--trace] [-j N]\n"
    "                          [--whole [--tolerance T] [--no-retrace]] INPUT...";
// Protect's usage: the password comes only from standard input or from a file.
const char kProtectUsage[] =
    "Usage: pvconv-cli protect -o OUTDIR (--password-stdin | --password-file FILE) PATTERN...";
const char kInfoUsage[] = "Usage: pvconv-cli info [--json] PATTERN...";

TEST(CliUsage, BadCommandLinesExitWithTwoAndAUsageMessage) {
    const UsageCase cases[] = {
        {{}, "pvconv-cli: A subcommand is required", kConvertUsage},
        {{"frobnicate", "x.dxf"}, "pvconv-cli: unknown command 'frobnicate'", kConvertUsage},
        {{"convert"}, "pvconv-cli: INPUT is required", kConvertUsage},
        {{"convert", "--bogus", "x.dxf"},
         "pvconv-cli: The following argument was not expected: --bogus",
         kConvertUsage},
        {{"convert", "-o"}, "pvconv-cli: --output-dir: 1 required OUTDIR missing", kConvertUsage},
        {{"protect", "--password-stdin", "a.pvp"},
         "pvconv-cli: --output-dir is required",
         kProtectUsage},
        {{"protect", "-o", ".", "a.pvp"},
         "pvconv-cli: one of --password-stdin and --password-file is required",
         kProtectUsage},
        {{"protect", "-o", ".", "--password-stdin", "--password-file", "pw", "a.pvp"},
         "pvconv-cli: --password-stdin excludes --password-file",
         kProtectUsage},
        // There is deliberately no way to give the password itself as an argument.
        {{"protect", "-o", ".", "--password", "abc", "a.pvp"},
         "pvconv-cli: The following argument was not expected: --password",
         kProtectUsage},
        {{"info"}, "pvconv-cli: PATTERN is required", kInfoUsage},
    };
    for (const UsageCase& c : cases) {
        std::string command;
        // A label of the arguments, each followed by a space, so a failure names the command line
        // it came from.
        for (const std::string& arg : c.args) command += arg + " ";
        SCOPED_TRACE(command);
        const CliRun run = RunCliBinary(c.args);
        // Status 2 for every usage error, and standard output stays empty, so a script reading it
        // gets nothing.
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        // find returning 0 means the message is the first thing written, not just somewhere in the
        // text.
        EXPECT_EQ(0u, run.err.find(c.message)) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.usage)) << run.err;
    }
}

// Help, asked with --help or -h, exits with 0 and writes only to standard output; the footer is a
// second string that must appear, so more than the usage line has to come out.
TEST(CliUsage, HelpOfEveryCommandGoesToStandardOutput) {
    struct HelpCase {
        std::vector<std::string> args;
        const char* usage;
        const char* footer;
    };
    const HelpCase cases[] = {
        {{"--help"}, "Usage: pvconv-cli [OPTIONS] SUBCOMMAND", "COMMAND --help"},
        {{"convert", "--help"}, "Usage: pvconv-cli convert [OPTIONS] INPUT...", "Exit status"},
        {{"protect", "--help"}, "Usage: pvconv-cli protect [OPTIONS] PATTERN...", "never from"},
        {{"info", "-h"}, "Usage: pvconv-cli info [OPTIONS] PATTERN...", "Exit status"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.usage);
        const CliRun run = RunCliBinary(c.args);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("", run.err);
        EXPECT_NE(std::string::npos, run.out.find(c.usage)) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(c.footer)) << run.out;
    }
}

}  // namespace
