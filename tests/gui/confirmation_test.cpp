// Confirmation and saving, and the wizard's page switches around them.
#include <wx/accel.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <functional>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "pattern/pattern_writer.h"
#include "support/log_names.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

constexpr long kPageButtons[] = {ID_SIMULATEPATH, ID_REVERSEORDER, ID_ACCEPT, ID_DECLINE,
                                 ID_ACCEPTALL};

Conversion Drawing(const std::string& name, double size = 10.0) {
    return Pending(name, {PathOf({{0, 0}, {size, 0}, {size, size}, {0, size}})},
                   "drawn by " + name);
}

// The bytes the core writer produces for record under name.
std::string CoreBytes(const Conversion& record, const std::string& name, const std::string& dir) {
    static int made = 0;
    const std::string path = dir + "/reference-" + std::to_string(++made) + ".pvp";
    EXPECT_TRUE(WritePattern(record, path, name, nullptr, kWriterLogName).ok());
    const std::string bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

void SetPatternNameField(const std::string& text) {
    Find<wxTextCtrl>(ID_PATTERNNAME)->SetValue(ToWx(text));
}

}  // namespace

class ConfirmationTest : public GuiTest {
protected:
    // Puts the records up for confirmation as a finished batch leaves them.
    void Confirm(std::vector<Conversion> records) {
        app->wizard->ShowPage(ID_CONVERTPAGE2);
        app->wizard->batch.conversions = std::move(records);
        app->wizard->batch.totalconversions =
            static_cast<int>(app->wizard->batch.conversions.size());
        ClickButton(ID_NEXT);
        ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    }
    std::string Overview() const { return TextOf(ID_CONVERTOVERVIEW); }
};

TEST_F(ConfirmationTest, TheConfirmationPageShowsTheFirstPendingDrawing) {
    Find<wxTextCtrl>(ID_CONVERTOVERVIEW)->SetValue("old overview");
    Confirm({Drawing("  Flower  "), Drawing("Rose")});
    EXPECT_TRUE(IsShown(ID_CONVERTPAGE3));
    EXPECT_FALSE(IsShown(ID_CONVERTPAGE2));
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 0/2");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Flower");
    EXPECT_FALSE(IsEnabled(ID_NEXT));
    for (long id : kPageButtons) EXPECT_TRUE(IsEnabled(id)) << id;
    EXPECT_EQ(StatusBarText(), "Press 'Accept' to save the pattern, press 'Decline' to discard.");
    EXPECT_EQ(Overview(), "");
}

TEST_F(ConfirmationTest, AcceptWritesExactlyWhatTheCoreWritesUnderTheEditedName) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    const Conversion first = Drawing("Flower");
    Confirm({first, Drawing("Rose")});

    SetPatternNameField("  Bloom  ");
    ClickButton(ID_ACCEPT);
    const std::string path = out + "/Bloom.pvp";
    EXPECT_EQ(ReadFileBytes(path), CoreBytes(first, "Bloom", Work()));
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Bloom'\nPattern saved as: '" + path + "'\n");
    ASSERT_EQ(app->wizard->batch.conversions.size(), 1u);
    EXPECT_EQ(app->wizard->batch.conversions[0].name, "Rose");
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/2");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Rose");
    std::fflush(app->logfile);
    EXPECT_NE(ReadLog().find("VOVApp::WriteFile() Wrote out 4 points\n"), std::string::npos)
        << ReadLog();
}

// The name field is normalised when it is filled and again when it is read back.
TEST_F(ConfirmationTest, PatternNamesAreTrimmedAndCutTo30Bytes) {
    const struct {
        const char* field;
        const char* saved;
    } cases[] = {
        {"  Flower  ", "Flower"},
        {"\t\r\nTabbed\v\f", "Tabbed"},
        {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz0123"},
        {"abcdefghijklmnopqrstuvwxyz012 456789", "abcdefghijklmnopqrstuvwxyz012"},
        {"   ", ""},
    };
    const std::string out = MakeDir("out");
    app->outputdir = out;
    std::vector<Conversion> records;
    for (const auto& c : cases) records.push_back(Drawing(c.field));
    Confirm(records);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Filled from the record's name...
        EXPECT_EQ(TextOf(ID_PATTERNNAME), c.saved);
        // ...and read back from whatever the user typed.
        SetPatternNameField(c.field);
        const Conversion record = app->wizard->batch.conversions.front();
        ClickButton(ID_ACCEPT);
        EXPECT_EQ(ReadFileBytes(out + "/" + c.saved + ".pvp"), CoreBytes(record, c.saved, Work()));
    }
}

