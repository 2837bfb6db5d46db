// The conversion batch: listing a directory's drawings, starting a batch, the output
// directory question and one conversion per timer step.
#include <unistd.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "pattern/file_names.h"
#include "pattern/pattern_writer.h"
#include "support/log_names.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

void SelectItems(long listid, std::initializer_list<int> indices) {
    auto* list = Find<wxListBox>(listid);
    ASSERT_NE(list, nullptr);
    for (int index : indices) list->SetSelection(index);
}

}  // namespace

class BatchTest : public DrawingsTest {};

TEST_F(BatchTest, SelectingADirectoryListsItsDrawingsInAnyLetterCase) {
    const std::string dir = MakeDir("mixed");
    for (const char* name : {"a.DXF", "b.dxf", "c.Dxf", "x.dxf.bak", ".dxf", "notes.txt"}) {
        WriteFileBytes(dir + "/" + name, "0\nEOF\n");
    }
    MakeDir("mixed/d.dxf");  // a directory with a drawing's name is listed too

    SelectDirectory(ID_CONVERTDIRCONTROL, dir);

    const std::vector<std::string> order = DirectoryOrder(dir);
    const std::vector<std::string> expected = WithExtension(order, ".dxf");
    ASSERT_EQ(expected.size(), 4u);  // a.DXF b.dxf c.Dxf d.dxf; not .dxf nor x.dxf.bak
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST), expected);
    EXPECT_EQ(app->convertdir, dir);

    std::string log = "VOVApp::OnConvertDirControlSelChanged()\nSelected dir: " + dir + "\n";
    for (const std::string& name : order) log += "Processing: " + name + "\n";
    log += "OnConvertDirControlSelChanged() has completed\n";
    std::fflush(app->logfile);
    EXPECT_EQ(ReadLog(), log);
}

TEST_F(BatchTest, ListingIgnoresTreeSelectionsAwayFromTheFirstPage) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> listed = ListItems(ID_CONVERTFILELIST);
    ASSERT_EQ(listed.size(), 4u);

    // On another wizard page the directory handler does nothing.
    app->filestoconvert = {"pending.dxf"};
    app->ShowPage(ID_CONVERTPAGE2);
    SelectDirectory(ID_CONVERTDIRCONTROL, Work());
    EXPECT_EQ(app->convertdir, drawings);
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST), listed);

    // With the password tab in front the selection goes to the password page instead.
    app->ShowPage(ID_CONVERTPAGE1);
    app->mainnotebook->SetSelection(1);
    SelectDirectory(ID_CONVERTDIRCONTROL, Work());
    EXPECT_EQ(app->convertdir, drawings);
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST), listed);
}

TEST_F(BatchTest, ADirectoryThatCannotBeOpenedEmptiesTheList) {
    const std::string gone = MakeDir("gone");
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    SelectDirectory(ID_CONVERTDIRCONTROL, gone);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ASSERT_EQ(ListItems(ID_CONVERTFILELIST).size(), 4u);

    // The tree still names the removed directory when the handler runs.
    Find<wxGenericDirCtrl>(ID_CONVERTDIRCONTROL)->SetPath(ToWx(gone));
    wxTreeEvent event(wxEVT_TREE_SEL_CHANGED);
    app->OnConvertDirControlSelChanged(event);
    EXPECT_TRUE(ListItems(ID_CONVERTFILELIST).empty());
    std::fflush(app->logfile);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Selected dir: " + gone + "\nCouldn't open directory\n"), std::string::npos)
        << log;
}

