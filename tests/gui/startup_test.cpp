// Start-up, the window and its identifiers, event routing, exit and the About box.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

#include "gui/gui_fixture.h"
#include "ui/convert_pages.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// Predicate used as the kind check in the identifier table. It is true when the window's dynamic
// type is T or derives from T, so a subclass of wxButton still passes Is<wxButton>.
template <class T>
bool Is(wxWindow* window) {
    return dynamic_cast<T*>(window) != nullptr;
}

// Where window lies in the frame's client area, and the part of it that shows: its
// rectangle cut to each window it lies in, up to the frame's client area.
wxRect InFrame(wxWindow* window, wxWindow* frame) {
    // Turns the window's screen position into the frame's client coordinates and pairs it with the
    // window's full size. That puts controls with different parents into one coordinate space. The
    // rectangle can reach past what is actually visible.
    return wxRect(frame->ScreenToClient(window->GetScreenPosition()), window->GetSize());
}
// Starts from the full rectangle and cuts it by each ancestor below the frame, then by the frame's
// client area. Example: a control 200 wide at x=50, inside a parent spanning x 0..180, comes out
// at x=50, width 130.
wxRect ShownPart(wxWindow* window, wxWindow* frame) {
    wxRect shown = InFrame(window, frame);
    // The walk ends at the frame or at a window with no parent. The frame's own edge is applied
    // afterwards as its client area, not as an ancestor rectangle.
    for (wxWindow* around = window->GetParent(); around && around != frame;
         around = around->GetParent()) {
        shown.Intersect(InFrame(around, frame));
    }
    // Intersect changes shown in place and returns it. A control lying wholly outside gives an
    // empty rectangle, which then differs from its InFrame place.
    return shown.Intersect(wxRect(wxPoint(0, 0), frame->GetClientSize()));
}

// At frame's present size every control of the password page shows whole, at least as
// large as its label needs, none over another.
void ExpectPasswordPageWhole(wxWindow* frame) {
    // The ASSERT macros in this void helper return only from the helper. The calling test goes on
    // after a failure here.
    wxWindow* tree = wxWindow::FindWindowById(ID_PASSWORDDIRCONTROL);
    ASSERT_NE(tree, nullptr);
    // The box "Select a Directory" around the tree shows its label whole. (The toolkit
    // reports a box's position below its label, so the tree inside stands for the box
    // where places are compared.)
    wxWindow* box = tree->GetParent();
    // The best size of the static box includes the width its label needs. A smaller box means the
    // label "Select a Directory" is cut.
    EXPECT_GE(box->GetSize().x, box->GetBestSize().x);
    EXPECT_GE(box->GetSize().y, box->GetBestSize().y);
    // The tree stands in for its box, so the box itself is never compared for overlap.
    std::vector<wxWindow*> controls = {tree};
    for (long id : {ID_PASSWORDFILELIST, ID_PASSWORDPROTECTALL, ID_PASSWORDPROTECTSELECTED,
                    ID_PASSWORDNOTE}) {
        controls.push_back(wxWindow::FindWindowById(id));
        ASSERT_NE(controls.back(), nullptr) << id;
    }
    // Each control is compared only with the controls before it, so each pair is checked once.
    // With the five controls here that makes ten pairs.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        wxWindow* control = controls[i];
        const wxRect place = InFrame(control, frame);
        // Adds the control's label and its rectangle to every failure reported in this iteration.
        SCOPED_TRACE(FromWx(control->GetLabel()) + " at " + std::to_string(place.x) + "," +
                     std::to_string(place.y) + " " + std::to_string(place.width) + "x" +
                     std::to_string(place.height));
        EXPECT_TRUE(control->IsShownOnScreen());
        // Equality holds only when neither an ancestor nor the frame's client area cut any part of
        // the control.
        EXPECT_EQ(ShownPart(control, frame), place);
        EXPECT_GE(place.width, control->GetBestSize().x);
        EXPECT_GE(place.height, control->GetBestSize().y);
        for (std::size_t j = 0; j < i; ++j) {
            // A control inside another overlaps it by nature, so pairs where one holds the other
            // are skipped.
            if (!controls[j]->IsDescendant(control) && !control->IsDescendant(controls[j])) {
                EXPECT_FALSE(place.Intersects(InFrame(controls[j], frame)))
                    << FromWx(controls[j]->GetLabel());
            }
        }
    }
}

}  // namespace