TEST_F(ConfirmationTest, ABlankOutputDirectoryWritesIntoTheWorkingDirectory) {
    ASSERT_TRUE(app->outputdir.empty());
    const Conversion drawing = Drawing("Flower");
    Confirm({drawing});
    ClickButton(ID_ACCEPT);
    EXPECT_EQ(ReadFileBytes(Work() + "/Flower.pvp"), CoreBytes(drawing, "Flower", Work()));
    EXPECT_EQ(Overview(),
              "Completed Conversion for: 'Flower'\n"
              "Output directory is blank, writing to current working directory.\n"
              "Pattern saved as: 'Flower.pvp'\n");
}

// A folder gone since it was chosen: Accept says so with the system's reason and the
// drawing stays on the page, not counted as done.
TEST_F(ConfirmationTest, AFailedWriteIsReportedAndTheDrawingStays) {
    app->outputdir = Work() + "/does-not-exist";
    Confirm({Drawing("Flower"), Drawing("Rose")});
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_NO, &box));
    const std::string path = Work() + "/does-not-exist/Flower.pvp";
    EXPECT_NE(box.message.find("'" + path + "':\nNo such file or directory\n"), std::string::npos)
        << box.message;
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Flower'\nError writing pattern file to: '" +
                              path + "': No such file or directory\n");
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 0/2");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Flower");
    EXPECT_EQ(app->wizard->batch.conversions.size(), 2u);
}

TEST_F(ConfirmationTest, DeclineDropsTheDrawingWithoutWriting) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    Confirm(
        {Drawing("Flower"), Drawing("Rose"), Drawing("Tulip"), Drawing("Lily"), Drawing("Iris")});
    ClickButton(ID_DECLINE);
    ClickButton(ID_DECLINE);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 2/5");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Tulip");
    EXPECT_TRUE(DirectoryOrder(out).empty());
    EXPECT_EQ(Overview(), "");
}

TEST_F(ConfirmationTest, AfterTheLastDrawingOnlyNextIsLeft) {
    app->outputdir = MakeDir("out");
    Confirm({Drawing("Flower")});
    ClickButton(ID_ACCEPT);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/1");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Flower");
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    for (long id : kPageButtons) EXPECT_FALSE(IsEnabled(id)) << id;
    // Nothing is left to accept or decline, and the status bar no longer says so.
    EXPECT_EQ(StatusBarText(), "");

    // Declining with nothing left changes nothing, not even the progress label.
    app->wizard->batch.totalconversions = 7;
    ClickButton(ID_DECLINE);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/1");

    ClickButton(ID_NEXT);
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE4);
    EXPECT_TRUE(IsShown(ID_CONVERTPAGE4));
    EXPECT_FALSE(IsEnabled(ID_NEXT));
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Flower'\nPattern saved as: '" +
                              app->outputdir + "/Flower.pvp'\n");
    ClickButton(ID_NEXT);  // the overview page is the end
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE4);
}

TEST_F(ConfirmationTest, NextWhileDrawingsRemainAcceptsTheFirst) {
    app->outputdir = MakeDir("out");
    Confirm({Drawing("Flower"), Drawing("Rose")});
    Find<wxWindow>(ID_NEXT)->Enable();  // disabled on this page, but still routed
    ClickButton(ID_NEXT);
    EXPECT_TRUE(FileExists(app->outputdir + "/Flower.pvp"));
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    EXPECT_EQ(app->wizard->batch.conversions.size(), 1u);
}

