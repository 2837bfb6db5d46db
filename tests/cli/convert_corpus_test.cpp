// pvconv-cli convert --json over the real-drawing corpus: every drawing gets exactly one
// outcome line, and no drawing crashes or hangs the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "pattern/file_names.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A hang guard, not a speed target: a run still going after this long is killed.
constexpr int kRunTimeoutSeconds = 120;

// The DXF entry names of dir as the tool lists them: any case of ".dxf", byte order.
std::vector<std::string> DxfNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (HasExtensionNoCase(name, ".dxf")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConvertCorpus, EveryDrawingGetsExactlyOneOutcomeLine) {
    const fs::path corpus = PVCONV_CORPUS;
    std::error_code error;
    if (!fs::is_directory(corpus, error)) GTEST_SKIP() << "no corpus at " << corpus;

    std::vector<fs::path> dirs{corpus};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.is_directory()) dirs.push_back(entry.path());
    }
    std::sort(dirs.begin(), dirs.end());

    const std::set<std::string> outcomes{"success", "issues", "nopattern", "failed"};
    std::size_t drawings = 0;
    // One run per folder, each given as a directory input the way a user would batch it.
    for (const fs::path& dir : dirs) {
        const std::vector<std::string> names = DxfNames(dir);
        if (names.empty()) continue;
        drawings += names.size();
        SCOPED_TRACE(dir.string());
        const TempDir out;
        const CliRun run = RunCliBinary({"convert", "--json", "-o", out.path(), dir.string()}, "",
                                        "", kRunTimeoutSeconds);
        const std::vector<std::string> lines = run.OutLines();

        if (run.timedout) {
            ADD_FAILURE() << "killed after " << kRunTimeoutSeconds << " s while converting "
                          << (lines.size() < names.size() ? names[lines.size()]
                                                          : "(after the last)");
            continue;
        }
        EXPECT_TRUE(run.status == 0 || run.status == 1)
            << "status " << run.status << ", signal " << run.signal << "\n"
            << run.err.substr(0, 2000);
        // Without --trace only the tool's own messages reach stderr; a sanitizer report (whose
        // exit status 1 looks like an ordinary one) or a stray trace would show here.
        std::istringstream err(run.err);
        for (std::string message; std::getline(err, message);) {
            EXPECT_EQ(0u, message.find("pvconv-cli: ")) << run.err.substr(0, 4000);
        }
        ASSERT_EQ(names.size(), lines.size()) << run.out.substr(0, 2000);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const nlohmann::json line = ParseJsonLine(lines[i]);
            EXPECT_EQ((dir / names[i]).string(), line.value("file", "")) << lines[i];
            EXPECT_EQ(1u, outcomes.count(line.value("outcome", ""))) << lines[i];
        }
    }
    EXPECT_GT(drawings, 0u);
}

}  // namespace