// The whole road of a batch: each step converts one file and writes its status line.
TEST_F(BatchTest, ConvertAllConvertsOneFilePerStepWithAStatusLineEach) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> files = ListItems(ID_CONVERTFILELIST);
    ASSERT_EQ(files.size(), 4u);
    app->conversions.resize(2);  // left from an earlier batch: dropped

    ClickButton(ID_CONVERTALL);
    EXPECT_EQ(outputquestions.size(), 1u);
    EXPECT_EQ(app->outputdir, *outputanswer);
    EXPECT_EQ(app->currentpage, ID_CONVERTPAGE2);
    EXPECT_TRUE(IsShown(ID_CONVERTPAGE2));
    EXPECT_FALSE(IsEnabled(ID_NEXT));
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), "");
    EXPECT_EQ(app->filestoconvert, files);
    EXPECT_TRUE(app->conversions.empty());

    std::string status;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_FALSE(IsEnabled(ID_NEXT));
        app->TimerStep();
        const std::string processing = "Processing: '" + files[i] + "'... ";
        status += processing + kBatchOutcomes.at(files[i]);
        EXPECT_EQ(app->filestoconvert.size(), files.size() - i - 1);
        if (i + 1 < files.size()) {
            EXPECT_EQ(TextOf(ID_CONVERTSTATUS), status);
            EXPECT_EQ(StatusBarText(), processing);
        }
    }
    // The step that converts the last file ends the batch, counting how the files ended.
    status += kBatchSummary;
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), status);
    EXPECT_EQ(StatusBarText(), "");
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    EXPECT_EQ(app->totalconversions, 3);

    std::vector<std::string> names;
    for (const DxfLib& record : app->conversions) names.push_back(record.patternname);
    std::vector<std::string> expected;
    for (const std::string& file : files) {
        if (file != "no_entities_section.dxf") expected.push_back(file.substr(0, file.size() - 4));
    }
    EXPECT_EQ(names, expected);
    for (const DxfLib& record : app->conversions) {
        EXPECT_EQ(record.plines.size(), record.patternname == "two_squares_apart" ? 2u : 1u)
            << record.patternname;
    }

    // Further steps change nothing.
    app->TimerStep();
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), status);
    EXPECT_EQ(app->totalconversions, 3);
}

// A drawing that fails gets a line of its own with the reason; the batch does not claim
// that all files were converted.
TEST_F(BatchTest, AFailingDrawingAloneEndsTheBatchWithNothingToConfirm) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> files = ListItems(ID_CONVERTFILELIST);
    const auto failing = std::find(files.begin(), files.end(), "no_entities_section.dxf");
    ASSERT_NE(failing, files.end());
    SelectItems(ID_CONVERTFILELIST, {static_cast<int>(failing - files.begin())});

    ClickButton(ID_CONVERTSELECTED);
    ASSERT_EQ(app->filestoconvert, std::vector<std::string>{"no_entities_section.dxf"});
    app->TimerStep();
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS),
              "Processing: 'no_entities_section.dxf'... Conversion failed: DxfLib::Parse() Unable "
              "to find the ENTITIES line, not a Dxf file\nFinished 1 file: 0 converted, 0 with "
              "possible issues, 1 failed, please hit 'Next'\n");
    EXPECT_TRUE(app->conversions.empty());
    EXPECT_EQ(app->totalconversions, 0);
    EXPECT_TRUE(IsEnabled(ID_NEXT));
}

// A drawing that ends before its EOF line is kept for confirmation, but its line says that it
// may be cut short and the closing count has it among the possible issues.
TEST_F(BatchTest, ADrawingCutShortIsConvertedWithPossibleIssues) {
    const std::string dir = MakeDir("cut");
    const std::string square = ReadFileBytes(drawings + "/square.dxf");
    const std::size_t endsec = square.rfind("ENDSEC");
    ASSERT_NE(endsec, std::string::npos);
    WriteFileBytes(dir + "/cut.dxf", square.substr(0, square.rfind('\n', endsec - 2) + 1));
    SelectDirectory(ID_CONVERTDIRCONTROL, dir);
    ClickButton(ID_CONVERTALL);
    app->TimerStep();
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS),
              "Processing: 'cut.dxf'... the drawing ends before its EOF line: it may be cut "
              "short. Pattern converted with possible issues, verify on next screen.\nFinished 1 "
              "file: 0 converted, 1 with possible issues, 0 failed, please hit 'Next'\n");
    ASSERT_EQ(app->conversions.size(), 1u);
    EXPECT_EQ(app->conversions[0].plines.size(), 1u);
}

