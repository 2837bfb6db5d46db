// What the user is told and offered beyond the conversion itself: the batch's progress and
// where the files go, the overview of what was not saved, the folders remembered between
// runs and read again on request, where the log goes, the keyboard, and a minimum window
// size at which nothing is cut off.
#include <fcntl.h>
#include <unistd.h>
#include <wx/accel.h>
#include <wx/dirctrl.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// The names of the folders shown under the tree's selected folder.
std::vector<std::string> ShownSubfolders(long treeid) {
    std::vector<std::string> names;
    auto* tree = Find<wxGenericDirCtrl>(treeid);
    if (!tree) return names;
    wxTreeCtrl* control = tree->GetTreeCtrl();
    const wxTreeItemId selected = control->GetSelection();
    if (!selected.IsOk()) return names;
    control->Expand(selected);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = control->GetFirstChild(selected, cookie); child.IsOk();
         child = control->GetNextChild(selected, cookie)) {
        names.push_back(FromWx(control->GetItemText(child)));
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

class FeedbackTest : public DrawingsTest {};

// A progress bar and "File N of M" follow the batch; the output folder is shown on the
// status and confirmation pages.
TEST_F(FeedbackTest, TheBatchShowsItsProgressAndWhereThePatternsGo) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    auto* gauge = Find<wxGauge>(ID_CONVERTPROGRESS);
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(IsShown(ID_CONVERTPROGRESS));
    EXPECT_EQ(gauge->GetRange(), 4);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(LabelOf(ID_CONVERTCOUNT), "File 1 of 4");
    EXPECT_EQ(LabelOf(ID_CONVERTOUTPUTFOLDER), "Output folder: " + *outputanswer);
    for (int step = 1; step <= 3; ++step) {
        app->wizard->TimerStep();
        EXPECT_EQ(gauge->GetValue(), step);
        EXPECT_EQ(LabelOf(ID_CONVERTCOUNT), "File " + std::to_string(step + 1) + " of 4");
    }
    app->wizard->TimerStep();
    EXPECT_EQ(gauge->GetValue(), 4);
    EXPECT_EQ(LabelOf(ID_CONVERTCOUNT), "4 of 4 files done");
    ClickButton(ID_NEXT);
    EXPECT_EQ(LabelOf(ID_CONFIRMOUTPUTFOLDER), "Output folder: " + *outputanswer);

    // A second batch starts from nothing, once the pending patterns may go.
    wxTEST_DIALOG(ChooseMenu(*app, ID_MENUCONVERT), ExpectMessage(wxID_YES));
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    Find<wxListBox>(ID_CONVERTFILELIST)->SetSelection(0);
    ClickButton(ID_CONVERTSELECTED);
    EXPECT_EQ(gauge->GetRange(), 1);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(LabelOf(ID_CONVERTCOUNT), "File 1 of 1");
}

// The overview names the declined and the failed drawings, each with its reason, after the
// saved ones.
TEST_F(FeedbackTest, TheOverviewListsDeclinedAndFailedDrawings) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    for (int step = 0; step < 4; ++step) app->wizard->TimerStep();
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->batch.conversions.size(), 3u);
    const std::string declined = app->wizard->batch.conversions.front().name;
    ClickButton(ID_DECLINE);
    ClickButton(ID_ACCEPTALL);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE4);
    const std::string overview = TextOf(ID_CONVERTOVERVIEW);
    EXPECT_NE(overview.find("Declined: '" + declined + "'\n"), std::string::npos) << overview;
    EXPECT_NE(overview.find("Not converted: no_entities_section.dxf: DxfLib::Parse() Unable to "
                            "find the ENTITIES line, not a Dxf file\n"),
              std::string::npos)
        << overview;
    EXPECT_EQ(overview.rfind("Pattern saved as: ", overview.find("Declined:")) != std::string::npos,
              true)
        << overview;
}

