// The application object: it starts the program, builds the main window and wires the two
// workflows to it. It is the workbench both share (the window, the log, the output folder);
// the conversion wizard (wizard/) and the password page (password/) own their handlers and
// their state, which lives in toolkit-free sessions (session/). What is left here: start-up,
// exit, About, and the routing of the events both tabs share.
#pragma once

#include <wx/app.h>

#include <memory>

#include "password/password_page.h"
#include "ui/workbench.h"
#include "wizard/conversion_wizard.h"

class wxCloseEvent;
class wxCommandEvent;
class wxTimer;
class wxTreeEvent;

class VOVApp : public wxApp, public Workbench {
public:
    VOVApp();
    ~VOVApp() override;

    bool OnInit() override;
    void ConfirmExit();
    void OnExitMenu(wxCommandEvent& event);
    void OnFrameClose(wxCloseEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Sends a directory tree's selection to the workflow of the notebook page in front.
    void OnDirControlSelChanged(wxTreeEvent& event);

    // Drives the batch's steps and the simulation; owned here, as it outlives the window.
    wxTimer* steptimer = nullptr;
    // The conversion tab and the password tab, made by OnInit.
    std::unique_ptr<ConversionWizard> wizard;
    std::unique_ptr<PasswordPage> passwordpage;
    // Set while a refresh puts a tree's selection back without the user choosing anything.
    bool quiettree = false;

private:
    void ConnectHandlers();
    void OnRefreshFolders(wxCommandEvent& event);
    void RefreshFolders();
};