TEST_F(BatchTest, ConvertSelectedTakesTheSelectedFilesInListOrder) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> files = ListItems(ID_CONVERTFILELIST);
    SelectItems(ID_CONVERTFILELIST, {3, 1});
    ClickButton(ID_CONVERTSELECTED);
    EXPECT_EQ(app->filestoconvert, (std::vector<std::string>{files[1], files[3]}));
    EXPECT_EQ(app->currentpage, ID_CONVERTPAGE2);
}

TEST_F(BatchTest, NothingToConvertShowsNoneSelectedAndStaysOnTheFirstPage) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    app->conversions.resize(1);
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_CONVERTSELECTED), ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(box.message,
              "There are no DXF files selected to convert, please revise your selection.");
    EXPECT_EQ(box.caption, "None Selected");
    EXPECT_EQ(box.style & (wxOK | wxCANCEL | wxYES_NO | wxICON_MASK), wxOK);
    EXPECT_EQ(box.parent, app->mainframe);
    EXPECT_EQ(app->currentpage, ID_CONVERTPAGE1);
    EXPECT_TRUE(app->conversions.empty());
    EXPECT_TRUE(outputquestions.empty());

    // "Next" on the first page converts every listed file: with none listed, the same box.
    SelectDirectory(ID_CONVERTDIRCONTROL, MakeDir("empty"));
    wxTEST_DIALOG(ClickButton(ID_NEXT), ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(box.count, 2);
    EXPECT_EQ(app->currentpage, ID_CONVERTPAGE1);
}

TEST_F(BatchTest, NextOnTheFirstPageConvertsEveryListedFile) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    SelectItems(ID_CONVERTFILELIST, {0});
    ClickButton(ID_NEXT);
    EXPECT_EQ(app->filestoconvert, ListItems(ID_CONVERTFILELIST));
    EXPECT_EQ(app->currentpage, ID_CONVERTPAGE2);
}

// Cancel cancels: no batch, no file written, the first page stays; both on the very first
// conversion (no folder chosen yet) and after an earlier one.
TEST_F(BatchTest, CancellingTheOutputDirectoryCancelsTheBatch) {
    for (const std::string earlier : {"", "/earlier/choice"}) {
        SCOPED_TRACE("earlier output folder '" + earlier + "'");
        app->outputdir = earlier;
        outputquestions.clear();
        outputanswer.reset();
        SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
        for (long start : {ID_CONVERTALL, ID_NEXT}) {
            ClickButton(start);
            EXPECT_EQ(outputquestions.back(), earlier);
            EXPECT_EQ(app->outputdir, earlier);
            EXPECT_EQ(app->currentpage, ID_CONVERTPAGE1);
            EXPECT_TRUE(IsShown(ID_CONVERTPAGE1));
            EXPECT_TRUE(app->filestoconvert.empty());
            for (int step = 0; step < 5; ++step) app->TimerStep();
            EXPECT_TRUE(app->conversions.empty());
        }
        EXPECT_EQ(outputquestions.size(), 2u);
        EXPECT_TRUE(DirectoryOrder(Work() + "/out").empty());
        const std::vector<std::string> here = DirectoryOrder(Work());
        EXPECT_EQ(
            std::count_if(here.begin(), here.end(),
                          [](const std::string& name) { return HasExtensionNoCase(name, ".pvp"); }),
            0);
    }
}