// Checks the state right after the fixture started the application: frame, notebook, wizard page,
// splitter, empty data and the step timer.
TEST_F(GuiTest, StartUpShowsTheFirstWizardPageInA700By600Window) {
    wxFrame& frame = *app->mainframe;
    EXPECT_EQ(FromWx(frame.GetTitle()), "Pavona Pattern Converter V09.24.10");
    EXPECT_EQ(frame.GetSize(), wxSize(700, 600));
    EXPECT_TRUE(frame.IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), &frame);
    EXPECT_TRUE(frame.GetIcon().IsOk());

    EXPECT_EQ(app->mainnotebook, Find<wxNotebook>(ID_MAINNOTEBOOK));
    EXPECT_EQ(app->mainnotebook->GetSelection(), 0);
    EXPECT_EQ(FromWx(app->mainnotebook->GetPageText(0)), "Convert DXF to Pavona Format");
    EXPECT_EQ(FromWx(app->mainnotebook->GetPageText(1)), "Password Protect Patterns");

    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    // Only the first of the four wizard pages is shown.
    EXPECT_TRUE(IsShown(ID_CONVERTPAGE1));
    EXPECT_FALSE(IsShown(ID_CONVERTPAGE2));
    EXPECT_FALSE(IsShown(ID_CONVERTPAGE3));
    EXPECT_FALSE(IsShown(ID_CONVERTPAGE4));
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    // ShowPage puts the sash at 100; the toolkit then moves it with the splitter's gravity
    // (0.5) while the window gets its final size, so both panes keep a share of the width.
    auto* splitter = Find<wxSplitterWindow>(ID_CONVERTSPLITTER);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_DOUBLE_EQ(splitter->GetSashGravity(), 0.5);
    // A sash strictly between 0 and the client width means both panes keep some width.
    EXPECT_GT(splitter->GetSashPosition(), 0);
    EXPECT_LT(splitter->GetSashPosition(), splitter->GetClientSize().x);
    EXPECT_EQ(StatusBarText(), "");

    // All working data starts empty or zero: no directories, no password, no files queued and no
    // conversions waiting.
    EXPECT_FALSE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 0);
    EXPECT_TRUE(app->wizard->convertdir.empty());
    EXPECT_TRUE(app->passwordpage->passworddir.empty());
    EXPECT_TRUE(app->outputdir.empty());
    EXPECT_TRUE(app->passwordpage->protection.password.empty());
    EXPECT_TRUE(app->wizard->batch.filestoconvert.empty());
    EXPECT_TRUE(app->wizard->batch.conversions.empty());

    // Asserted before use, since the following lines dereference the timer. It belongs to the
    // frame and repeats every 1000 ms.
    ASSERT_NE(app->steptimer, nullptr);
    EXPECT_EQ(app->steptimer->GetId(), ID_TIMER);
    EXPECT_EQ(app->steptimer->GetOwner(), &frame);
    EXPECT_EQ(app->steptimer->GetInterval(), 1000);
    EXPECT_FALSE(app->steptimer->IsOneShot());
    // A log file is open after a normal start.
    ASSERT_NE(app->logfile, nullptr);
}

TEST_F(ScratchTest, StartUpTruncatesTheLogOfThePreviousRun) {
    // The log path is relative, so this file sits in the test's working directory.
    WriteFileBytes("pvconv.log", "left over from the previous run\n");
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    // Stops the timer so that no tick writes to the log before it is read.
    app->steptimer->Stop();
    // Flushes the stdio buffer so the file shows every write made so far.
    std::fflush(app->logfile);
    EXPECT_EQ(ReadLog(), "");
}

