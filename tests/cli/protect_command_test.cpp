// pvconv-cli protect, run as a separate process.
#include <gtest/gtest.h>

#include "pattern/password.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// The 57-byte pattern (one point, name A) and its copy protected with "abc" (check value
// 0xCA6598D0), 69 bytes.
const std::string kOnePointA = "one_point_A.pvp";
// The expected exact bytes of kOnePointA protected with "abc"; the tests compare output copies
// against it byte for byte.
const std::string kOnePointAProtected = "one_point_A_protected_abc.pvp";

// One way of handing the password to protect, either on standard input or as a file named by
// --password-file.
struct PasswordSource {
    const char* label;
    bool fromstdin;
    const char* text;  // standard input, or the contents of the password file
};

TEST(ProtectCommand, PasswordFromStdinOrFileGivesTheExactProtectedCopy) {
    // Every case must produce the same bytes as the fixture. That means a trailing "\n" or "\r\n"
    // is not part of the password, and standard input after the first line is ignored.
    const PasswordSource cases[] = {
        {"stdin line", true, "abc\n"},
        {"stdin without line feed", true, "abc"},
        {"stdin, only the first line counts", true, "abc\nsecond line\n"},
        {"file line", false, "abc\n"},
        {"file saved on Windows", false, "abc\r\n"},
        {"file without line feed", false, "abc"},
    };
    for (const PasswordSource& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir out, secrets;
        std::vector<std::string> args{"protect", "-o", out.path()};
        std::string input;
        if (c.fromstdin) {
            args.push_back("--password-stdin");
            input = c.text;
        } else {
            WriteFileBytes(secrets / "password", c.text);
            args.insert(args.end(), {"--password-file", secrets / "password"});
        }
        args.push_back(CliDataPath(kOnePointA));
        // Only the stdin cases fill input; the file cases pass it empty.
        const CliRun run = RunCliBinary(args, input);
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ(
            CliDataPath(kOnePointA) + ": protected copy saved as '" + (out / kOnePointA) + "'\n",
            run.out);
        // The copy keeps the input's file name inside the -o folder.
        EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointAProtected)), ReadFileBytes(out / kOnePointA));
    }
    // Guards the fixture size: 57 bytes here against the 69 bytes of the protected copy means
    // protection appends 12 bytes.
    EXPECT_EQ(57u, ReadFileBytes(CliDataPath(kOnePointA)).size());
}

TEST(ProtectCommand, ThePasswordAppearsNowhereButAsItsCheckValue) {
    // A password with a space and a plus sign, so it cannot be confused with an option or a word
    // of the tool's messages.
    const std::string password = "Sec+ret 42";
    const TempDir out;
    const CliRun run =
        RunCliBinary({"protect", "-o", out.path(), "--password-stdin", CliDataPath("square.pvp")},
                     password + "\n");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::string::npos, (run.out + run.err).find(password));
    const std::string copy = ReadFileBytes(out / "square.pvp");
    // Protection of square.pvp is expected to grow it by the same 12 bytes as the one-point
    // fixture.
    ASSERT_EQ(ReadFileBytes(CliDataPath("square.pvp")).size() + 12, copy.size());
    const std::uint32_t check = PasswordCheckValue(password);
    // The first 4 of the 12 appended bytes must equal the check value as it lies in memory, so the
    // comparison uses the host's byte order.
    const std::string tail = copy.substr(copy.size() - 12, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&check), 4), tail);
    // The password text itself must not appear in the saved copy, only its check value.
    EXPECT_EQ(std::string::npos, copy.find(password));
}

