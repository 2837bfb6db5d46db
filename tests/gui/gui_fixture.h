// Shared machinery of the GUI tests: one application object per test, started in a scratch
// working directory; helpers that act like the user (clicks, menu commands, tree
// selections); expectations that answer the program's modal dialogs and record them.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Failures of dialog expectations become test failures, and a dialog that was not expected
// is dismissed with Cancel instead of waiting for a user.
class TestDialogHook;
#define wxTEST_DIALOG_HOOK_CLASS TestDialogHook
#include <wx/testing.h>

#include "app/vov_app.h"
#include "support/temp_dir.h"
#include "ui/terminal_trace.h"

std::string DescribeDialog(wxDialog* dialog);

class TestDialogHook : public wxTestingModalHook {
public:
    TestDialogHook(const char* file, int line, const char* function)
        : wxTestingModalHook(file, line, function) {}

protected:
    int Enter(wxDialog* dialog) override;
    void ReportFailure(const wxString& message) override;
};

// What a dialog looked like when the program showed it.
struct SeenDialog {
    int count = 0;
    std::string message;
    std::string caption;
    long style = 0;
    std::string path;
    // The folder a directory dialog opened at (empty when it opened at no folder, such as
    // the list of recent files).
    std::string startfolder;
    std::string name;
    wxWindow* parent = nullptr;
};

// Answers a message box with answer (wxID_YES, wxID_NO, wxID_OK) and records it.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(int answer, SeenDialog* seen = nullptr) : answer_(answer), seen_(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    int answer_;
    SeenDialog* seen_;
};

// Types text into the password dialog (and again into its confirmation field, or confirm
// when given) and closes it with answer (wxID_OK or wxID_CANCEL).
class ExpectPassword : public wxExpectModalBase<wxPasswordEntryDialog, ExpectPassword> {
public:
    ExpectPassword(std::string text, int answer, SeenDialog* seen = nullptr)
        : text_(std::move(text)), confirm_(text_), answer_(answer), seen_(seen) {}
    ExpectPassword(std::string text, std::string confirm, int answer, SeenDialog* seen = nullptr)
        : text_(std::move(text)), confirm_(std::move(confirm)), answer_(answer), seen_(seen) {}

protected:
    int OnInvoked(wxPasswordEntryDialog* dialog) const override;

private:
    std::string text_;
    std::string confirm_;
    int answer_;
    SeenDialog* seen_;
};

// Records the real directory dialog and cancels it (the native dialog cannot be given a
// path from here).
class ExpectDirDialog : public wxExpectModalBase<wxDirDialog, ExpectDirDialog> {
public:
    explicit ExpectDirDialog(SeenDialog* seen) : seen_(seen) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override;

private:
    SeenDialog* seen_;
};

// Shows the program's trace on standard output while it lives; the program shows none unless
// asked.
class TraceShown {
public:
    TraceShown() { ShowTraceOnTerminal(true); }
    ~TraceShown() { ShowTraceOnTerminal(false); }
    TraceShown(const TraceShown&) = delete;
    TraceShown& operator=(const TraceShown&) = delete;
};

// Deletes the current application object and creates a fresh VOVApp (not yet started).
VOVApp* CreateApplication();
// Stops the timer, destroys the windows, closes the log and deletes the application.
void DestroyApplication(VOVApp* app);

// Runs the toolkit's event processing for about ms milliseconds (timer ticks included).
void Pump(int ms);
// Runs the toolkit's event processing until done() holds or about mostms milliseconds have
// passed; tells whether done() held. For what the toolkit does in its own time (focus moves
// go through the display server), which takes longer on a busy machine.
bool PumpUntil(const std::function<bool()>& done, int mostms = 2000);

// Acting like the user.
void ClickButton(long id);
void ChooseMenu(VOVApp& app, int id);
void SelectDirectory(long treeid, const std::string& path);

// Reading controls.
std::vector<std::string> ListItems(long id);
std::string TextOf(long id);
std::string LabelOf(long id);
bool IsEnabled(long id);
bool IsShown(long id);
std::string StatusBarText();
// Whether control is the focus widget of its window: where the window sends the keys typed
// (asked of the toolkit itself, which knows it whether or not the window is active).
bool HoldsFocus(wxWindow& control);

std::string ReadLog();

// Saves a picture of the window as <build>/screenshots/<name>.png.
void SaveScreenshot(wxWindow& window, const std::string& name);

// A scratch directory that is the working directory while the test runs; the test creates
// and starts the application itself.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Work() const { return workdir_->path(); }
    // The user's configuration and state folders of this test (XDG_CONFIG_HOME and
    // XDG_STATE_HOME point below it).
    const std::string& UserDirs() const { return userdirs_->path(); }
    // The test's home folder (HOME points there), empty at the start.
    std::string Home() const { return userdirs_->path() + "/home"; }
    // A new directory below the scratch directory.
    std::string MakeDir(const std::string& name) const;

    VOVApp* app = nullptr;

private:
    std::unique_ptr<TempDir> workdir_;
    std::unique_ptr<TempDir> userdirs_;
    std::optional<std::string> oldhome_;
    std::string oldcwd_;
};

// A started application. The output directory question is answered with the first of
// outputanswers, each used once, then with outputanswer (nothing chosen when empty); each
// question is recorded. A test that keeps being asked fails instead of looping.
class GuiTest : public ScratchTest {
protected:
    void SetUp() override;

    std::optional<std::string> outputanswer;
    std::deque<std::optional<std::string>> outputanswers;
    std::vector<std::string> outputquestions;
};

// A started application with the batch fixture's drawings in drawings/ and out/ as the
// answer to the output folder question.
class DrawingsTest : public GuiTest {
protected:
    void SetUp() override;

    std::string drawings;
};
