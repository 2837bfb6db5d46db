/*
 * Shared machinery for the GUI tests: dialog hooks and expectations that answer modal dialogs and
 * record what they showed, creation and teardown of the application object, event pumping, helpers
 * that act on and read controls by id, and screenshots read from the X display. ScratchTest::SetUp
 * makes the scratch and user folders, enters the scratch folder and points HOME and the XDG
 * folders at the test's own. GuiTest then creates and starts the application. TearDown destroys
 * the application first and only then restores HOME and the working folder.
 */
#include "gui/gui_fixture.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>

#include "gui/gui_data.h"
#include "password/password_dialog.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

// After the toolkit's headers: Xlib defines names (Status, None, ...) they also use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef PVCONV_SCREENSHOT_DIR
// SaveScreenshot uses this only when the PVCONV_SCREENSHOT_DIR environment variable is unset or
// empty.
#define PVCONV_SCREENSHOT_DIR "screenshots"
#endif

// Message boxes are told apart by their text, other dialogs by their title.
std::string DescribeDialog(wxDialog* dialog) {
    if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
        return "message box \"" + FromWx(message->GetMessage()) + "\"";
    }
    return "dialog \"" + FromWx(dialog->GetTitle()) + "\"";
}

// The base hook answers with a matching expectation. wxID_NONE, which would let the dialog open
// and wait for a user, becomes Cancel.
int TestDialogHook::Enter(wxDialog* dialog) {
    const int answer = wxTestingModalHook::Enter(dialog);
    return answer == wxID_NONE ? wxID_CANCEL : answer;
}

void TestDialogHook::ReportFailure(const wxString& message) {
    ADD_FAILURE() << message.utf8_str().data();
}

namespace {

// A null seen means the caller does not want a record. Each call overwrites the fields, so after
// several dialogs they hold the last one and count tells how many there were.
void Record(SeenDialog* seen, wxDialog* dialog, const wxString& message, const wxString& caption,
            long style) {
    if (!seen) return;
    ++seen->count;
    seen->message = FromWx(message);
    seen->caption = FromWx(caption);
    seen->style = style;
    seen->name = FromWx(dialog->GetName());
    seen->parent = dialog->GetParent();
}

// The prompt of a text entry dialog is the text of its first static label.
wxString PromptOf(wxDialog* dialog) {
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) return label->GetLabel();
    }
    return wxString();
}

}  // namespace

// The message box is never shown: its text and style are recorded and answer_ is returned as if it
// had been clicked.
int ExpectMessage::OnInvoked(wxMessageDialog* dialog) const {
    Record(seen_, dialog, dialog->GetMessage(), dialog->GetCaption(),
           dialog->GetMessageDialogStyle());
    return answer_;
}

// Only a ConfirmedPasswordDialog has a confirmation field to fill; a plain password dialog gets
// text_ alone.
int ExpectPassword::OnInvoked(wxPasswordEntryDialog* dialog) const {
    Record(seen_, dialog, PromptOf(dialog), dialog->GetTitle(), dialog->GetWindowStyle());
    dialog->SetValue(ToWx(text_));
    if (auto* confirmed = dynamic_cast<ConfirmedPasswordDialog*>(dialog)) {
        confirmed->SetConfirmation(ToWx(confirm_));
    }
    return answer_;
}

// Whatever the test wants, the dialog is always cancelled. When the GTK calls cannot be found,
// startfolder is left as it was.
int ExpectDirDialog::OnInvoked(wxDirDialog* dialog) const {
    Record(seen_, dialog, dialog->GetMessage(), dialog->GetTitle(), dialog->GetWindowStyle());
    if (seen_) {
        seen_->path = FromWx(dialog->GetPath());
        // The native dialog tells its folder only through the toolkit's own call.
        using FolderOf = char* (*)(void*);
        using Release = void (*)(void*);
        // Static, so the symbols are looked up once per process.
        static const auto folderof =
            reinterpret_cast<FolderOf>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
        static const auto release = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "g_free"));
        if (folderof && release) {
            // Pump lets the shown chooser settle before its folder is read; the string the chooser
            // returns is freed with g_free.
            dialog->Show();  // the chooser settles on its folder once it is shown
            Pump(100);
            char* folder = folderof(dialog->GetHandle());
            seen_->startfolder = folder ? folder : "";
            release(folder);
            dialog->Hide();
        }
    }
    return wxID_CANCEL;
}