TEST(ProtectCommand, EmptyOrUnreadablePasswordIsAUsageError) {
    struct BadPassword {
        const char* label;
        std::vector<std::string> args;
        const char* input;
        const char* message;
    };
    const TempDir out, secrets;
    // The file begins with an empty line, so the non-empty second line must not be taken as the
    // password.
    WriteFileBytes(secrets / "empty", "\nabc\n");
    // Every case is a usage error with status 2. The message must start stderr, at position 0, and
    // no copy may be written; only the prefix is fixed for the missing file.
    const BadPassword cases[] = {
        {"empty stdin", {"--password-stdin"}, "", "pvconv-cli: the password is empty"},
        {"empty first line", {"--password-stdin"}, "\nabc\n", "pvconv-cli: the password is empty"},
        {"empty line in file",
         {"--password-file", secrets / "empty"},
         "",
         "pvconv-cli: the password is empty"},
        {"missing file", {"--password-file", secrets / "missing"}, "", "pvconv-cli: cannot read '"},
    };
    for (const BadPassword& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"protect", "-o", out.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(CliDataPath(kOnePointA));
        const CliRun run = RunCliBinary(args, c.input);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(0u, run.err.find(c.message)) << run.err;
        EXPECT_FALSE(FileExists(out / kOnePointA));
    }
}

TEST(ProtectCommand, OutputThatWouldBeTheInputIsRefused) {
    const TempDir dir;
    WriteFileBytes(dir / kOnePointA, ReadFileBytes(CliDataPath(kOnePointA)));
    // All three spellings name the folder of the input. "." relies on the run being given
    // dir.path(), which the refusal shows is the working directory. Each must be refused with
    // status 1, nothing on stdout and the input's bytes left unchanged.
    for (const std::string& out_dir : {dir.path(), dir.path() + "/.", std::string(".")}) {
        SCOPED_TRACE(out_dir);
        const CliRun run = RunCliBinary(
            {"protect", "-o", out_dir, "--password-stdin", dir / kOnePointA}, "abc\n", dir.path());
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_NE(std::string::npos, run.err.find("cannot protect '" + (dir / kOnePointA) + "'"))
            << run.err;
        EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointA)), ReadFileBytes(dir / kOnePointA));
    }
}

TEST(ProtectCommand, EachFileIsHandledAndAnyFailureMakesTheStatusOne) {
    const TempDir out;
    // A DXF, a missing pattern and a good pattern. Only the good one gives a stdout line and a
    // copy. The other two each leave a stderr message and no file. The one failure is enough to
    // make the status 1.
    const CliRun run =
        RunCliBinary({"protect", "-o", out.path(), "--password-stdin", CliDataPath("square.dxf"),
                      out / "missing.pvp", CliDataPath(kOnePointA)},
                     "abc\n");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(1u, run.OutLines().size()) << run.out;
    EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointAProtected)), ReadFileBytes(out / kOnePointA));
    EXPECT_FALSE(FileExists(out / "square.dxf"));
    EXPECT_NE(std::string::npos,
              run.err.find("pvconv-cli: cannot protect '" + CliDataPath("square.dxf") + "'"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("pvconv-cli: cannot read '" + (out / "missing.pvp") +
                                              "': No such file or directory\n"))
        << run.err;
}