// Every control gets at least the room its label needs: the toolkit complains on the error
// stream about a control squeezed below its size, at start-up, on either notebook page and
// at the window's minimum size. At that size the password page shows each of its controls
// whole, at least as large as its label needs, none over another, wherever its sash was.
TEST_F(ScratchTest, StartUpPrintsNoToolkitCriticalWarning) {
    // Capturing begins before the application is created, so warnings printed during construction
    // are caught too.
    testing::internal::CaptureStderr();
    app = CreateApplication();
    const bool started = app->OnInit();
    // The capture is ended before ASSERT_TRUE(started). An early return while stderr is still
    // captured would leave it redirected for later tests.
    if (started) {
        app->steptimer->Stop();
        Pump(200);
        // Showing the password page and going back makes the toolkit lay out both notebook pages.
        app->mainnotebook->SetSelection(1);
        Pump(100);
        app->mainnotebook->SetSelection(0);
        // Shrinks the window to its minimum client size, where a squeezed control would be
        // reported.
        app->mainframe->SetClientSize(app->mainframe->GetMinClientSize());
        Pump(100);
    }
    std::fflush(stderr);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    // The captured text is attached to the failure message, so the warning itself shows in the
    // report.
    EXPECT_EQ(printed.find("CRITICAL"), std::string::npos) << printed;
    // The two controls found by these identifiers must be at least as wide as they need.
    for (long id : {ID_WHOLEDRAWING, ID_RETRACE}) {
        wxWindow* box = wxWindow::FindWindowById(id);
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->GetSize().x, box->GetBestSize().x) << id;
    }

    // Wherever the sash of the password page was left, at the minimum size both of its
    // panes keep what they need.
    auto* splitter =
        dynamic_cast<wxSplitterWindow*>(app->mainnotebook->GetPage(1)->GetChildren()[0]);
    // The splitter is taken as the first child of the second notebook page; the assertion stops
    // the test if it is not a splitter.
    ASSERT_NE(splitter, nullptr);
    // Tries both extremes, so the minimum-size check does not depend on where a user left the
    // sash.
    for (const bool farleft : {true, false}) {
        SCOPED_TRACE(farleft ? "sash far left" : "sash far right");
        // Enlarges the window first, so the sash has room to be put near either edge before
        // shrinking.
        app->mainframe->SetClientSize(wxSize(900, 700));
        app->mainnotebook->SetSelection(1);
        Pump(100);
        // Puts the sash 10 pixels from the left edge or 10 pixels from the right edge of the
        // splitter.
        splitter->SetSashPosition(farleft ? 10 : splitter->GetClientSize().x - 10, true);
        Pump(100);
        // Captures only the warnings caused by the shrink below.
        testing::internal::CaptureStderr();
        app->mainframe->SetClientSize(app->mainframe->GetMinClientSize());
        // Layout applies the sizers at once, so the positions checked reflect the new size.
        app->mainframe->Layout();
        Pump(100);
        std::fflush(stderr);
        const std::string onpassword = testing::internal::GetCapturedStderr();
        EXPECT_EQ(onpassword.find("CRITICAL"), std::string::npos) << onpassword;
        ExpectPasswordPageWhole(app->mainframe);
    }
}

// The reason the program ends is said whether or not the trace was asked for.
TEST_F(ScratchTest, StartUpWithoutALogFileShowsNoWindowAndFails) {
    MakeDir("pvconv.log");  // a directory cannot be opened as the log
    // Runs once without the trace on the terminal and once with it.
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace shown" : "no trace");
        ShowTraceOnTerminal(trace);
        // Destroys the application of the previous round before a new one is created.
        DestroyApplication(app);
        app = CreateApplication();
        testing::internal::CaptureStdout();
        const bool started = app->OnInit();
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        // Turns the trace off before the checks, so a failed expectation does not leave it on.
        ShowTraceOnTerminal(false);
        EXPECT_FALSE(started);
        // With the trace on, the entry line of OnInit comes before the error. The error line is
        // printed in both cases.
        EXPECT_EQ(
            out, trace ? "VOVApp::OnInit()\nUnable create log file\n" : "Unable create log file\n");
        EXPECT_EQ(app->logfile, nullptr);
        // The frame is constructed but never shown, and the wizard's current page stays -1.
        ASSERT_NE(app->mainframe, nullptr);
        EXPECT_FALSE(app->mainframe->IsShown());
        EXPECT_EQ(app->wizard->currentpage, -1);
    }
}