// The object deleted is the one the toolkit holds now: the HostApp at the first test, or the plain
// wxApp that DestroyApplication leaves behind.
VOVApp* CreateApplication() {
    delete wxApp::GetInstance();
    return new VOVApp;  // the new object becomes the toolkit's application
}

// A null app does nothing, so a ScratchTest that never created one can still call this from
// TearDown. The timer is stopped first so that no step runs while the windows go.
void DestroyApplication(VOVApp* app) {
    if (!app) return;
    if (app->steptimer) app->steptimer->Stop();
    // Idle passes while the windows are being destroyed must not reach them.
    app->mainnotebook = nullptr;
    // A copy is taken because destroying windows changes wxTopLevelWindows.
    const wxWindowList windows = wxTopLevelWindows;
    for (wxWindow* window : windows) window->Destroy();
    // At most 100 passes, so teardown cannot loop for ever; after that, deletion goes ahead even
    // if windows remain.
    for (int pass = 0; pass < 100 && !wxTopLevelWindows.empty(); ++pass) {
        app->ProcessPendingEvents();
        wxYield();
    }
    if (app->logfile) {
        std::fclose(app->logfile);
        app->logfile = nullptr;
    }
    delete app;
    // Keep an application object in place between tests for the toolkit's own callbacks.
    new wxApp;
}

// Always makes at least one pass, even with ms 0. Each pass sleeps 5 ms, so Pump(100) makes at
// most 20 passes.
void Pump(int ms) {
    wxStopWatch watch;
    do {
        wxYield();
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    } while (watch.Time() < ms);
}

// When done() already holds, returns true without pumping. Time is checked before each Pump(5), so
// the wait can exceed mostms by about one pump.
bool PumpUntil(const std::function<bool()>& done, int mostms) {
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() >= mostms) return false;
        Pump(5);
    }
    return true;
}

// Builds the same command event a real click sends, with the button as its source, and hands it to
// the button's handler. A missing button fails the test and returns.
void ClickButton(long id) {
    auto* button = Find<wxButton>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, static_cast<int>(id));
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

// ProcessCommand is false when no handler took the id, which fails the test.
void ChooseMenu(VOVApp& app, int id) {
    ASSERT_TRUE(app.mainframe->ProcessCommand(id)) << "menu command " << id;
}

void SelectDirectory(long treeid, const std::string& path) {
    auto* tree = Find<wxGenericDirCtrl>(treeid);
    ASSERT_NE(tree, nullptr);
    tree->SetPath(ToWx(path));
}

// A missing list gives an empty vector, the same as an empty list.
std::vector<std::string> ListItems(long id) {
    std::vector<std::string> items;
    if (auto* list = Find<wxListBox>(id)) {
        for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(FromWx(list->GetString(i)));
    }
    return items;
}

// "<missing>" makes a comparison against any expected text fail visibly instead of matching an
// empty field.
std::string TextOf(long id) {
    auto* text = Find<wxTextCtrl>(id);
    return text ? FromWx(text->GetValue()) : std::string("<missing>");
}

std::string LabelOf(long id) {
    auto* window = Find<wxWindow>(id);
    return window ? FromWx(window->GetLabel()) : std::string("<missing>");
}

// A missing window counts as disabled; IsShown below treats a missing window as hidden.
bool IsEnabled(long id) {
    auto* window = Find<wxWindow>(id);
    return window && window->IsEnabled();
}

bool IsShown(long id) {
    auto* window = Find<wxWindow>(id);
    return window && window->IsShown();
}

std::string StatusBarText() {
    auto* bar = Find<wxStatusBar>(ID_STATUSBAR);
    return bar ? FromWx(bar->GetStatusText(0)) : std::string("<missing>");
}

// Compares the GTK handle of the focus widget of the top-level window with the control's own
// handle. Returns false when the GTK symbol is not found or the control has no top-level parent.
bool HoldsFocus(wxWindow& control) {
    // The toolkit's library is loaded with the program; its headers are not needed for one
    // call.
    using FocusOf = void* (*)(void*);
    static const auto focusof =
        reinterpret_cast<FocusOf>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    wxWindow* window = wxGetTopLevelParent(&control);
    if (!focusof || !window) return false;
    return focusof(window->GetHandle()) == control.GetHandle();
}

// A relative path, so it is read from the working folder, which is the scratch folder during a
// ScratchTest.
std::string ReadLog() { return ReadFileBytes("pvconv.log"); }