// Patterns with one file name from several folders: the first copy keeps the name, each later
// one is saved under a numbered name that its line explains, and no copy replaces another.
TEST(ProtectCommand, PatternsWithOneFileNameGetNumberedCopies) {
    const TempDir in, out;
    // Three folders holding the same file name "Rose.pvp", plus an extensionless "noext" given
    // from c before a. This shows numbering follows argument order, not folder order.
    for (const char* folder : {"a", "b", "c"}) mkdir((in / folder).c_str(), 0755);
    WriteFileBytes(in / "a/Rose.pvp", ReadFileBytes(CliDataPath(kOnePointA)));
    WriteFileBytes(in / "b/Rose.pvp", ReadFileBytes(CliDataPath("square.pvp")));
    WriteFileBytes(in / "c/Rose.pvp", ReadFileBytes(CliDataPath("square.pvp")));
    WriteFileBytes(in / "c/noext", ReadFileBytes(CliDataPath(kOnePointA)));
    WriteFileBytes(in / "a/noext", ReadFileBytes(CliDataPath(kOnePointA)));
    const CliRun run =
        RunCliBinary({"protect", "-o", out.path(), "--password-stdin", in / "a/Rose.pvp",
                      in / "b/Rose.pvp", in / "c/Rose.pvp", in / "c/noext", in / "a/noext"},
                     "abc\n");
    EXPECT_EQ(0, run.status) << run.err;
    // The tail of a renamed line: it names the taken file name and the input that took it earlier
    // in this run.
    const auto renamed = [&](const std::string& name, const std::string& first) {
        return "' (renamed: '" + name + "' is the name of '" + (in / first) + "' in this run)\n";
    };
    // Numbers go before the extension ("Rose-2.pvp") or at the end when there is none ("noext-2"),
    // counting up from 2.
    EXPECT_EQ(in / "a/Rose.pvp" + ": protected copy saved as '" + (out / "Rose.pvp") + "'\n" +
                  (in / "b/Rose.pvp") + ": protected copy saved as '" + (out / "Rose-2.pvp") +
                  renamed("Rose.pvp", "a/Rose.pvp") + (in / "c/Rose.pvp") +
                  ": protected copy saved as '" + (out / "Rose-3.pvp") +
                  renamed("Rose.pvp", "a/Rose.pvp") + (in / "c/noext") +
                  ": protected copy saved as '" + (out / "noext") + "'\n" + (in / "a/noext") +
                  ": protected copy saved as '" + (out / "noext-2") + renamed("noext", "c/noext"),
              run.out);
    EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointAProtected)), ReadFileBytes(out / "Rose.pvp"));
    EXPECT_EQ(ReadFileBytes(CliDataPath("square.pvp")).size() + 12,
              ReadFileBytes(out / "Rose-2.pvp").size());
    // Both later copies come from square.pvp with the same password, so their bytes must be
    // identical.
    EXPECT_EQ(ReadFileBytes(out / "Rose-2.pvp"), ReadFileBytes(out / "Rose-3.pvp"));
    EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointAProtected)), ReadFileBytes(out / "noext-2"));
}

// A pattern in the output folder that is protected in the same run is never replaced by the
// copy of another pattern of that name, whichever comes first; it cannot be its own copy.
TEST(ProtectCommand, APatternOfTheRunInTheOutputFolderIsNeverReplaced) {
    // In both orders, out/Rose.pvp is itself an input and sits where the copy of in/Rose.pvp would
    // go.
    for (const bool outputfirst : {false, true}) {
        SCOPED_TRACE(outputfirst ? "the pattern in the output folder first" : "it second");
        const TempDir in, out;
        WriteFileBytes(in / "Rose.pvp", ReadFileBytes(CliDataPath("square.pvp")));
        WriteFileBytes(out / "Rose.pvp", ReadFileBytes(CliDataPath(kOnePointA)));
        std::vector<std::string> args{"protect", "-o", out.path(), "--password-stdin"};
        if (outputfirst) args.push_back(out / "Rose.pvp");
        args.push_back(in / "Rose.pvp");
        if (!outputfirst) args.push_back(out / "Rose.pvp");
        // Protecting out/Rose.pvp into its own folder is refused, which gives status 1. Even so,
        // in/Rose.pvp must go to Rose-2.pvp, and out/Rose.pvp must keep its original bytes.
        const CliRun run = RunCliBinary(args, "abc\n");
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_EQ(ReadFileBytes(CliDataPath(kOnePointA)), ReadFileBytes(out / "Rose.pvp"));
        EXPECT_EQ(ReadFileBytes(CliDataPath("square.pvp")).size() + 12,
                  ReadFileBytes(out / "Rose-2.pvp").size());
        EXPECT_NE(std::string::npos, run.out.find(in / "Rose.pvp" + ": protected copy saved as '" +
                                                  (out / "Rose-2.pvp") + "' (renamed: 'Rose.pvp'"))
            << run.out;
        EXPECT_NE(std::string::npos,
                  run.err.find("Output file is the input file, refusing to overwrite it"))
            << run.err;
    }
}

}  // namespace