// Every identifier of the table names one window of the expected kind and label.
TEST_F(GuiTest, EveryWindowIdentifierFindsItsControl) {
    // kind is a std::function, so one table can hold the different Is<T> instantiations.
    struct Case {
        long id;
        const char* label;  // nullptr: not checked
        std::function<bool(wxWindow*)> kind;
    };
    const Case cases[] = {
        {ID_CONVERTOPTION, nullptr, Is<wxComboBox>},
        {ID_CONVERTOVERVIEW, nullptr, Is<wxTextCtrl>},
        {ID_CONVERTSTATUS, nullptr, Is<wxTextCtrl>},
        {ID_CONVERTDIRCONTROL, nullptr, Is<wxGenericDirCtrl>},
        {ID_NEXT, "Next", Is<wxButton>},
        {ID_CONVERTPAGE1, nullptr, Is<ConvertPage1>},
        {ID_CONVERTPAGE2, nullptr, Is<ConvertPage2>},
        {ID_CONVERTPAGE3, nullptr, Is<ConvertPage3>},
        {ID_CONVERTPAGE4, nullptr, Is<ConvertPage4>},
        {ID_CONVERTSPLITTER, nullptr, Is<wxSplitterWindow>},
        {ID_PATHPREVIEW, nullptr, Is<wxScrolledWindow>},
        {ID_CONVERTFILELIST, nullptr, Is<wxListBox>},
        {ID_MAINNOTEBOOK, nullptr, Is<wxNotebook>},
        {ID_PAGEPANEL, nullptr, Is<wxPanel>},
        {ID_PASSWORDDIRCONTROL, nullptr, Is<wxGenericDirCtrl>},
        {ID_PASSWORDPROTECTALL, "Password Protect All", Is<wxButton>},
        {ID_PASSWORDPROTECTSELECTED, "Password Protect Selected", Is<wxButton>},
        {ID_PASSWORDFILELIST, nullptr, Is<wxListBox>},
        {ID_SIMULATEPATH, "Simulate Path", Is<wxButton>},
        {ID_ACCEPT, "Accept", Is<wxButton>},
        {ID_DECLINE, "Decline", Is<wxButton>},
        {ID_ACCEPTALL, "Accept All", Is<wxButton>},
        {ID_COMPLETED, "Completed:", Is<wxStaticText>},
        {ID_PATTERNNAME, nullptr, Is<wxTextCtrl>},
        {ID_STATUSBAR, nullptr, Is<wxStatusBar>},
        {ID_REVERSEORDER, "Reverse Order", Is<wxButton>},
        {ID_CONVERTALL, "Convert All", Is<wxButton>},
        {ID_CONVERTSELECTED, "Convert Selected", Is<wxButton>},
        {ID_STOPBATCH, "Stop", Is<wxButton>},
    };
    // The trace reports the identifier. The ASSERT ends the test at the first identifier that
    // finds no window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        wxWindow* window = wxWindow::FindWindowById(c.id);
        ASSERT_NE(window, nullptr);
        // Confirms the window found really carries that identifier.
        EXPECT_EQ(window->GetId(), c.id);
        EXPECT_TRUE(c.kind(window));
        if (c.label) {
            EXPECT_EQ(FromWx(window->GetLabel()), c.label);
        }
    }

    // One row per menu command with its expected label text, without accelerators or mnemonics.
    const struct {
        int id;
        const char* label;
    } menuitems[] = {
        {ID_MENUCONVERT, "Convert to Pavona Format"},
        {ID_MENUPASSWORD, "Password Protect Patterns"},
        {ID_EXIT, "Exit"},
        {ID_ABOUT, "About"},
    };
    wxMenuBar* menubar = app->mainframe->GetMenuBar();
    ASSERT_NE(menubar, nullptr);
    EXPECT_EQ(FromWx(menubar->GetMenuLabelText(0)), "File");
    EXPECT_EQ(FromWx(menubar->GetMenuLabelText(1)), "Help");
    for (const auto& item : menuitems) {
        wxMenuItem* found = menubar->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.label;
        EXPECT_EQ(FromWx(found->GetItemLabelText()), item.label);
    }
    // The third entry of the File menu must be a separator.
    EXPECT_TRUE(menubar->GetMenu(0)->FindItemByPosition(2)->IsSeparator());
}

