#include "app/vov_app.h"

#include <unistd.h>
#include <wx/dirctrl.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstdio>

#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

#ifndef PVCONV_VERSION
#define PVCONV_VERSION "unknown"
#endif
#ifndef PVCONV_DOCDIR
#define PVCONV_DOCDIR "/usr/share/doc/pvconv"
#endif

namespace {

constexpr char kWindowTitle[] = "Pavona Pattern Converter V09.24.10";
constexpr int kFirstTickMs = 1000;

// The log's place for this start: is standard input a terminal, and where were we started?
std::string LogPath() {
    char cwd[4096];
    const char* home = std::getenv("HOME");
    return LogFilePath(isatty(STDIN_FILENO) != 0, getcwd(cwd, sizeof cwd) ? cwd : "",
                       home ? home : "");
}

// Both directory trees start at the folder used last, or at the home folder.
void StartTreeAt(long id, const std::string& remembered) {
    auto* tree = Find<wxGenericDirCtrl>(id);
    if (!tree) return;
    tree->SetPath(ToWx(remembered.empty() ? FromWx(wxGetHomeDir()) : remembered));
}

}  // namespace

VOVApp::VOVApp() { TraceLine("VOVApp::VOVApp()"); }

VOVApp::~VOVApp() {
    // The timer outlives the main window (its owner); stopping it here keeps a late tick
    // from reaching a destroyed window while the process winds down.
    delete steptimer;
}

bool VOVApp::OnInit() {
    TraceLine("VOVApp::OnInit()");

    mainframe = new MainFrame(nullptr, wxID_ANY, kWindowTitle, wxDefaultPosition, wxSize(900, 500),
                              wxDEFAULT_FRAME_STYLE);
    SetTopWindow(mainframe);

    mainnotebook = Find<wxNotebook>(ID_MAINNOTEBOOK);
    if (!mainnotebook) {
        // The program ends here: the reason is shown whether or not the trace was asked for.
        std::printf("Unable to find mainnotebook\n");
        return false;
    }

    steptimer = new wxTimer(mainframe, ID_TIMER);
    steptimer->Start(kFirstTickMs, wxTIMER_CONTINUOUS);
    wizard = std::make_unique<ConversionWizard>(*this, *steptimer);
    // Protecting ends the conversion wizard's work; its pending patterns go only when the
    // user agrees.
    passwordpage = std::make_unique<PasswordPage>(*this, [this] {
        if (!wizard->MayDiscardPendingPatterns()) return false;
        wizard->batch.conversions.clear();
        return true;
    });

    logpath = LogPath();
    logfile = std::fopen(logpath.c_str(), "w");
    if (!logfile) {
        std::printf("Unable create log file\n");  // the program ends: said in any case
        return false;
    }

    // Selecting the password tree's start folder before the handlers are connected lists
    // nothing yet (its page is not in front anyway).
    const std::string lastpatterns = LastFolder(FolderKind::kPassword);
    StartTreeAt(ID_PASSWORDDIRCONTROL, lastpatterns);
    ConnectHandlers();

    mainnotebook->SetSelection(0);
    wizard->ShowPage(ID_CONVERTPAGE1);
    outputdir.clear();
    // The folder of patterns used last counts as chosen: its files are listed whenever the
    // password page comes to the front (and on F5 there), as the user left it.
    passwordpage->passworddir = lastpatterns;

    mainframe->SetSize(wxDefaultCoord, wxDefaultCoord, 700, 600, wxSIZE_USE_EXISTING);
    mainframe->Show(true);
    // The controls know their real sizes once the window is on screen.
    wizard->KeepEveryPageWhole();
    // The conversion tree exists from the first page on. The drawings of the folder used
    // last are listed at once; the home folder, where nobody chose to be, is only shown.
    const std::string lastdrawings = LastFolder(FolderKind::kConvert);
    quiettree = lastdrawings.empty();
    StartTreeAt(ID_CONVERTDIRCONTROL, lastdrawings);
    quiettree = false;
    return true;
}

