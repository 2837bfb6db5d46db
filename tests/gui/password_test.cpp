// The password page: listing pattern files, and protecting all or the selected ones into
// another directory, with every dialog answered by the test.
#include <unistd.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "password/password_dialog.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

constexpr char kPassword[] = "s3cret-Passw0rd";

// Answers the password dialog like ExpectPassword, running something first while the
// dialog is open (as a timer tick would).
class PasswordWithTick : public wxExpectModalBase<wxPasswordEntryDialog, PasswordWithTick> {
public:
    PasswordWithTick(std::string text, std::function<void()> whileopen)
        : text_(std::move(text)), whileopen_(std::move(whileopen)) {}

protected:
    int OnInvoked(wxPasswordEntryDialog* dialog) const override {
        whileopen_();
        dialog->SetValue(ToWx(text_));
        if (auto* confirmed = dynamic_cast<ConfirmedPasswordDialog*>(dialog)) {
            confirmed->SetConfirmation(ToWx(text_));
        }
        return wxID_OK;
    }

private:
    std::string text_;
    std::function<void()> whileopen_;
};

}  // namespace

class PasswordTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        patterns = MakeDir("patterns");
        WriteSamplePattern(patterns + "/Rose.pvp", "Rose", 3);
        WriteSamplePattern(patterns + "/TULIP.PVP", "Tulip", 5);
        WriteFileBytes(patterns + "/notes.txt", "not a pattern\n");
        WriteFileBytes(patterns + "/.pvp", "named only by its extension\n");
        outputanswer = MakeDir("protected");
        ChooseMenu(*app, ID_MENUPASSWORD);
    }

    void ListPatterns() { SelectDirectory(ID_PASSWORDDIRCONTROL, patterns); }

    std::string patterns;
};

TEST_F(PasswordTest, SelectingADirectoryListsItsPatternFiles) {
    ListPatterns();
    EXPECT_EQ(app->passwordpage->passworddir, patterns);
    const std::vector<std::string> order = DirectoryOrder(patterns);
    const std::vector<std::string> listed = WithExtension(order, ".pvp");
    ASSERT_EQ(listed.size(), 2u);  // Rose.pvp and TULIP.PVP; not ".pvp" alone
    EXPECT_EQ(ListItems(ID_PASSWORDFILELIST), listed);

    std::string log = "VOVApp::OnPasswordDirControlSelChanged()\n";
    for (const std::string& name : order) log += "Processing: " + name + "\n";
    log += "OnPasswordDirControlSelChanged() has completed\n";
    std::fflush(app->logfile);
    EXPECT_EQ(ReadLog(), log);
}

// The conversion page lists DXF and SVG drawings; this page lists pattern files only.
TEST_F(PasswordTest, DrawingsBesideThePatternsAreNotListed) {
    WriteFileBytes(patterns + "/Rose.svg", "<svg/>\n");
    WriteFileBytes(patterns + "/Rose.dxf", "0\nEOF\n");
    ListPatterns();
    EXPECT_EQ(ListItems(ID_PASSWORDFILELIST), WithExtension(DirectoryOrder(patterns), ".pvp"));
    EXPECT_EQ(ListItems(ID_PASSWORDFILELIST).size(), 2u);
}

TEST_F(PasswordTest, SelectionsWhileTheConversionPageIsShownLeaveTheListAlone) {
    ListPatterns();
    app->mainnotebook->SetSelection(0);
    SelectDirectory(ID_PASSWORDDIRCONTROL, Work());
    EXPECT_EQ(app->passwordpage->passworddir, patterns);
    EXPECT_EQ(ListItems(ID_PASSWORDFILELIST).size(), 2u);
}

TEST_F(PasswordTest, ProtectSelectedWithNothingSelectedAsksForNoPassword) {
    ListPatterns();
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTSELECTED), ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(box.message,
              "There are no files selected to encode with a password, please revise your "
              "selection.");
    EXPECT_EQ(box.caption, "None Selected");
    EXPECT_EQ(box.parent, app->mainframe);
    EXPECT_TRUE(outputquestions.empty());
}

TEST_F(PasswordTest, CancellingThePasswordWritesNothing) {
    ListPatterns();
    SeenDialog dialog;
    const TraceShown trace;
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL),
                  ExpectPassword(kPassword, wxID_CANCEL, &dialog));
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "VOVApp::PasswordProtect() User canceled password protection\n"),
              std::string::npos);
    EXPECT_EQ(dialog.message, "Please enter a password for the pattern(s)");
    EXPECT_EQ(dialog.caption, FromWx(wxGetPasswordFromUserPromptStr));
    EXPECT_EQ(dialog.parent, app->mainframe);
    EXPECT_TRUE(outputquestions.empty());
    EXPECT_TRUE(DirectoryOrder(*outputanswer).empty());
}