TEST_F(BatchTest, TheOutputDirectoryDialogAsksForThePatternDirectory) {
    app->outputdirectoryquestion = nullptr;  // the real dialog
    app->outputdir = Work();
    SeenDialog dialog;
    wxTEST_DIALOG(app->ChooseOutputDirectory(), ExpectDirDialog(&dialog));
    EXPECT_EQ(dialog.count, 1);
    EXPECT_EQ(dialog.message, "Choose Pattern Output Directory");
    EXPECT_EQ(dialog.style, static_cast<long>(wxDD_DEFAULT_STYLE));
    EXPECT_EQ(dialog.name, "dirdialog");
    // The native dialog keeps its start folder from GetPath (empty until the user picks
    // one); TheOutputDirectoryDialogOpensAtTheFolderUsedLast asks the toolkit for it.
    EXPECT_EQ(dialog.parent, app->mainframe);
    EXPECT_EQ(app->outputdir, Work());  // cancelled: unchanged
}

// The output folder dialog opens at the folder chosen last (in this run or an earlier one),
// or at the home folder, never at the toolkit's list of recent files.
TEST_F(BatchTest, TheOutputDirectoryDialogOpensAtTheFolderUsedLast) {
    app->outputdirectoryquestion = nullptr;  // the real dialog
    const std::string home = MakeDir("home");
    const char* oldhome = std::getenv("HOME");
    const std::string kepthome = oldhome ? oldhome : "";
    setenv("HOME", home.c_str(), 1);
    const std::string remembered = MakeDir("remembered");
    const struct {
        const char* name;
        std::string outputdir;
        std::string remembered;
        std::string expected;
    } cases[] = {
        {"nothing known", "", "", home},
        {"an earlier run's folder", "", remembered, remembered},
        {"this run's folder", Work(), remembered, Work()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->outputdir = c.outputdir;
        if (!c.remembered.empty()) RememberFolder(FolderKind::kOutput, c.remembered);
        SeenDialog dialog;
        wxTEST_DIALOG(app->ChooseOutputDirectory(), ExpectDirDialog(&dialog));
        EXPECT_EQ(dialog.startfolder, c.expected);
    }
    setenv("HOME", kepthome.c_str(), 1);
}

// File and directory names that are not valid UTF-8 are listed, converted and saved under
// their own bytes.
TEST_F(BatchTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
    const std::string dir = MakeDir(
        "latin1-d\xe9"
        "cor");
    const std::string name = "caf\xe9.dxf";
    WriteFileBytes(dir + "/" + name, ReadFileBytes(drawings + "/square.dxf"));

    SelectDirectory(ID_CONVERTDIRCONTROL, dir);
    EXPECT_EQ(app->convertdir, dir);
    ASSERT_EQ(ListItems(ID_CONVERTFILELIST), std::vector<std::string>{name});
    ClickButton(ID_CONVERTALL);
    app->TimerStep();
    ASSERT_EQ(app->conversions.size(), 1u);
    EXPECT_EQ(app->conversions[0].patternname, "caf\xe9");
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), "Processing: '" + name +
                                            "'... Successful Conversion.\nAll files have been "
                                            "converted, please hit 'Next'\n");

    ClickButton(ID_NEXT);
    ASSERT_EQ(app->currentpage, ID_CONVERTPAGE3);
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "caf\xe9");
    const DxfLib record = app->conversions[0];
    ClickButton(ID_ACCEPT);
    const std::string written = *outputanswer + "/caf\xe9.pvp";
    ASSERT_TRUE(FileExists(written));
    const std::string reference = Work() + "/reference.pvp";
    ASSERT_TRUE(WritePatternFile(record, reference, "caf\xe9", nullptr, kWriterLogName).ok());
    EXPECT_EQ(ReadFileBytes(written), ReadFileBytes(reference));
}

TEST(TextConversion, BytesSurviveTheRoundTripThroughTheToolkit) {
    const std::string cases[] = {
        "",
        "plain",
        "Gr\xc3\xbc\xc3\x9f"
        "e",
        "caf\xe9",
        "\xff\xfe",
        "mixed \xc3\xa9 and \xe9",
        std::string("with\0nul", 8),
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(FromWx(ToWx(text)), text);
    }
    EXPECT_EQ(ToWx("Gr\xc3\xbc\xc3\x9f"
                   "e"),
              wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f"
                                 "e"));
}