TEST_F(GuiTest, ControlsHaveTheirStyles) {
    for (long id : {ID_CONVERTDIRCONTROL, ID_PASSWORDDIRCONTROL}) {
        auto* tree = Find<wxGenericDirCtrl>(id);
        EXPECT_TRUE(tree->HasFlag(wxDIRCTRL_DIR_ONLY)) << id;
    }
    for (long id : {ID_CONVERTFILELIST, ID_PASSWORDFILELIST}) {
        auto* list = Find<wxListBox>(id);
        // Each list allows several items to be selected, without the extended style, and keeps its
        // items in insertion order instead of sorting them.
        EXPECT_TRUE(list->HasMultipleSelection()) << id;
        EXPECT_FALSE(list->HasFlag(wxLB_EXTENDED)) << id;
        EXPECT_FALSE(list->HasFlag(wxLB_SORT)) << id;
    }
    for (long id : {ID_CONVERTSTATUS, ID_CONVERTOVERVIEW}) {
        auto* text = Find<wxTextCtrl>(id);
        EXPECT_TRUE(text->IsMultiLine()) << id;
        EXPECT_FALSE(text->IsEditable()) << id;
        // Long lines wrap at the edge instead of running off it.
        EXPECT_FALSE(text->HasFlag(wxHSCROLL)) << id;
    }
    auto* name = Find<wxTextCtrl>(ID_PATTERNNAME);
    EXPECT_TRUE(name->IsSingleLine());
    EXPECT_TRUE(name->IsEditable());

    auto* option = Find<wxComboBox>(ID_CONVERTOPTION);
    // The combo box is hidden but still holds two choices and shows the first one.
    EXPECT_FALSE(option->IsShown());
    EXPECT_EQ(FromWx(option->GetValue()), "Convert All");
    ASSERT_EQ(option->GetCount(), 2u);
    EXPECT_EQ(FromWx(option->GetString(0)), "Convert All");
    EXPECT_EQ(FromWx(option->GetString(1)), "Convert Selected");

    auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR);
    EXPECT_EQ(statusbar->GetFieldsCount(), 1);
    // A single status field with a size grip, and it is the frame's own status bar.
    EXPECT_TRUE(statusbar->HasFlag(wxSTB_SIZEGRIP));
    EXPECT_EQ(app->mainframe->GetStatusBar(), statusbar);

    EXPECT_EQ(FromWx(Find<wxSplitterWindow>(ID_CONVERTSPLITTER)->GetName()), "splitter");
    EXPECT_TRUE(Find<wxSplitterWindow>(ID_CONVERTSPLITTER)->IsSplit());
}

// The data set first must survive the answer No unchanged.
TEST_F(GuiTest, CloseBoxAsksBeforeExitingAndNoKeepsEverything) {
    app->wizard->convertdir = "/some/where";
    app->wizard->batch.filestoconvert = {"a.dxf"};
    wxFrame& frame = *app->mainframe;

    // The request itself closes nothing: it turns into the Exit command, delivered later.
    EXPECT_TRUE(frame.Close());
    EXPECT_TRUE(frame.IsShown());
    SeenDialog question;
    // wxTEST_DIALOG runs the expression and expects a modal message dialog, answered here with No.
    wxTEST_DIALOG(app->ProcessPendingEvents(), ExpectMessage(wxID_NO, &question));
    EXPECT_EQ(question.count, 1);
    EXPECT_EQ(question.message, "Are you sure you want to exit?");
    EXPECT_EQ(question.caption, "Confirm Exit");
    // Only the button flags are masked, so an icon flag in the style does not affect the check.
    EXPECT_EQ(question.style & (wxYES_NO | wxOK | wxCANCEL), wxYES_NO);
    EXPECT_EQ(question.parent, &frame);
    EXPECT_TRUE(frame.IsShown());
    EXPECT_EQ(app->wizard->convertdir, "/some/where");
    EXPECT_EQ(app->wizard->batch.filestoconvert, std::vector<std::string>{"a.dxf"});
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);

    // The second request is answered Yes, and the frame is hidden.
    frame.Close();
    wxTEST_DIALOG(app->ProcessPendingEvents(), ExpectMessage(wxID_YES));
    EXPECT_FALSE(frame.IsShown());
}

