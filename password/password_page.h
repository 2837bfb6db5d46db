// The password tab: listing the pattern files of a folder and writing password-protected
// copies of all or the selected ones into another folder. The files chosen and the password
// live in the protection session; the page asks the user and shows the outcome.
#pragma once

#include <functional>
#include <string>

#include "session/protection_session.h"

class Workbench;
class wxCommandEvent;
class wxTreeEvent;

class PasswordPage {
public:
    // bench holds the main window, the log and the output folder; discardpending asks
    // before the conversion wizard's pending patterns are dropped and drops them, false when
    // the user keeps them.
    PasswordPage(Workbench& bench, std::function<bool()> discardpending);

    void OnPasswordDirControlSelChanged(wxTreeEvent& event);
    void OnPasswordProtectAll(wxCommandEvent& event);
    void OnPasswordProtectSelected(wxCommandEvent& event);
    void PasswordProtect();
    int SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                           const std::string& password);

    // The folder whose patterns are listed (empty before one is chosen).
    std::string passworddir;
    // The pattern files chosen for protection and the password, kept apart from the batch
    // so that a batch step running while the password dialogs wait never takes pattern
    // file names.
    ProtectionSession protection;

private:
    void StartProtection(bool selectedonly);

    Workbench& bench;
    std::function<bool()> discardpending;
};