TEST_F(PasswordTest, AnEmptyPasswordIsRefused) {
    ListPatterns();
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword("", wxID_OK),
                  ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(box.message, "The password you have entered is invalid...");
    EXPECT_EQ(box.caption, "Invalid Password");
    EXPECT_TRUE(outputquestions.empty());
    EXPECT_TRUE(DirectoryOrder(*outputanswer).empty());
}

// Without a chosen directory (the dialog confirmed with no folder) every copy would land in
// the filesystem's root.
TEST_F(PasswordTest, NoOutputDirectoryStopsBeforeWritingAnything) {
    ListPatterns();
    outputanswer = "";
    ASSERT_TRUE(app->outputdir.empty());
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                  ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(outputquestions.size(), 1u);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_NE(box.message.find("No output directory was chosen"), std::string::npos) << box.message;
    EXPECT_FALSE(FileExists("/Rose.pvp"));
    EXPECT_FALSE(FileExists("/TULIP.PVP"));
    std::fflush(app->logfile);
    EXPECT_EQ(ReadLog().find("SetPatternPassword"), std::string::npos);
}

TEST_F(PasswordTest, TheInputDirectoryUnderAnyNameIsRefusedAsOutput) {
    ListPatterns();
    const std::string link = Work() + "/link-to-patterns";
    ASSERT_EQ(symlink(patterns.c_str(), link.c_str()), 0);
    const FileState rose = StateOf(patterns + "/Rose.pvp");
    for (const std::string& spelling :
         {patterns, patterns + "/", patterns + "/.", Work() + "/./patterns",
          Work() + "/protected/../patterns", link}) {
        SCOPED_TRACE(spelling);
        outputanswer = spelling;
        SeenDialog box;
        wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                      ExpectMessage(wxID_OK, &box));
        EXPECT_EQ(box.message, "Output directory cannot be the same as input.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_TRUE(StateOf(patterns + "/Rose.pvp") == rose);
    }
    EXPECT_EQ(DirectoryOrder(patterns).size(), 4u);
}

// A file that is not a pattern file fails alone; the others are protected byte for byte
// and the final box names the failure.
TEST_F(PasswordTest, ProtectAllWritesExactCopiesAndNamesTheFileThatFailed) {
    WriteFileBytes(patterns + "/Broken.pvp", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    ListPatterns();
    const std::vector<std::string> listed = ListItems(ID_PASSWORDFILELIST);
    ASSERT_EQ(listed.size(), 3u);
    std::map<std::string, FileState> before;
    for (const std::string& name : listed) before[name] = StateOf(patterns + "/" + name);
    app->wizard->batch.conversions.resize(2);  // waiting for confirmation: discarded after a Yes

    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectMessage(wxID_YES),
                  ExpectPassword(kPassword, wxID_OK), ExpectMessage(wxID_OK, &box));

    const std::string out = *outputanswer;
    EXPECT_EQ(app->passwordpage->protection.password, kPassword);
    EXPECT_TRUE(app->wizard->batch.conversions.empty());
    EXPECT_TRUE(app->passwordpage->protection.filestoprotect.empty());
    EXPECT_EQ(ReadFileBytes(out + "/Rose.pvp"), ProtectedCopy(before["Rose.pvp"].bytes, kPassword));
    EXPECT_EQ(ReadFileBytes(out + "/TULIP.PVP"),
              ProtectedCopy(before["TULIP.PVP"].bytes, kPassword));
    EXPECT_FALSE(FileExists(out + "/Broken.pvp"));
    EXPECT_EQ(DirectoryOrder(out).size(), 2u);
    for (const std::string& name : listed) {
        EXPECT_TRUE(StateOf(patterns + "/" + name) == before[name]) << name << " changed";
    }

    EXPECT_EQ(box.caption, "Error");
    EXPECT_NE(box.message.find("2 of 3"), std::string::npos) << box.message;
    EXPECT_NE(box.message.find("Broken.pvp"), std::string::npos) << box.message;
    EXPECT_EQ(box.message.find("Rose.pvp"), std::string::npos) << box.message;

    EXPECT_EQ(TextOf(ID_CONVERTSTATUS), "Unable to read file: '" + patterns +
                                            "/Broken.pvp', it is a uncompatible version, "
                                            "please re-convert the file.\n");
    std::fflush(app->logfile);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("VOVApp::PasswordProtect() encountered error with: '" + patterns +
                       "/Broken.pvp'\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the log shows the password";
}

TEST_F(PasswordTest, ProtectSelectedProtectsOnlyTheSelectionAndReportsCompletion) {
    ListPatterns();
    const std::vector<std::string> listed = ListItems(ID_PASSWORDFILELIST);
    Find<wxListBox>(ID_PASSWORDFILELIST)->SetSelection(1);
    const std::string original = ReadFileBytes(patterns + "/" + listed[1]);
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTSELECTED), ExpectPassword("abc", wxID_OK),
                  ExpectMessage(wxID_OK, &box));
    // The text says what happened: one pattern, not "all".
    EXPECT_EQ(box.message, "1 pattern protected");
    EXPECT_EQ(box.caption, "Complete");
    EXPECT_EQ(DirectoryOrder(*outputanswer), std::vector<std::string>{listed[1]});
    const std::string copy = ReadFileBytes(*outputanswer + "/" + listed[1]);
    EXPECT_EQ(copy, ProtectedCopy(original, "abc"));
    EXPECT_EQ(copy.substr(copy.size() - 12, 4), std::string("\xD0\x98\x65\xCA", 4));
}

