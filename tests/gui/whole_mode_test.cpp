// The whole-drawing mode on the conversion page: its two check boxes, remembered between
// runs, and the conversion step that follows them; SVG drawings, which only this mode converts.
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "pattern/file_names.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// Sets a check box as a click does: its value, then its event.
void Check(long id, bool value) {
    auto* box = Find<wxCheckBox>(id);
    ASSERT_NE(box, nullptr);
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

// A choice as the configuration file at path holds it; nothing when it holds none.
std::optional<bool> KeptChoice(const std::string& path, const char* key) {
    if (!FileExists(path)) return std::nullopt;
    wxFileConfig config("pvconv", wxEmptyString, ToWx(path), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    bool value = false;
    if (!config.Read(key, &value)) return std::nullopt;
    return value;
}

constexpr char kWholeKey[] = "/Conversion/WholeDrawing";
constexpr char kRetraceKey[] = "/Conversion/Retrace";

// What the two check boxes show.
std::pair<bool, bool> CheckBoxes() {
    auto* whole = Find<wxCheckBox>(ID_WHOLEDRAWING);
    auto* retrace = Find<wxCheckBox>(ID_RETRACE);
    if (!whole || !retrace) {
        ADD_FAILURE() << "no check boxes";
        return {false, false};
    }
    return {whole->GetValue(), retrace->GetValue()};
}

}  // namespace

class WholeModeTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        drawings = MakeDir("drawings");
        // A rational spline circle and a text: the default conversion finds nothing in it.
        WriteFileBytes(drawings + "/circle.dxf", ReadFileBytes(std::string(PVCONV_TEST_DATA) +
                                                               "/cli/spline_circle_and_text.dxf"));
        outputanswer = MakeDir("out");
    }

    // Converts circle.dxf in one batch; the records kept for confirmation.
    std::size_t ConvertCircle() {
        SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
        ClickButton(ID_CONVERTALL);
        app->wizard->TimerStep();
        return app->wizard->batch.conversions.size();
    }

    // The file the folders used last are kept in.
    std::string ConfigFile() const { return UserDirs() + "/config/pvconv/pvconv.conf"; }

    std::string drawings;
};

// The choices are kept in the configuration file with the folders used last, and the next
// start shows them as the user left them.
TEST_F(WholeModeTest, CheckBoxesAreLabelledAndRemembered) {
    auto* whole = Find<wxCheckBox>(ID_WHOLEDRAWING);
    auto* retrace = Find<wxCheckBox>(ID_RETRACE);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(retrace, nullptr);
    EXPECT_EQ(FromWx(whole->GetLabel()), "Stitch the whole drawing");
    EXPECT_EQ(FromWx(retrace->GetLabel()), "Stitch back along lines instead of jumping");
    // A new user's: the plain conversion, stitching back along lines when asked for the
    // whole drawing.
    EXPECT_EQ(CheckBoxes(), std::make_pair(false, true));

    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    Check(ID_WHOLEDRAWING, true);
    Check(ID_RETRACE, false);
    EXPECT_EQ(KeptChoice(ConfigFile(), kWholeKey), true);
    EXPECT_EQ(KeptChoice(ConfigFile(), kRetraceKey), false);
    EXPECT_EQ(LastFolder(FolderKind::kConvert), drawings);
    EXPECT_FALSE(FileExists(Home() + "/.pvconv"));

    DestroyApplication(app);
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    app->steptimer->Stop();
    EXPECT_EQ(CheckBoxes(), std::make_pair(true, false));
}