// Command and timer events reach the application object because no window of the program
// handles them; each is handed to the workflow it belongs to. The close request is taken on
// the main window.
void VOVApp::ConnectHandlers() {
    ConversionWizard* conversion = wizard.get();
    PasswordPage* protection = passwordpage.get();
    Bind(wxEVT_TIMER, &ConversionWizard::OnStepTimer, conversion, ID_TIMER);
    Bind(wxEVT_MENU, &ConversionWizard::OnMenuConvert, conversion, ID_MENUCONVERT);
    Bind(wxEVT_MENU, &ConversionWizard::OnMenuPassword, conversion, ID_MENUPASSWORD);
    Bind(wxEVT_MENU, &VOVApp::OnExitMenu, this, ID_EXIT);
    Bind(wxEVT_MENU, &VOVApp::OnAbout, this, ID_ABOUT);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnConvertAll, conversion, ID_CONVERTALL);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnConvertSelected, conversion, ID_CONVERTSELECTED);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnConvertSimulatePathClick, conversion, ID_SIMULATEPATH);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnConvertReverseOrder, conversion, ID_REVERSEORDER);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnAccept, conversion, ID_ACCEPT);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnDecline, conversion, ID_DECLINE);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnAcceptAll, conversion, ID_ACCEPTALL);
    Bind(wxEVT_BUTTON, &PasswordPage::OnPasswordProtectAll, protection, ID_PASSWORDPROTECTALL);
    Bind(wxEVT_BUTTON, &PasswordPage::OnPasswordProtectSelected, protection,
         ID_PASSWORDPROTECTSELECTED);
    Bind(wxEVT_IDLE, &ConversionWizard::OnIdle, conversion);
    mainframe->Bind(wxEVT_CLOSE_WINDOW, &VOVApp::OnFrameClose, this);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnNext, conversion, ID_NEXT);
    Bind(wxEVT_TREE_SEL_CHANGED, &VOVApp::OnDirControlSelChanged, this, wxID_TREECTRL);
    // Beyond the classic set: the keyboard, the simulation's pause, the name field, the
    // folder refresh (F5 and whenever the other notebook page comes to the front).
    // The keys act like the buttons, and only where the buttons are.
    Bind(
        wxEVT_MENU,
        [conversion](wxCommandEvent& event) {
            if (conversion->currentpage == ID_CONVERTPAGE3) conversion->OnAccept(event);
        },
        ID_ACCEPT);
    Bind(
        wxEVT_MENU,
        [conversion](wxCommandEvent& event) {
            if (conversion->currentpage == ID_CONVERTPAGE3) conversion->OnDecline(event);
        },
        ID_DECLINE);
    Bind(wxEVT_MENU, &VOVApp::OnRefreshFolders, this, ID_REFRESHFOLDERS);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnPauseSimulation, conversion, ID_PAUSESIMULATION);
    Bind(wxEVT_BUTTON, &ConversionWizard::OnStopBatch, conversion, ID_STOPBATCH);
    Bind(wxEVT_TEXT_ENTER, &ConversionWizard::OnNameEntered, conversion, ID_PATTERNNAME);
    Bind(wxEVT_TEXT, &ConversionWizard::OnNameTyped, conversion, ID_PATTERNNAME);
    mainnotebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        RefreshFolders();
    });
}

void VOVApp::OnRefreshFolders(wxCommandEvent& /*event*/) { RefreshFolders(); }

// Reads the directory tree of the page in front again, keeping its selected folder, so that
// folders made since start-up appear; the file list follows the selection.
void VOVApp::RefreshFolders() {
    if (!mainnotebook) return;
    const bool onpasswordtab = mainnotebook->GetSelection() == 1;
    if (!onpasswordtab && wizard->currentpage != ID_CONVERTPAGE1) return;
    auto* tree =
        Find<wxGenericDirCtrl>(onpasswordtab ? ID_PASSWORDDIRCONTROL : ID_CONVERTDIRCONTROL);
    if (!tree) return;
    const wxString path = tree->GetPath();
    const std::string& chosen = onpasswordtab ? passwordpage->passworddir : wizard->convertdir;
    // Rebuilding the tree moves its selection about; the selected folder is put back quietly,
    // and a folder the user chose has its files listed again once. A start folder nobody
    // chose yet is only shown again.
    quiettree = true;
    tree->ReCreateTree();
    if (!path.empty()) tree->SetPath(path);
    quiettree = false;
    if (chosen.empty()) return;
    wxTreeEvent reread(wxEVT_TREE_SEL_CHANGED);
    OnDirControlSelChanged(reread);
}

void VOVApp::ConfirmExit() {
    if (ShowMessage("Are you sure you want to exit?", "Confirm Exit", wxYES_NO) != wxID_YES) {
        return;
    }
    mainframe->Hide();
    ExitMainLoop();
}

void VOVApp::OnExitMenu(wxCommandEvent& /*event*/) { ConfirmExit(); }

// The close box never closes the window by itself: it asks the same question as
// File > Exit, through the same command, delivered after this request has been handled.
void VOVApp::OnFrameClose(wxCloseEvent& /*event*/) {
    wxCommandEvent exitcommand(wxEVT_MENU, ID_EXIT);
    wxPostEvent(mainframe, exitcommand);
}

void VOVApp::OnAbout(wxCommandEvent& /*event*/) {
    ShowMessage(std::string("pvconv ") + PVCONV_VERSION +
                    "\nConverts DXF drawings into stitching pattern files and protects "
                    "pattern files with a password.\nDocumentation: " PVCONV_DOCDIR
                    "/README.md and \"man pvconv\"",
                "About", wxOK | wxICON_INFORMATION);
}

void VOVApp::OnDirControlSelChanged(wxTreeEvent& event) {
    if (!mainnotebook || quiettree) return;  // the windows are gone, or a refresh
    if (mainnotebook->GetSelection() != 0) {
        passwordpage->OnPasswordDirControlSelChanged(event);
    } else {
        wizard->OnConvertDirControlSelChanged(event);
    }
}