// The toolkit's screen context keeps showing the first picture it read on this platform,
// so the window's pixels are read from the display directly.
void SaveScreenshot(wxWindow& window, const std::string& name) {
    // Raise, Refresh and a 400 ms pump give the window time to paint before its pixels are read.
    window.Raise();
    window.Refresh();
    Pump(400);
    const wxRect area = window.GetScreenRect();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Reads the root window at the window's screen rectangle, so the picture shows whatever lies
    // on screen there.
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                               static_cast<unsigned>(area.width),
                               static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    ASSERT_NE(pixels, nullptr);
    // Shifts the mask down to its lowest set bit and scales the field to 0–255. With mask 0xF800,
    // the shift is 11 and the mask 0x1F; field 31 gives 255 and 16 gives 16*255/31 = 131. A zero
    // mask gives 0.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    wxImage picture(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            picture.SetRGB(x, y, channel(pixel, pixels->red_mask),
                           channel(pixel, pixels->green_mask), channel(pixel, pixels->blue_mask));
        }
    }
    XDestroyImage(pixels);
    XCloseDisplay(display);
    const char* chosen = std::getenv("PVCONV_SCREENSHOT_DIR");
    const std::string dir = chosen && *chosen ? chosen : PVCONV_SCREENSHOT_DIR;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name + ".png";
    EXPECT_TRUE(picture.SaveFile(ToWx(path), wxBITMAP_TYPE_PNG)) << path;
}

std::string ScratchTest::MakeDir(const std::string& name) const {
    const std::string path = *workdir_ / name;
    mkdir(path.c_str(), 0755);
    return path;
}

// getcwd failing leaves "/" as the folder to return to. The user folders are a second temporary
// folder, so the program's settings and state never appear in the scratch tree that tests compare.
void ScratchTest::SetUp() {
    workdir_ = std::make_unique<TempDir>();
    char cwd[4096];
    oldcwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    ASSERT_EQ(chdir(workdir_->path().c_str()), 0);
    // Folders remembered between runs and the state folder: a fresh user's, apart from the
    // scratch folder, whose tree some tests compare before and after.
    userdirs_ = std::make_unique<TempDir>();
    setenv("XDG_CONFIG_HOME", (userdirs_->path() + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (userdirs_->path() + "/state").c_str(), 1);
    // A home folder of its own too: settings of earlier versions are read from there and
    // moved, and the tester's own must stay where they are.
    const char* home = std::getenv("HOME");
    // nullopt records that HOME was unset, so TearDown unsets it again instead of setting it to an
    // empty value.
    oldhome_ = home ? std::optional<std::string>(home) : std::nullopt;
    const std::string testhome = userdirs_->path() + "/home";
    mkdir(testhome.c_str(), 0700);
    setenv("HOME", testhome.c_str(), 1);
}

// The application goes first, so its windows and log close while the scratch folder is still the
// working folder and HOME still points at the test's home.
void ScratchTest::TearDown() {
    DestroyApplication(app);
    app = nullptr;
    if (oldhome_) {
        setenv("HOME", oldhome_->c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    if (!oldcwd_.empty() && chdir(oldcwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
}

// The application is created only after ScratchTest::SetUp, so it starts in the scratch folder
// with the test's environment. With the timer stopped, tests call TimerStep themselves.
void GuiTest::SetUp() {
    ScratchTest::SetUp();
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    // Steps run when a test asks for them, not on the clock.
    app->steptimer->Stop();
    // Example: with outputanswers {"/a", nullopt} and outputanswer "/b", the first question is
    // answered "/a", the second with nothing chosen, and every later one "/b". After 50 questions
    // each further one fails the test and is declined.
    app->outputdirectoryquestion = [this](const std::string& current, std::string& chosen) {
        outputquestions.push_back(current);
        constexpr std::size_t kMostQuestions = 50;
        if (outputquestions.size() > kMostQuestions) {
            ADD_FAILURE() << "the output folder question keeps being asked";
            return false;
        }
        std::optional<std::string> answer = outputanswer;
        if (!outputanswers.empty()) {
            answer = outputanswers.front();
            outputanswers.pop_front();
        }
        if (!answer) return false;
        chosen = *answer;
        return true;
    };
}

// The batch fixture goes to drawings/, and out/ is made and set as the answer to every output
// folder question.
void DrawingsTest::SetUp() {
    GuiTest::SetUp();
    drawings = Work() + "/drawings";
    CopyFixture("batch", drawings);
    outputanswer = MakeDir("out");
}