// Choices an earlier version kept in ~/.pvconv are moved into the configuration file at the
// first start; the old file goes once the new one holds them.
TEST_F(ScratchTest, ChoicesOfTheOldSettingsFileAreMovedOnce) {
    const std::string old = Home() + "/.pvconv";
    const std::string config = UserDirs() + "/config/pvconv/pvconv.conf";
    const std::string foreign = "[Other]\nKept=yes\n";
    const struct {
        const char* name;
        std::string oldfile;
        std::string configfile;              // empty: none yet
        std::pair<bool, bool> shown;         // whole drawing, retrace
        std::optional<std::string> remains;  // what is left of the old file, if anything
    } cases[] = {
        {"both choices",
         "[Conversion]\nWholeDrawing=1\nRetrace=0\n",
         "",
         {true, false},
         std::nullopt},
        {"one choice", "[Conversion]\nRetrace=0\n", "", {false, false}, std::nullopt},
        {"nothing kept", "", "", {false, true}, std::nullopt},
        // A choice made in the new file since is not overwritten.
        {"a newer choice",
         "[Conversion]\nWholeDrawing=1\nRetrace=0\n",
         "[Conversion]\nWholeDrawing=0\n",
         {false, false},
         std::nullopt},
        // What this program never wrote there is not its to remove.
        {"a foreign entry", "[Conversion]\nWholeDrawing=1\n" + foreign, "", {true, true}, foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(config.c_str());
        if (!c.configfile.empty()) {
            ASSERT_TRUE(MakeFolders(UserDirs() + "/config/pvconv"));
            WriteFileBytes(config, c.configfile);
        }
        WriteFileBytes(old, c.oldfile);
        DestroyApplication(app);
        app = CreateApplication();
        ASSERT_TRUE(app->OnInit());
        app->steptimer->Stop();
        EXPECT_EQ(CheckBoxes(), c.shown);
        EXPECT_EQ(KeptChoice(config, kRetraceKey).value_or(true), c.shown.second);
        if (c.remains) {
            EXPECT_EQ(ReadFileBytes(old), *c.remains);
        } else {
            EXPECT_FALSE(FileExists(old));
        }
        // Read once: the next start finds them in the new place.
        DestroyApplication(app);
        app = CreateApplication();
        ASSERT_TRUE(app->OnInit());
        app->steptimer->Stop();
        EXPECT_EQ(CheckBoxes(), c.shown);
        std::remove(old.c_str());
    }
}

// When the configuration folder cannot be made, the old file stays, and its choices are
// still shown.
TEST_F(ScratchTest, TheOldSettingsFileStaysWhileTheNewOneCannotBeWritten) {
    const std::string old = Home() + "/.pvconv";
    const std::string oldbytes = "[Conversion]\nWholeDrawing=1\nRetrace=0\n";
    WriteFileBytes(old, oldbytes);
    WriteFileBytes(UserDirs() + "/config", "a file where the folder should be");
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    app->steptimer->Stop();
    EXPECT_EQ(CheckBoxes(), std::make_pair(true, false));
    EXPECT_EQ(ReadFileBytes(old), oldbytes);
}

TEST_F(WholeModeTest, TheConversionStepFollowsTheCheckBox) {
    Check(ID_WHOLEDRAWING, false);
    EXPECT_EQ(ConvertCircle(), 0u);
    EXPECT_NE(TextOf(ID_CONVERTSTATUS).find("Processing: 'circle.dxf'... Conversion failed: "),
              std::string::npos)
        << TextOf(ID_CONVERTSTATUS);

    Check(ID_WHOLEDRAWING, true);
    ASSERT_EQ(ConvertCircle(), 1u);
    const Conversion& record = app->wizard->batch.conversions[0];
    EXPECT_EQ(record.name, "circle");
    ASSERT_EQ(record.figures.paths, 1u);
    ASSERT_TRUE(record.leftout.empty());
    ASSERT_GT(record.path.size(), 100u);
    for (const Point& p : record.path) EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-9);
    // The drawing's line names the route's figures before its outcome: one loop, no jump, the
    // circle's chords just inside its length of 10 pi, and the drawing's text left out.
    EXPECT_NE(TextOf(ID_CONVERTSTATUS)
                  .find("Processing: 'circle.dxf'... whole drawing: 1 run, 0 jumps, stitched "
                        "31.41, jumps 0.00, retraced 0.00; left out: 1 TEXT. Successful "
                        "Conversion.\n"),
              std::string::npos)
        << TextOf(ID_CONVERTSTATUS);
}

