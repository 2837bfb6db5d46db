#include "app/vov_app.h"

#include <wx/dirctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstdio>

#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

#ifndef PVCONV_VERSION
#define PVCONV_VERSION "unknown"
#endif

namespace {

constexpr char kWindowTitle[] = "Pavona Pattern Converter V09.24.10";
constexpr int kFirstTickMs = 1000;

}  // namespace

VOVApp::VOVApp() { std::printf("VOVApp::VOVApp()\n"); }

VOVApp::~VOVApp() {
    // The timer outlives the main window (its owner); stopping it here keeps a late tick
    // from reaching a destroyed window while the process winds down.
    delete steptimer;
}

bool VOVApp::OnInit() {
    std::printf("VOVApp::OnInit()\n");
    simulating = false;

    mainframe = new MainFrame(nullptr, wxID_ANY, kWindowTitle, wxDefaultPosition, wxSize(900, 500),
                              wxDEFAULT_FRAME_STYLE);
    SetTopWindow(mainframe);

    mainnotebook = Find<wxNotebook>(ID_MAINNOTEBOOK);
    if (!mainnotebook) {
        std::printf("Unable to find mainnotebook\n");
        return false;
    }

    steptimer = new wxTimer(mainframe, ID_TIMER);
    steptimer->Start(kFirstTickMs, wxTIMER_CONTINUOUS);

    logfile = std::fopen("pvconv.log", "w");
    if (!logfile) {
        std::printf("Unable create log file\n");
        return false;
    }

    ConnectHandlers();

    filestoconvert.clear();
    conversions.clear();
    mainnotebook->SetSelection(0);
    ShowPage(ID_CONVERTPAGE1);
    convertdir.clear();
    passworddir.clear();
    outputdir.clear();
    password.clear();

    mainframe->SetSize(wxDefaultCoord, wxDefaultCoord, 700, 600, wxSIZE_USE_EXISTING);
    mainframe->Show(true);
    return true;
}

// Every handler runs on the application object. Command and timer events reach it because
// no window of the program handles them; the close request is taken on the main window.
void VOVApp::ConnectHandlers() {
    Bind(wxEVT_TIMER, &VOVApp::OnStepTimer, this, ID_TIMER);
    Bind(wxEVT_MENU, &VOVApp::OnMenuConvert, this, ID_MENUCONVERT);
    Bind(wxEVT_MENU, &VOVApp::OnMenuPassword, this, ID_MENUPASSWORD);
    Bind(wxEVT_MENU, &VOVApp::OnExitMenu, this, ID_EXIT);
    Bind(wxEVT_MENU, &VOVApp::OnAbout, this, ID_ABOUT);
    Bind(wxEVT_BUTTON, &VOVApp::OnConvertAll, this, ID_CONVERTALL);
    Bind(wxEVT_BUTTON, &VOVApp::OnConvertSelected, this, ID_CONVERTSELECTED);
    Bind(wxEVT_BUTTON, &VOVApp::OnConvertSimulatePathClick, this, ID_SIMULATEPATH);
    Bind(wxEVT_BUTTON, &VOVApp::OnConvertReverseOrder, this, ID_REVERSEORDER);
    Bind(wxEVT_BUTTON, &VOVApp::OnAccept, this, ID_ACCEPT);
    Bind(wxEVT_BUTTON, &VOVApp::OnDecline, this, ID_DECLINE);
    Bind(wxEVT_BUTTON, &VOVApp::OnAcceptAll, this, ID_ACCEPTALL);
    Bind(wxEVT_BUTTON, &VOVApp::OnPasswordProtectAll, this, ID_PASSWORDPROTECTALL);
    Bind(wxEVT_BUTTON, &VOVApp::OnPasswordProtectSelected, this, ID_PASSWORDPROTECTSELECTED);
    Bind(wxEVT_IDLE, &VOVApp::OnIdle, this);
    mainframe->Bind(wxEVT_CLOSE_WINDOW, &VOVApp::OnFrameClose, this);
    Bind(wxEVT_BUTTON, &VOVApp::OnNext, this, ID_NEXT);
    Bind(wxEVT_TREE_SEL_CHANGED, &VOVApp::OnDirControlSelChanged, this, wxID_TREECTRL);
}

int VOVApp::ShowMessage(const std::string& text, const std::string& caption, long style) {
    wxMessageDialog dialog(mainframe, ToWx(text), ToWx(caption), style);
    return dialog.ShowModal();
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
                    "pattern files with a password.\nhttps://pvconv.example.org",
                "About", wxOK | wxICON_INFORMATION);
}

void VOVApp::OnDirControlSelChanged(wxTreeEvent& event) {
    if (!mainnotebook) return;  // the windows are gone
    if (mainnotebook->GetSelection() != 0) {
        OnPasswordDirControlSelChanged(event);
    } else {
        OnConvertDirControlSelChanged(event);
    }
}