// A pattern that cannot be saved is not passed off as done: Accept says why at once and
// keeps it pending (Accept All stops there); No leaves it on the page to be renamed or
// retried, and a new name saves it.
TEST_F(ConfirmationTest, APatternThatCannotBeSavedIsReportedAtAcceptAndKeptPending) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    const Conversion flower = Drawing("Flower"), rose = Drawing("Rose", 5.0),
                     tulip = Drawing("Tulip", 3.0);
    MakeDir("out/Rose.pvp");  // a folder where the pattern would go: the write fails
    Confirm({flower, rose, tulip});
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_ACCEPTALL), ExpectMessage(wxID_NO, &box));
    EXPECT_EQ(box.caption, "Error Saving Pattern");
    EXPECT_EQ(box.message, "The pattern 'Rose' could not be saved as '" + out +
                               "/Rose.pvp':\nIs a directory\n\nThe pattern is kept, not saved. "
                               "Do you want to choose another output folder?");
    EXPECT_EQ(box.style & (wxYES_NO | wxOK), wxYES_NO);
    EXPECT_EQ(ReadFileBytes(out + "/Flower.pvp"), CoreBytes(flower, "Flower", Work()));
    ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);
    EXPECT_EQ(app->wizard->batch.conversions.front().name, "Rose");
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/3");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Rose");
    EXPECT_FALSE(IsEnabled(ID_NEXT));
    EXPECT_TRUE(IsEnabled(ID_ACCEPT));
    EXPECT_FALSE(FileExists(out + "/Tulip.pvp"));
    EXPECT_EQ(DirectoryOrder(out).size(), 2u);  // Flower.pvp and the folder, nothing else

    // Renamed, it is saved; the overview tells the whole story.
    SetPatternNameField("Rose 2");
    ClickButton(ID_ACCEPTALL);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 3/3");
    EXPECT_EQ(ReadFileBytes(out + "/Rose 2.pvp"), CoreBytes(rose, "Rose 2", Work()));
    EXPECT_EQ(ReadFileBytes(out + "/Tulip.pvp"), CoreBytes(tulip, "Tulip", Work()));
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Flower'\nPattern saved as: '" + out +
                              "/Flower.pvp'\n"
                              "Completed Conversion for: 'Rose'\nError writing pattern file to: '" +
                              out +
                              "/Rose.pvp': Is a directory\n"
                              "Completed Conversion for: 'Rose 2'\nPattern saved as: '" +
                              out +
                              "/Rose 2.pvp'\n"
                              "Completed Conversion for: 'Tulip'\nPattern saved as: '" +
                              out + "/Tulip.pvp'\n");
    EXPECT_TRUE(IsEnabled(ID_NEXT));
}

// Yes at the failed save asks for another output folder and saves the pattern there; a
// folder that cannot be written is refused when it is chosen.
TEST_F(ConfirmationTest, AFailedSaveCanGoToAnotherFolder) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    const Conversion flower = Drawing("Flower");
    MakeDir("out/Flower.pvp");
    WriteFileBytes(Work() + "/blocker", "a file, not a folder\n");
    const std::string other = MakeDir("other");
    Confirm({flower, Drawing("Rose")});
    outputanswers = {Work() + "/blocker", other};
    SeenDialog refused;
    wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES),
                  ExpectMessage(wxID_OK, &refused));
    EXPECT_EQ(refused.caption, "Output Folder");
    EXPECT_EQ(refused.message, "Patterns cannot be written into '" + Work() +
                                   "/blocker': Not a directory.\nPlease choose another folder.");
    EXPECT_EQ(outputquestions, (std::vector<std::string>{out, Work() + "/blocker"}));
    EXPECT_EQ(app->outputdir, other);
    EXPECT_EQ(ReadFileBytes(other + "/Flower.pvp"), CoreBytes(flower, "Flower", Work()));
    ASSERT_EQ(app->wizard->batch.conversions.size(), 1u);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/2");
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Flower'\nError writing pattern file to: '" +
                              out +
                              "/Flower.pvp': Is a directory\n"
                              "Completed Conversion for: 'Flower'\nPattern saved as: '" +
                              other + "/Flower.pvp'\n");

    // Cancelling the folder question keeps the pattern pending as well.
    app->outputdir = out;
    SetPatternNameField("Flower");
    wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES));
    EXPECT_EQ(app->outputdir, out);
    EXPECT_EQ(app->wizard->batch.conversions.size(), 1u);
}

TEST_F(ConfirmationTest, FileConvertRestartsTheWizardAndKeepsTheFileList) {
    const std::string drawings = Work() + "/drawings";
    CopyFixture("batch", drawings);
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const std::vector<std::string> listed = ListItems(ID_CONVERTFILELIST);
    outputanswer = MakeDir("out");
    ClickButton(ID_CONVERTALL);
    app->wizard->TimerStep();
    ASSERT_EQ(app->wizard->batch.filestoconvert.size(), listed.size() - 1);

    // A pattern converted so far is only dropped after a Yes.
    if (app->wizard->batch.conversions.empty()) {
        ChooseMenu(*app, ID_MENUCONVERT);
    } else {
        wxTEST_DIALOG(ChooseMenu(*app, ID_MENUCONVERT), ExpectMessage(wxID_YES));
    }
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    EXPECT_TRUE(app->wizard->batch.filestoconvert.empty());
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST), listed);
    EXPECT_EQ(app->wizard->convertdir, drawings);
    EXPECT_EQ(app->outputdir, *outputanswer);
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    EXPECT_EQ(StatusBarText(), "");
    EXPECT_EQ(app->mainnotebook->GetSelection(), 0);
}