// The trees and the output folder question start at the folders used last, also in the next
// run; F5 and coming back to a page read the folders again.
TEST_F(FeedbackTest, FoldersUsedLastAreRememberedBetweenRuns) {
    const std::string patterns = MakeDir("patterns");
    WriteSamplePattern(patterns + "/Rose.pvp", "Rose", 3);
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ClickButton(ID_CONVERTALL);
    ChooseMenu(*app, ID_MENUPASSWORD);
    SelectDirectory(ID_PASSWORDDIRCONTROL, patterns);
    EXPECT_EQ(LastFolder(FolderKind::kConvert), drawings);
    EXPECT_EQ(LastFolder(FolderKind::kPassword), patterns);
    EXPECT_EQ(LastFolder(FolderKind::kOutput), *outputanswer);

    // The next run.
    DestroyApplication(app);
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    app->steptimer->Stop();
    EXPECT_EQ(FromWx(Find<wxGenericDirCtrl>(ID_CONVERTDIRCONTROL)->GetPath()), drawings);
    EXPECT_EQ(FromWx(Find<wxGenericDirCtrl>(ID_PASSWORDDIRCONTROL)->GetPath()), patterns);
    EXPECT_EQ(app->wizard->convertdir, drawings);
    EXPECT_EQ(ListItems(ID_CONVERTFILELIST).size(), 4u);
    // The trees can be worked with the keyboard at once: they take the focus and have a
    // selection for the arrow keys to move.
    for (long id : {ID_CONVERTDIRCONTROL, ID_PASSWORDDIRCONTROL}) {
        wxTreeCtrl* tree = Find<wxGenericDirCtrl>(id)->GetTreeCtrl();
        EXPECT_TRUE(tree->AcceptsFocusFromKeyboard()) << id;
        EXPECT_TRUE(tree->GetSelection().IsOk()) << id;
    }

    // A folder and a drawing made after start-up appear after F5.
    MakeDir("drawings/later");
    WriteFileBytes(drawings + "/later.dxf", ReadFileBytes(drawings + "/square.dxf"));
    EXPECT_FALSE(Contains(ShownSubfolders(ID_CONVERTDIRCONTROL), "later"));
    wxCommandEvent f5(wxEVT_MENU, ID_REFRESHFOLDERS);
    app->mainframe->HandleWindowEvent(f5);
    EXPECT_TRUE(Contains(ShownSubfolders(ID_CONVERTDIRCONTROL), "later"));
    EXPECT_TRUE(Contains(ListItems(ID_CONVERTFILELIST), "later.dxf"));
    EXPECT_EQ(FromWx(Find<wxGenericDirCtrl>(ID_CONVERTDIRCONTROL)->GetPath()), drawings);

    // Coming to the password page reads its tree again.
    SelectDirectory(ID_PASSWORDDIRCONTROL, Work());
    MakeDir("patterns/newer");
    app->mainnotebook->SetSelection(1);
    SelectDirectory(ID_PASSWORDDIRCONTROL, patterns);
    app->mainnotebook->SetSelection(0);
    MakeDir("patterns/newest");
    app->mainnotebook->SetSelection(1);
    EXPECT_TRUE(Contains(ShownSubfolders(ID_PASSWORDDIRCONTROL), "newest"));
}

// The password page lists the patterns of the folder used last as soon as it opens, so
// that "Password Protect All" takes them at once; F5 reads them again.
TEST_F(FeedbackTest, ThePasswordPageListsTheRememberedFolderAsItOpens) {
    const std::string patterns = MakeDir("patterns");
    WriteSamplePattern(patterns + "/Rose.pvp", "Rose", 3);
    RememberFolder(FolderKind::kPassword, patterns);
    DestroyApplication(app);
    app = CreateApplication();
    ASSERT_TRUE(app->OnInit());
    app->steptimer->Stop();

    for (const char* way : {"File > Password Protect", "the page's tab"}) {
        SCOPED_TRACE(way);
        if (std::string(way) == "the page's tab") {
            app->mainnotebook->SetSelection(0);
            Find<wxListBox>(ID_PASSWORDFILELIST)->Clear();
            app->mainnotebook->SetSelection(1);
        } else {
            ChooseMenu(*app, ID_MENUPASSWORD);
        }
        EXPECT_EQ(app->passwordpage->passworddir, patterns);
        EXPECT_EQ(ListItems(ID_PASSWORDFILELIST), std::vector<std::string>{"Rose.pvp"});
    }

    WriteSamplePattern(patterns + "/Tulip.pvp", "Tulip", 5);
    wxCommandEvent f5(wxEVT_MENU, ID_REFRESHFOLDERS);
    app->mainframe->HandleWindowEvent(f5);
    EXPECT_TRUE(Contains(ListItems(ID_PASSWORDFILELIST), "Tulip.pvp"));
    EXPECT_EQ(ListItems(ID_PASSWORDFILELIST).size(), 2u);

    // Protect All asks for the password of the listed files, not for a selection.
    SeenDialog question;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword("", wxID_CANCEL, &question));
    EXPECT_EQ(question.message, "Please enter a password for the pattern(s)");
}