TEST_F(GuiTest, FileExitAsksTheSameQuestion) {
    SeenDialog question;
    // The Exit menu command shows the same dialog; No keeps the frame and Yes hides it.
    wxTEST_DIALOG(ChooseMenu(*app, ID_EXIT), ExpectMessage(wxID_NO, &question));
    EXPECT_EQ(question.message, "Are you sure you want to exit?");
    EXPECT_EQ(question.caption, "Confirm Exit");
    EXPECT_TRUE(app->mainframe->IsShown());

    wxTEST_DIALOG(ChooseMenu(*app, ID_EXIT), ExpectMessage(wxID_YES));
    EXPECT_FALSE(app->mainframe->IsShown());
}

TEST_F(GuiTest, AboutShowsNameVersionPurposeAndAddress) {
    SeenDialog about;
    wxTEST_DIALOG(ChooseMenu(*app, ID_ABOUT), ExpectMessage(wxID_OK, &about));
    EXPECT_EQ(about.caption, "About");
    // OK as the only button, with the information icon.
    EXPECT_EQ(about.style & (wxOK | wxICON_MASK | wxYES_NO | wxCANCEL), wxOK | wxICON_INFORMATION);
    EXPECT_EQ(about.parent, app->mainframe);

    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on newlines. Example: "a\nb\nc" gives three lines; the piece after the last newline
    // is added after the loop. A text with no newline gives one line.
    for (std::size_t end; (end = about.message.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(about.message.substr(start, end - start));
    }
    lines.push_back(about.message.substr(start));
    ASSERT_EQ(lines.size(), 3u) << about.message;
    // rfind with start position 0 is a starts-with test on the first line.
    EXPECT_EQ(lines[0].rfind("pvconv ", 0), 0u) << lines[0];
    // Something must follow the name prefix.
    EXPECT_GT(lines[0].size(), std::string("pvconv ").size());
    EXPECT_NE(lines[1].find("DXF"), std::string::npos);
    // Where the documentation is on this system: the installed README and the manual page.
    EXPECT_EQ(lines[2].rfind("Documentation: /", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("/share/doc/pvconv/README.md"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("man pvconv"), std::string::npos) << lines[2];
    // The documentation line must not contain the placeholder word "example".
    EXPECT_EQ(lines[2].find("example"), std::string::npos) << lines[2];
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    EXPECT_TRUE(app->mainframe->IsShown());
}

// Delivering a timer event by hand runs the frame's handler at once. Afterwards the timer repeats
// at 75 ms.
TEST_F(GuiTest, TimerTicksReachTheStepHandlerWhichRestartsAt75Ms) {
    wxTimerEvent tick(*app->steptimer);
    app->mainframe->HandleWindowEvent(tick);
    EXPECT_TRUE(app->steptimer->IsRunning());
    EXPECT_EQ(app->steptimer->GetInterval(), 75);
    EXPECT_FALSE(app->steptimer->IsOneShot());
    // Stops the timer so it cannot fire during later tests.
    app->steptimer->Stop();
}

// The real main loop: the close box, answered with Yes, ends it.
TEST_F(GuiTest, ConfirmedExitEndsTheMainLoop) {
    // gaveup records whether the watchdog, rather than the exit, ended the loop.
    bool gaveup = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        gaveup = true;
        app->ExitMainLoop();
    });
    // After 10 seconds the watchdog ends the main loop, so a loop that never finishes fails the
    // test instead of hanging it.
    watchdog.StartOnce(10000);
    // CallAfter queues the close, so it runs only once the main loop is processing events.
    app->CallAfter([this] { app->mainframe->Close(); });
    wxTEST_DIALOG(app->MainLoop(), ExpectMessage(wxID_YES));
    // Stops the watchdog so it cannot fire after the test ends.
    watchdog.Stop();
    EXPECT_FALSE(gaveup) << "the main loop did not end";
    EXPECT_FALSE(app->mainframe->IsShown());
}