TEST_F(ConfirmationTest, FilePasswordDiscardsPendingDrawingsAndKeepsThePage) {
    Confirm({Drawing("Flower"), Drawing("Rose")});
    app->wizard->simulating = true;
    wxTEST_DIALOG(ChooseMenu(*app, ID_MENUPASSWORD), ExpectMessage(wxID_YES));
    EXPECT_EQ(app->mainnotebook->GetSelection(), 1);
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_FALSE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 0);
}

TEST_F(ConfirmationTest, ShowingThePageAlreadyShownResetsNothing) {
    Confirm({Drawing("Flower")});
    app->wizard->simulating = true;
    app->wizard->simposition = 3;
    Find<wxStatusBar>(ID_STATUSBAR)->SetStatusText("kept");
    app->wizard->ShowPage(ID_CONVERTPAGE3);
    EXPECT_TRUE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 3);
    EXPECT_EQ(StatusBarText(), "kept");
}

TEST_F(ConfirmationTest, AnUnknownPageLeavesNoPageShown) {
    const TraceShown trace;
    testing::internal::CaptureStdout();
    app->wizard->ShowPage(4242);
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to find page to show\n"),
              std::string::npos);
    EXPECT_EQ(app->wizard->currentpage, -1);
    for (long id : {ID_CONVERTPAGE1, ID_CONVERTPAGE2, ID_CONVERTPAGE3, ID_CONVERTPAGE4}) {
        EXPECT_FALSE(IsShown(id)) << id;
    }
    app->wizard->ShowPage(ID_CONVERTPAGE1);  // any valid page recovers
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    EXPECT_TRUE(IsShown(ID_CONVERTPAGE1));
}

TEST_F(ConfirmationTest, NextOnTheStatusPageWaitsForTheBatch) {
    app->wizard->ShowPage(ID_CONVERTPAGE2);
    app->wizard->batch.filestoconvert = {"still-to-do.dxf"};
    Find<wxWindow>(ID_NEXT)->Enable();
    ClickButton(ID_NEXT);
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE2);
}

// A second pattern under a name already written replaces nothing without a Yes naming the
// file; No keeps the pattern on the page to be renamed.
TEST_F(ConfirmationTest, ReplacingAnExistingFileIsAskedAndNoKeepsThePattern) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    const Conversion first = Drawing("Flower"), second = Drawing("Other", 3.0),
                     third = Drawing("Third", 4.0);
    Confirm({first, second, third});
    ClickButton(ID_ACCEPT);
    const std::string saved = ReadFileBytes(out + "/Flower.pvp");
    ASSERT_EQ(saved, CoreBytes(first, "Flower", Work()));

    SetPatternNameField("Flower");
    SeenDialog question;
    wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_NO, &question));
    EXPECT_EQ(question.caption, "Replace File?");
    EXPECT_NE(question.message.find("'" + out + "/Flower.pvp'"), std::string::npos)
        << question.message;
    EXPECT_EQ(question.style & (wxYES_NO | wxOK), wxYES_NO);
    EXPECT_EQ(ReadFileBytes(out + "/Flower.pvp"), saved);
    ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);
    EXPECT_EQ(app->wizard->batch.conversions.front().name, "Other");
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/3");
    EXPECT_EQ(TextOf(ID_PATTERNNAME), "Flower");  // still there to be changed

    // Accept All stops at the same question.
    wxTEST_DIALOG(ClickButton(ID_ACCEPTALL), ExpectMessage(wxID_NO));
    EXPECT_EQ(app->wizard->batch.conversions.size(), 2u);

    // Renamed, it is saved; a Yes replaces.
    SetPatternNameField("Flower 2");
    ClickButton(ID_ACCEPT);
    EXPECT_EQ(ReadFileBytes(out + "/Flower 2.pvp"), CoreBytes(second, "Flower 2", Work()));
    SetPatternNameField("Flower");
    wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES));
    EXPECT_EQ(ReadFileBytes(out + "/Flower.pvp"), CoreBytes(third, "Flower", Work()));
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    // The first entry says its file was replaced: only the last one is on disk.
    EXPECT_EQ(Overview(), "Completed Conversion for: 'Flower'\nPattern saved as: '" + out +
                              "/Flower.pvp' (replaced later in this run)\nCompleted Conversion "
                              "for: 'Flower 2'\nPattern "
                              "saved as: '" +
                              out +
                              "/Flower 2.pvp'\nCompleted Conversion for: 'Flower'\nPattern "
                              "saved as: '" +
                              out + "/Flower.pvp'\n");
}