// The batch and the protection keep separate lists: a conversion step that runs while the
// password dialog waits converts the next drawing, never a pattern file name.
TEST_F(PasswordTest, ABatchStepDuringTheDialogsTakesNoPatternNames) {
    const std::string drawings = Work() + "/drawings";
    CopyFixture("batch", drawings);
    app->mainnotebook->SetSelection(0);
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    const std::vector<std::string> batch = app->wizard->batch.filestoconvert;
    ASSERT_EQ(batch.size(), 4u);

    app->mainnotebook->SetSelection(1);
    ListPatterns();
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL),
                  PasswordWithTick(kPassword, [this] { app->wizard->TimerStep(); }),
                  ExpectMessage(wxID_OK));
    EXPECT_EQ(app->wizard->batch.filestoconvert,
              std::vector<std::string>(batch.begin() + 1, batch.end()));
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS).rfind("Processing: '" + batch[0] + "'... ", 0), 0u);
    EXPECT_EQ(DirectoryOrder(*outputanswer).size(), 2u);
}

// Cancel in the output folder dialog writes nothing, not even into the folder used last, and
// says nothing either.
TEST_F(PasswordTest, CancellingTheOutputDirectoryWritesNothing) {
    ListPatterns();
    const std::string earlier = *outputanswer;
    WriteFileBytes(earlier + "/Rose.pvp", "protected earlier with another password");
    app->outputdir = earlier;
    outputanswer.reset();
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK));
    EXPECT_EQ(outputquestions.size(), 1u);
    EXPECT_EQ(DirectoryOrder(earlier), std::vector<std::string>{"Rose.pvp"});
    EXPECT_EQ(ReadFileBytes(earlier + "/Rose.pvp"), "protected earlier with another password");
    EXPECT_EQ(app->outputdir, earlier);
    std::fflush(app->logfile);
    EXPECT_EQ(ReadLog().find("SetPatternPassword"), std::string::npos);
}

// Copies protected earlier are replaced only after a Yes that names them; No writes nothing.
TEST_F(PasswordTest, ExistingCopiesAreReplacedOnlyAfterAsking) {
    ListPatterns();
    const std::vector<std::string> listed = ListItems(ID_PASSWORDFILELIST);
    ASSERT_EQ(listed.size(), 2u);
    const std::string out = *outputanswer;
    WriteFileBytes(out + "/Rose.pvp", "earlier copy");
    const std::string rose = ReadFileBytes(patterns + "/Rose.pvp");

    SeenDialog question;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                  ExpectMessage(wxID_NO, &question));
    EXPECT_EQ(question.caption, "Replace Files?");
    EXPECT_NE(question.message.find("Rose.pvp"), std::string::npos) << question.message;
    EXPECT_EQ(question.message.find("TULIP.PVP"), std::string::npos) << question.message;
    EXPECT_EQ(question.style & (wxYES_NO | wxOK), wxYES_NO);
    EXPECT_EQ(ReadFileBytes(out + "/Rose.pvp"), "earlier copy");
    EXPECT_EQ(DirectoryOrder(out), std::vector<std::string>{"Rose.pvp"});

    SeenDialog done;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                  ExpectMessage(wxID_YES), ExpectMessage(wxID_OK, &done));
    EXPECT_EQ(ReadFileBytes(out + "/Rose.pvp"), ProtectedCopy(rose, kPassword));
    EXPECT_EQ(DirectoryOrder(out).size(), 2u);
    EXPECT_EQ(done.message, "2 patterns protected");
}