TEST(LogPlace, TheLogGoesToTheStateFolderOnlyWhenStartedFromTheDesktop) {
    TempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    const std::string statelog = state.path() + "/pvconv/pvconv.log";
    const struct {
        bool terminal;
        const char* cwd;
        const char* home;
        std::string expected;
    } cases[] = {
        {true, "/home/ann", "/home/ann", "pvconv.log"},  // typed in a terminal at home
        {true, "/", "/home/ann", "pvconv.log"},
        {false, "/home/ann/quilts", "/home/ann", "pvconv.log"},  // started in a chosen folder
        {false, "/home/ann", "/home/ann", statelog},             // the desktop menu
        {false, "/", "/home/ann", statelog},
        {false, "/somewhere", "", "pvconv.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + (c.terminal ? " terminal" : " desktop"));
        EXPECT_EQ(LogFilePath(c.terminal, c.cwd, c.home), c.expected);
    }
    EXPECT_TRUE(FileExists(state.path() + "/pvconv"));  // made for the log

    // A state folder that cannot be made leaves the log in the working folder.
    WriteFileBytes(state.path() + "/blocked", "");
    setenv("XDG_STATE_HOME", (state.path() + "/blocked").c_str(), 1);
    EXPECT_EQ(LogFilePath(false, "/home/ann", "/home/ann"), "pvconv.log");
}

// Started at home without a terminal, the program keeps the home folder clean.
TEST_F(ScratchTest, StartedFromTheDesktopTheLogGoesToTheStateFolder) {
    const char* oldhome = std::getenv("HOME");
    const std::string keephome = oldhome ? oldhome : "";
    setenv("HOME", Work().c_str(), 1);
    const int keepstdin = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    dup2(nothing, STDIN_FILENO);
    close(nothing);
    app = CreateApplication();
    const bool started = app->OnInit();
    dup2(keepstdin, STDIN_FILENO);
    close(keepstdin);
    setenv("HOME", keephome.c_str(), 1);
    ASSERT_TRUE(started);
    app->steptimer->Stop();
    EXPECT_EQ(app->logpath, StateFolder() + "/pvconv.log");
    EXPECT_TRUE(FileExists(app->logpath));
    EXPECT_FALSE(FileExists(Work() + "/pvconv.log"));
}

// Menus have mnemonics and accelerators.
TEST_F(GuiTest, MenusHaveMnemonicsAndAccelerators) {
    wxMenuBar* menubar = app->mainframe->GetMenuBar();
    EXPECT_EQ(FromWx(menubar->GetMenuLabel(0)), "&File");
    EXPECT_EQ(FromWx(menubar->GetMenuLabel(1)), "&Help");
    for (int id : {ID_MENUCONVERT, ID_MENUPASSWORD, ID_EXIT, ID_ABOUT}) {
        wxMenuItem* item = menubar->FindItem(id);
        ASSERT_NE(item, nullptr);
        EXPECT_NE(FromWx(item->GetItemLabel()).find('&'), std::string::npos) << id;
        wxAcceleratorEntry* key = item->GetAccel();
        EXPECT_NE(key, nullptr) << id;
        delete key;
    }
    bool f5 = false;
    for (const wxAcceleratorEntry& key : MainFrame::KeyboardShortcuts()) {
        f5 |= key.GetKeyCode() == WXK_F5 && key.GetCommand() == ID_REFRESHFOLDERS;
    }
    EXPECT_TRUE(f5);
}

// At the window's minimum size every control of every wizard page lies whole inside the
// window, and the window cannot be made smaller.
TEST_F(GuiTest, AtTheMinimumSizeNothingIsCutOff) {
    const wxSize minimum = app->mainframe->GetMinClientSize();
    ASSERT_GT(minimum.x, 0);
    ASSERT_GT(minimum.y, 0);
    app->mainframe->SetClientSize(wxSize(100, 100));
    Pump(100);
    EXPECT_GE(app->mainframe->GetClientSize().x, minimum.x);
    EXPECT_GE(app->mainframe->GetClientSize().y, minimum.y);
    app->mainframe->SetClientSize(minimum);
    Pump(100);

    const struct {
        int page;
        std::vector<long> controls;
    } pages[] = {
        {ID_CONVERTPAGE1, {ID_CONVERTFILELIST, ID_CONVERTALL, ID_CONVERTSELECTED}},
        {ID_CONVERTPAGE2, {ID_CONVERTSTATUS, ID_CONVERTPROGRESS, ID_CONVERTCOUNT, ID_STOPBATCH}},
        {ID_CONVERTPAGE3,
         {ID_SIMULATEPATH, ID_PAUSESIMULATION, ID_SIMULATIONSPEED, ID_REVERSEORDER, ID_ACCEPT,
          ID_DECLINE, ID_ACCEPTALL, ID_PATTERNNAME, ID_COMPLETED, ID_PATHPREVIEW}},
        {ID_CONVERTPAGE4, {ID_CONVERTOVERVIEW}},
    };
    for (const auto& page : pages) {
        app->wizard->batch.filestoconvert = {"pending.dxf"};  // page 2 is shown for a running batch
        app->wizard->ShowPage(page.page);
        app->mainframe->Layout();
        Pump(50);
        for (long id : page.controls) {
            SCOPED_TRACE(std::to_string(page.page) + " control " + std::to_string(id));
            wxWindow* control = wxWindow::FindWindowById(id);
            ASSERT_NE(control, nullptr);
            const wxRect where(app->mainframe->ScreenToClient(control->GetScreenPosition()),
                               control->GetSize());
            EXPECT_TRUE(wxRect(wxPoint(0, 0), app->mainframe->GetClientSize()).Contains(where))
                << where.x << "," << where.y << " " << where.width << "x" << where.height;
            EXPECT_GT(where.width, 0);
            EXPECT_GT(where.height, 0);
        }
    }
}
