// pvconv-cli convert -j N: drawings converted at once give the same output, in the same
// order, and the same files as one at a time.
#include <dirent.h>
#include <gtest/gtest.h>

#include <map>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

// Every file of a directory with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    DIR* listing = opendir(dir.c_str());
    if (!listing) return files;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") files[name] = ReadFileBytes(dir + "/" + name);
    }
    closedir(listing);
    return files;
}

// Replaces every occurrence of from in text by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(ParallelConvert, AnyNumberOfWorkersGivesTheBytesOfOneAtATime) {
    TempDir in;
    // Successes, several paths, nothing to stitch, failures, and names that meet in one
    // pattern name (" same.dxf", "same.DXF" and "same.dxf" all want same.pvp), which are
    // numbered in input order.
    const char* fixtures[] = {"square.dxf", "two_squares_apart.dxf", "polyline_single_vertex.dxf",
                              "no_entities_section.dxf", "arc_without_end_angle.dxf"};
    int n = 0;
    for (int round = 0; round < 4; ++round) {
        for (const char* fixture : fixtures) {
            WriteFileBytes(in / (std::to_string(n++) + "_" + fixture),
                           ReadFileBytes(CliDataPath(fixture)));
        }
    }
    WriteFileBytes(in / "same.DXF", ReadFileBytes(CliDataPath("square.dxf")));
    WriteFileBytes(in / "same.dxf", ReadFileBytes(CliDataPath("two_squares_apart.dxf")));
    WriteFileBytes(in / " same.dxf", ReadFileBytes(CliDataPath("no_entities_section.dxf")));
    WriteFileBytes(in / "zz_same.dxf", ReadFileBytes(CliDataPath("polyline_single_vertex.dxf")));
    mkdir((in / "unreadable.dxf").c_str(), 0700);

    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--json"}, std::vector<std::string>{"--trace"},
          std::vector<std::string>{}}) {
        TempDir one;
        std::vector<std::string> args{"convert", "-j", "1", "-o", one.path()};
        args.insert(args.end(), mode.begin(), mode.end());
        args.push_back(in.path());
        const CliRun reference = RunCliBinary(args);
        EXPECT_EQ(1, reference.status);
        ASSERT_FALSE(reference.out.empty());
        const auto files = FilesIn(one.path());
        ASSERT_FALSE(files.empty());
        // " same.dxf" has the name but fails; "same.DXF" and "same.dxf" follow in name order.
        EXPECT_EQ(0u, files.count("same.pvp"));
        EXPECT_EQ(1u, files.count("same-2.pvp"));
        EXPECT_EQ(1u, files.count("same-3.pvp"));
        for (const char* workers : {"2", "3", "8"}) {
            SCOPED_TRACE(std::string("-j ") + workers + (mode.empty() ? "" : " " + mode[0]));
            TempDir many;
            args[2] = workers;
            args[4] = many.path();
            const CliRun run = RunCliBinary(args);
            EXPECT_EQ(reference.status, run.status);
            EXPECT_EQ(reference.out, Replaced(run.out, many.path(), one.path()));
            EXPECT_EQ(reference.err, Replaced(run.err, many.path(), one.path()));
            EXPECT_EQ(files, FilesIn(many.path()));
        }
    }
}

TEST(ParallelConvert, WorkerCountMustBeAPositiveNumber) {
    for (const char* bad : {"0", "-1", "many"}) {
        const CliRun run = RunCliBinary({"convert", "-j", bad, CliDataPath("square.dxf")});
        EXPECT_EQ(2, run.status) << bad;
        EXPECT_EQ("", run.out) << bad;
    }
}

}  // namespace