// A folder with a DXF and an SVG drawing (tests/data/gui/drawing_kinds).
class SvgDrawingTest : public WholeModeTest {
protected:
    void SetUp() override {
        WholeModeTest::SetUp();
        kinds = Work() + "/kinds";
        CopyFixture("drawing_kinds", kinds);
    }

    std::string kinds;
};

TEST_F(SvgDrawingTest, SvgDrawingsAreListedWithTheDxfDrawingsInAnyLetterCase) {
    for (const char* name : {"c.SVG", "d.Svg", "x.svg.bak", ".svg", "notes.txt"}) {
        WriteFileBytes(kinds + "/" + name, "<svg/>");
    }
    MakeDir("kinds/e.svg");  // a directory with a drawing's name is listed too

    SelectDirectory(ID_CONVERTDIRCONTROL, kinds);

    // In the order the folder gives its entries, as the DXF drawings always were.
    std::vector<std::string> expected = DirectoryOrder(kinds);
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& name) {
                                      return !HasExtensionNoCase(name, ".dxf") &&
                                             !HasExtensionNoCase(name, ".svg");
                                  }),
                   expected.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"badge.svg", "c.SVG", "d.Svg", "e.svg", "square.dxf"}));
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST), expected);
}

// With the check box off, the DXF drawing converts as it always did and the SVG drawing as a
// whole drawing; its accepted pattern is the one the command-line tool writes.
TEST_F(SvgDrawingTest, AnSvgDrawingConvertsAsAWholeDrawingInTheDefaultMode) {
    Check(ID_WHOLEDRAWING, false);
    Check(ID_RETRACE, true);
    SelectDirectory(ID_CONVERTDIRCONTROL, kinds);
    ClickButton(ID_CONVERTALL);
    app->wizard->TimerStep();
    app->wizard->TimerStep();
    ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);
    const std::string status = TextOf(ID_CONVERTSTATUS);
    EXPECT_NE(status.find("Processing: 'square.dxf'... Successful Conversion.\n"),
              std::string::npos)
        << status;
    // The circle (chords just inside its 16 pi) and the square of 48, one jump between them;
    // the text left out.
    EXPECT_NE(status.find("Processing: 'badge.svg'... whole drawing: 2 runs, 1 jump, stitched "
                          "98.26, jumps 19.51, retraced 0.00; left out: 1 text. Successful "
                          "Conversion.\n"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("All files have been converted, please hit 'Next'\n"), std::string::npos)
        << status;

    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    // The preview of the SVG drawing, whichever of the two the folder gives first.
    if (TextOf(ID_PATTERNNAME) != "badge") ClickButton(ID_ACCEPT);
    ASSERT_EQ(TextOf(ID_PATTERNNAME), "badge");
    ASSERT_EQ(app->wizard->batch.conversions[0].figures.paths, 1u);
    EXPECT_EQ(LabelOf(ID_PREVIEWINFO),
              std::to_string(app->wizard->batch.conversions[0].path.size()) +
                  " points\nsize 34.0 x 16.0");
    ClickButton(ID_ACCEPTALL);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE4);
    const std::string saved = *outputanswer + "/badge.pvp";
    EXPECT_NE(TextOf(ID_CONVERTOVERVIEW)
                  .find("Completed Conversion for: 'badge'\nPattern saved as: '" + saved + "'\n"),
              std::string::npos)
        << TextOf(ID_CONVERTOVERVIEW);

    const std::string cliout = MakeDir("cli");
    const CliRun run = RunCliBinary({"convert", "-o", cliout, kinds + "/badge.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string written = ReadFileBytes(saved);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadFileBytes(cliout + "/badge.pvp"));
}
