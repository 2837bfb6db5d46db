// Named pipes and devices named like drawings or pattern files never reach the file lists, so
// no batch or protection can wait on them for ever; each is named in the log instead. Folders
// with such a name stay listed as before: reading one ends at once.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "ui/window_ids.h"

namespace {

struct ListCase {
    const char* name;
    const char* extension;
    long tree;
    long list;
};

const ListCase kLists[] = {
    {"Drawings", ".dxf", ID_CONVERTDIRCONTROL, ID_CONVERTFILELIST},
    {"Patterns", ".pvp", ID_PASSWORDDIRCONTROL, ID_PASSWORDFILELIST},
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class InputFileListTest : public GuiTest, public testing::WithParamInterface<ListCase> {};

TEST_P(InputFileListTest, PipesAndDevicesAreLeftOutWithALogLine) {
    const ListCase& c = GetParam();
    const std::string dir = MakeDir("inputs");
    const std::string ext = c.extension;
    WriteFileBytes(dir + "/good" + ext, "0\nEOF\n");
    ASSERT_EQ(mkfifo((dir + "/pipe" + ext).c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero" + ext).c_str()), 0);
    MakeDir("inputs/folder" + ext);
    if (c.tree == ID_PASSWORDDIRCONTROL) ChooseMenu(*app, ID_MENUPASSWORD);

    SelectDirectory(c.tree, dir);

    std::vector<std::string> expected;
    for (const std::string& name : WithExtension(DirectoryOrder(dir), ext)) {
        if (name != "pipe" + ext && name != "zero" + ext) expected.push_back(name);
    }
    ASSERT_EQ(expected.size(), 2u);  // good and folder
    EXPECT_EQ(ListItems(c.list), expected);

    std::fflush(app->logfile);
    const std::string log = ReadLog();
    const struct {
        std::string name, reason;
    } refused[] = {{"pipe" + ext, "Is a named pipe, not a regular file"},
                   {"zero" + ext, "Is a character device, not a regular file"}};
    for (const auto& r : refused) {
        // Right after the entry's own line.
        EXPECT_NE(
            log.find("Processing: " + r.name + "\nLeft out " + r.name + ": " + r.reason + "\n"),
            std::string::npos)
            << log;
    }
    EXPECT_EQ(log.find("Left out good"), std::string::npos) << log;
    EXPECT_EQ(log.find("Left out folder"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Lists, InputFileListTest, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<ListCase>& param) {
                             return std::string(param.param.name);
                         });