// The real timer drives the batch while the event loop keeps running between files.
TEST_F(BatchTest, TheStepTimerRunsTheBatchToItsEnd) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    app->steptimer->Start(75, wxTIMER_CONTINUOUS);
    for (int waited = 0; waited < 10000 && !app->filestoconvert.empty(); waited += 50) Pump(50);
    app->steptimer->Stop();
    EXPECT_TRUE(app->filestoconvert.empty());
    EXPECT_EQ(app->totalconversions, 3);
    EXPECT_TRUE(IsEnabled(ID_NEXT));
}

// "Stop" ends a running batch after the drawing in hand: the drawings not reached are left
// alone, what was converted waits for confirmation as usual, and the last line says how far
// the batch came.
TEST_F(BatchTest, StopEndsTheBatchAndKeepsWhatWasConverted) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> files = ListItems(ID_CONVERTFILELIST);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_FALSE(IsEnabled(ID_STOPBATCH));  // nothing runs yet
    ClickButton(ID_CONVERTALL);
    ASSERT_EQ(app->currentpage, ID_CONVERTPAGE2);
    EXPECT_TRUE(IsEnabled(ID_STOPBATCH));
    EXPECT_EQ(LabelOf(ID_STOPBATCH), "Stop");

    // Two drawings converted, then the click.
    std::string status;
    int converted = 0, issues = 0, failed = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        app->TimerStep();
        const std::string& outcome = kBatchOutcomes.at(files[i]);
        status += "Processing: '" + files[i] + "'... " + outcome;
        converted += outcome == "Successful Conversion.\n";
        issues += outcome.find("possible issues") != std::string::npos;
        failed += outcome.find("failed") != std::string::npos;
    }
    const int kept = converted + issues;
    ClickButton(ID_STOPBATCH);

    EXPECT_TRUE(app->filestoconvert.empty());
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS),
              status + "Stopped after 2 of 4 files: " + std::to_string(converted) + " converted, " +
                  std::to_string(issues) + " with possible issues, " + std::to_string(failed) +
                  " failed, please hit 'Next'\n");
    EXPECT_EQ(LabelOf(ID_CONVERTCOUNT), "2 of 4 files done");
    EXPECT_EQ(StatusBarText(), "");
    EXPECT_FALSE(IsEnabled(ID_STOPBATCH));
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    EXPECT_EQ(static_cast<int>(app->conversions.size()), kept);
    EXPECT_EQ(app->totalconversions, kept);

    // The drawings not reached stay unconverted; the converted ones are saved as usual.
    app->TimerStep();
    EXPECT_EQ(static_cast<int>(app->conversions.size()), kept);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->currentpage, ID_CONVERTPAGE3);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 0/" + std::to_string(kept));
    ClickButton(ID_ACCEPTALL);
    EXPECT_EQ(static_cast<int>(DirectoryOrder(*outputanswer).size()), kept);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->currentpage, ID_CONVERTPAGE4);
    const std::string overview = TextOf(ID_CONVERTOVERVIEW);
    for (std::size_t i = 2; i < files.size(); ++i) {
        EXPECT_NE(
            overview.find("Not converted: " + files[i] + ": the batch was stopped before it\n"),
            std::string::npos)
            << overview;
    }
}

// A batch that runs to its end leaves nothing to stop.
TEST_F(BatchTest, StopIsOnlyEnabledWhileTheBatchRuns) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    while (!app->filestoconvert.empty()) {
        EXPECT_TRUE(IsEnabled(ID_STOPBATCH));
        app->TimerStep();
    }
    EXPECT_FALSE(IsEnabled(ID_STOPBATCH));
    const std::string status = TextOf(ID_CONVERTSTATUS);
    ClickButton(ID_STOPBATCH);  // a stray click changes nothing
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), status);
}