// A name with a '/' is refused at Accept, with the pattern kept on the page; nothing is
// written anywhere, not even into a folder of that name.
TEST_F(ConfirmationTest, ANameTheFileSystemCannotTakeIsRefusedAtAccept) {
    const std::string out = MakeDir("out");
    MakeDir("out/sub");
    app->outputdir = out;
    Confirm({Drawing("Flower"), Drawing("Rose")});
    for (const char* name : {"sub/Flower", "a/b", "/", "Flower/"}) {
        SCOPED_TRACE(name);
        SetPatternNameField(name);
        EXPECT_EQ(LabelOf(ID_NAMEHINT), "A name cannot contain '/'.");
        SeenDialog box;
        wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_OK, &box));
        EXPECT_EQ(box.caption, "Invalid Name");
        EXPECT_NE(box.message.find("'/'"), std::string::npos) << box.message;
        ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);
        EXPECT_EQ(app->wizard->batch.conversions.front().name, "Flower");
        EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 0/2");
        EXPECT_EQ(Overview(), "");
    }
    EXPECT_TRUE(DirectoryOrder(out + "/sub").empty());
    EXPECT_EQ(DirectoryOrder(out), std::vector<std::string>{"sub"});
    SetPatternNameField("Flower");
    EXPECT_EQ(LabelOf(ID_NAMEHINT), "");
    ClickButton(ID_ACCEPT);
    EXPECT_TRUE(FileExists(out + "/Flower.pvp"));
}

// The hint under the name field says when a name will be cut, and to what.
TEST_F(ConfirmationTest, TheNameHintSaysWhenANameWillBeCutTo30Bytes) {
    app->outputdir = MakeDir("out");
    Confirm({Drawing("Flower")});
    const struct {
        std::string typed;
        std::string hint;
    } cases[] = {
        {"Flower", ""},
        {std::string(30, 'a'), ""},
        {"  " + std::string(30, 'a') + "  ", ""},
        {std::string(31, 'a'), "The name will be cut to 30 bytes:\n'" + std::string(30, 'a') + "'"},
        {std::string(29, 'a') + " bcd",
         "The name will be cut to 30 bytes:\n'" + std::string(29, 'a') + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetPatternNameField(c.typed);
        EXPECT_EQ(LabelOf(ID_NAMEHINT), c.hint);
    }
}

// Enter in the name field accepts; Alt+A and Alt+D reach Accept and Decline from anywhere in
// the window.
TEST_F(ConfirmationTest, KeysAcceptAndDecline) {
    const std::string out = MakeDir("out");
    app->outputdir = out;
    Confirm({Drawing("Flower"), Drawing("Rose"), Drawing("Tulip")});
    auto* name = Find<wxTextCtrl>(ID_PATTERNNAME);
    ASSERT_TRUE(name->HasFlag(wxTE_PROCESS_ENTER));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_PATTERNNAME);
    enter.SetEventObject(name);
    name->HandleWindowEvent(enter);
    EXPECT_TRUE(FileExists(out + "/Flower.pvp"));
    ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);

    bool acceptkey = false, declinekey = false;
    for (const wxAcceleratorEntry& key : MainFrame::KeyboardShortcuts()) {
        if (key.GetFlags() == wxACCEL_ALT && key.GetKeyCode() == 'A') {
            acceptkey = key.GetCommand() == ID_ACCEPT;
        }
        if (key.GetFlags() == wxACCEL_ALT && key.GetKeyCode() == 'D') {
            declinekey = key.GetCommand() == ID_DECLINE;
        }
    }
    EXPECT_TRUE(acceptkey);
    EXPECT_TRUE(declinekey);
    const auto press = [this](int id) {
        wxCommandEvent key(wxEVT_MENU, id);
        key.SetEventObject(app->mainframe);
        app->mainframe->HandleWindowEvent(key);
    };
    press(ID_DECLINE);
    EXPECT_EQ(app->wizard->batch.conversions.size(), 1u);
    EXPECT_FALSE(FileExists(out + "/Rose.pvp"));
    press(ID_ACCEPT);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_TRUE(FileExists(out + "/Tulip.pvp"));
}