// The password is typed twice; two different texts write nothing.
TEST_F(PasswordTest, APasswordThatDiffersFromItsConfirmationIsRefused) {
    ListPatterns();
    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL),
                  ExpectPassword(kPassword, std::string(kPassword) + "x", wxID_OK),
                  ExpectMessage(wxID_OK, &box));
    EXPECT_EQ(box.caption, "Invalid Password");
    EXPECT_NE(box.message.find("differ"), std::string::npos) << box.message;
    EXPECT_TRUE(outputquestions.empty());
    EXPECT_TRUE(DirectoryOrder(*outputanswer).empty());
}

// The page says what a protected copy protects, and at the window's minimum size the note
// is whole and clear of the lists and buttons above it.
TEST_F(PasswordTest, ThePageSaysWhatAProtectedCopyProtects) {
    auto* note = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(ID_PASSWORDNOTE));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(FromWx(note->GetLabel()),
              "The machine asks for the password before it stitches the pattern.\n"
              "The file is not encrypted, and the password check is short:\n"
              "it keeps casual use out, not a determined person.");

    app->mainframe->SetClientSize(app->mainframe->GetMinClientSize());
    app->mainframe->Layout();
    Pump(100);
    ASSERT_EQ(app->mainnotebook->GetSelection(), 1);
    EXPECT_TRUE(note->IsShownOnScreen());
    const auto where = [&](wxWindow* control) {
        return wxRect(app->mainframe->ScreenToClient(control->GetScreenPosition()),
                      control->GetSize());
    };
    const wxRect client(wxPoint(0, 0), app->mainframe->GetClientSize());
    const wxRect text = where(note);
    EXPECT_TRUE(client.Contains(text))
        << text.x << "," << text.y << " " << text.width << "x" << text.height;
    // Nothing of the text is cut: the control is as large as its lines need. The lines are
    // short enough never to decide the window's width: the conversion page needs more.
    EXPECT_GE(text.width, note->GetBestSize().x);
    EXPECT_GE(text.height, note->GetBestSize().y);
    const int conversionpage = app->mainnotebook->GetPage(0)->GetSizer()->GetMinSize().x;
    EXPECT_LT(note->GetBestSize().x + 2 * 11, conversionpage);
    for (long id : {ID_PASSWORDDIRCONTROL, ID_PASSWORDFILELIST, ID_PASSWORDPROTECTALL,
                    ID_PASSWORDPROTECTSELECTED}) {
        SCOPED_TRACE(id);
        wxWindow* control = wxWindow::FindWindowById(id);
        ASSERT_NE(control, nullptr);
        const wxRect other = where(control);
        EXPECT_TRUE(client.Contains(other))
            << other.x << "," << other.y << " " << other.width << "x" << other.height;
        EXPECT_FALSE(other.Intersects(text));
    }
}

// The keyboard walks the password dialog as it reads: first field, second field, OK,
// Cancel; Enter in the second field is OK. Typing the password, Tab, the password again and
// Enter protects.
TEST_F(GuiTest, ThePasswordDialogIsWalkedFieldByFieldAndEnterIsOk) {
    ConfirmedPasswordDialog dialog(app->mainframe, "Please enter a password for the pattern(s)",
                                   wxGetPasswordFromUserPromptStr, wxOK | wxCANCEL | wxCENTRE);
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child)) fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 2u);
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
    ASSERT_TRUE(ok && cancel);
    dialog.Show();
    Pump(100);
    // Navigate starts from the window wxWidgets takes for the focused one, which it learns of
    // only when the toolkit's focus event is handled: on a busy machine that can come after
    // the toolkit moved the focus. Each step waits until both agree.
    const auto focused = [](wxWindow& control) {
        return HoldsFocus(control) && wxWindow::FindFocus() == &control;
    };
    fields[0]->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return focused(*fields[0]); }));
    const std::vector<wxWindow*> order = {fields[1], ok, cancel};
    for (std::size_t step = 0; step < order.size(); ++step) {
        SCOPED_TRACE(step);
        fields[0]->Navigate(wxNavigationKeyEvent::IsForward);
        EXPECT_TRUE(PumpUntil([&] { return focused(*order[step]); }));
    }

    int pressed = 0;
    dialog.Bind(
        wxEVT_BUTTON, [&pressed](wxCommandEvent&) { pressed = wxID_OK; }, wxID_OK);
    dialog.Bind(
        wxEVT_BUTTON, [&pressed](wxCommandEvent&) { pressed = wxID_CANCEL; }, wxID_CANCEL);
    ASSERT_TRUE(fields[1]->HasFlag(wxTE_PROCESS_ENTER));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, fields[1]->GetId());
    enter.SetEventObject(fields[1]);
    fields[1]->HandleWindowEvent(enter);
    EXPECT_EQ(pressed, wxID_OK);
    dialog.Hide();
}
