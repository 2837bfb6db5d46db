// Test entry point for the GUI tests: brings up the toolkit once for the whole process (the
// tests then create one application object each), turns toolkit assertions into test
// failures and dismisses any dialog no test expected, so a test can fail but never hang.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <string>

#include "gui/gui_fixture.h"

// After the toolkit's headers: Xlib defines names (Status, None, ...) they also use.
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

class HostApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function.utf8_str().data() << ": "
        << condition.utf8_str().data() << " " << message.utf8_str().data();
}

// Registered first, so it runs after every wxTEST_DIALOG hook: a dialog that reaches it was
// not expected.
class UnexpectedDialogGuard : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        ADD_FAILURE() << "unexpected dialog: " << DescribeDialog(dialog);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

// In sanitizer builds: the toolkit's own libraries keep caches (fonts, the session bus, type
// registrations) until the process ends, which the leak checker would report as leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests happens while building, where there is no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    // A virtual X server resets itself whenever its last client leaves, and refuses
    // connections for a moment while it does; with test processes coming and going that
    // moment can come at any time. Connect with retries and hold the connection until the
    // toolkit has its own.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 50 && !(display = XOpenDisplay(nullptr)); ++attempt) {
        usleep(100000);
    }
    wxApp::SetInstance(new HostApp);
    const bool started = display && wxEntryStart(argc, argv);
    if (display) XCloseDisplay(display);
    if (!started) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set? run under xvfb-run)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    // Toolkit log messages go to the error stream: a message box collecting them would wait
    // for a user when the process ends.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);
    UnexpectedDialogGuard guard;
    guard.Register();
    const int result = RUN_ALL_TESTS();
    guard.Unregister();
    wxEntryCleanup();
    return result;
}