// The name field holds the focus whenever a pattern is shown, so that Enter, Alt+A and Alt+D
// reach it however the page was reached: a mouse click on Next or on a button of the page
// leaves the focus on that button, and Next and the page's buttons are then disabled or
// shown no more.
TEST_F(ConfirmationTest, TheNameFieldHoldsTheFocusWhilePatternsAreShown) {
    app->outputdir = MakeDir("out");
    auto* name = Find<wxTextCtrl>(ID_PATTERNNAME);
    const auto click = [](long id) {
        Find<wxWindow>(id)->SetFocus();
        Pump(50);
        ClickButton(id);
        Pump(50);
    };
    app->wizard->ShowPage(ID_CONVERTPAGE2);
    app->wizard->batch.conversions = {Drawing("Flower"), Drawing("Rose"), Drawing("Tulip"),
                                      Drawing("Iris")};
    app->wizard->batch.totalconversions = 4;
    click(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    EXPECT_TRUE(HoldsFocus(*name)) << "after Next";
    for (long id : {ID_ACCEPT, ID_DECLINE}) {
        SCOPED_TRACE(id);
        click(id);
        EXPECT_TRUE(HoldsFocus(*name));
    }
    // The key of the menu command: the pattern after it gets the focus as well.
    Find<wxWindow>(ID_REVERSEORDER)->SetFocus();
    Pump(50);
    wxCommandEvent key(wxEVT_MENU, ID_DECLINE);
    key.SetEventObject(app->mainframe);
    app->mainframe->HandleWindowEvent(key);
    EXPECT_TRUE(PumpUntil([&] { return HoldsFocus(*name); })) << "after Alt+D";
    // With every pattern done, Enter goes to Next, the one button left.
    ASSERT_EQ(app->wizard->batch.conversions.size(), 1u);
    click(ID_DECLINE);
    EXPECT_TRUE(HoldsFocus(*Find<wxWindow>(ID_NEXT)));
}

// Patterns not yet accepted or declined are not dropped without a word: the File menu (and
// its keys) and the protect buttons ask first; No keeps the page, the patterns and the
// progress as they were. Switching the notebook's tabs drops nothing.
TEST_F(ConfirmationTest, LeavingPendingPatternsAsksFirst) {
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"File > Convert (Ctrl+N)", [this] { ChooseMenu(*app, ID_MENUCONVERT); }},
        {"File > Password Protect", [this] { ChooseMenu(*app, ID_MENUPASSWORD); }},
        {"Password Protect All", [] { ClickButton(ID_PASSWORDPROTECTALL); }},
        {"Password Protect Selected", [] { ClickButton(ID_PASSWORDPROTECTSELECTED); }},
    };
    app->outputdir = MakeDir("out");
    Confirm({Drawing("Flower"), Drawing("Rose"), Drawing("Tulip")});
    ClickButton(ID_ACCEPT);
    const std::string overview = Overview();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SeenDialog question;
        wxTEST_DIALOG(way.leave(), ExpectMessage(wxID_NO, &question));
        EXPECT_EQ(question.message, "Discard 2 patterns not yet saved?");
        EXPECT_EQ(question.caption, "Discard Patterns?");
        EXPECT_EQ(question.style & (wxYES_NO | wxOK | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
        EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
        EXPECT_TRUE(IsShown(ID_CONVERTPAGE3));
        EXPECT_EQ(app->mainnotebook->GetSelection(), 0);
        ASSERT_EQ(app->wizard->batch.conversions.size(), 2u);
        EXPECT_EQ(TextOf(ID_PATTERNNAME), "Rose");
        EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/3");
        EXPECT_EQ(Overview(), overview);
    }

    app->mainnotebook->SetSelection(1);
    app->mainnotebook->SetSelection(0);
    EXPECT_EQ(app->wizard->batch.conversions.size(), 2u);
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);

    // One left reads in the singular; Yes lets it go.
    ClickButton(ID_DECLINE);
    SeenDialog question;
    wxTEST_DIALOG(ChooseMenu(*app, ID_MENUCONVERT), ExpectMessage(wxID_YES, &question));
    EXPECT_EQ(question.message, "Discard 1 pattern not yet saved?");
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    // With nothing pending nobody is asked.
    ChooseMenu(*app, ID_MENUPASSWORD);
    EXPECT_EQ(app->mainnotebook->GetSelection(), 1);
}
