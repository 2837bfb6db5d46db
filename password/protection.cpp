// The password page: listing the pattern files of a directory and writing password
// protected copies of all or the selected ones into another directory.
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstdio>

#include "password/password_dialog.h"
#include "password/password_page.h"
#include "password/same_directory.h"
#include "pattern/password.h"
#include "ui/file_list.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/workbench.h"
#include "ui/wx_text.h"

namespace {

constexpr long kPasswordDialogStyle = wxOK | wxCANCEL | wxCENTRE;
// The name the log lines of each protected copy start with.
constexpr char kWriterLogName[] = "VOVApp::SetPatternPassword";

// A file with a foreign magic is reported on the conversion status page, where the user
// finds the conversion messages.
MessageSink WrongMagicOnStatusPage() {
    return [](const std::string& message) {
        if (auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS)) status->AppendText(ToWx(message));
    };
}

}  // namespace

PasswordPage::PasswordPage(Workbench& bench_, std::function<bool()> discardpending_)
    : bench(bench_), discardpending(std::move(discardpending_)) {
    protection.logname = "VOVApp::PasswordProtect";
    protection.writerlogname = kWriterLogName;
}

int PasswordPage::SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                                     const std::string& secret) {
    return ::SetPatternPassword(infilename, outfilename, secret, bench.logfile, TerminalTrace(),
                                WrongMagicOnStatusPage(), kWriterLogName)
        .status();
}

void PasswordPage::OnPasswordDirControlSelChanged(wxTreeEvent& /*event*/) {
    if (bench.mainnotebook->GetSelection() != 1) return;
    std::fprintf(bench.logfile, "VOVApp::OnPasswordDirControlSelChanged()\n");
    auto* tree = Find<wxGenericDirCtrl>(ID_PASSWORDDIRCONTROL);
    if (!tree) {
        TraceLine("VOVApp::OnPasswordDirControlSelChanged() Unable to find ID_PASSWORDDIRCONTROL");
        return;
    }
    passworddir = FromWx(tree->GetPath());
    RememberFolder(FolderKind::kPassword, passworddir);
    auto* list = Find<wxListBox>(ID_PASSWORDFILELIST);
    if (!list) return;
    if (FillFileList(*list, passworddir, {".pvp"}, bench.logfile) != 0) {
        TraceLine("Couldn't open directory");
        return;
    }
    std::fprintf(bench.logfile, "OnPasswordDirControlSelChanged() has completed\n");
}

void PasswordPage::OnPasswordProtectAll(wxCommandEvent& /*event*/) { StartProtection(false); }

void PasswordPage::OnPasswordProtectSelected(wxCommandEvent& /*event*/) { StartProtection(true); }

void PasswordPage::StartProtection(bool selectedonly) {
    auto* list = Find<wxListBox>(ID_PASSWORDFILELIST);
    if (!list) return;
    // Protecting ends the conversion wizard's work, but patterns still waiting for Accept or
    // Decline go only when the user agrees.
    if (!discardpending()) return;
    protection.filestoprotect.clear();
    CollectFileList(*list, selectedonly, protection.filestoprotect);
    PasswordProtect();
}

void PasswordPage::PasswordProtect() {
    if (protection.filestoprotect.empty()) {
        bench.ShowMessage(
            "There are no files selected to encode with a password, please revise your "
            "selection.",
            "None Selected", wxOK);
        return;
    }
    std::string confirmation;
    {
        ConfirmedPasswordDialog dialog(bench.mainframe,
                                       "Please enter a password for the pattern(s)",
                                       wxGetPasswordFromUserPromptStr, kPasswordDialogStyle);
        if (dialog.ShowModal() == wxID_CANCEL) {
            TraceLine("VOVApp::PasswordProtect() User canceled password protection");
            return;
        }
        protection.password = FromWx(dialog.GetValue());
        confirmation = FromWx(dialog.GetConfirmation());
    }
    if (protection.password.empty()) {
        bench.ShowMessage("The password you have entered is invalid...", "Invalid Password", wxOK);
        return;
    }
    // A typing slip would lock the copies with a password nobody knows.
    if (confirmation != protection.password) {
        bench.ShowMessage("The two passwords differ, no pattern was encoded. Please try again.",
                          "Invalid Password", wxOK);
        return;
    }
    // Cancel cancels: nothing is written.
    if (!bench.ChooseOutputDirectory()) return;
    // Without a chosen directory every copy would land in the filesystem's root.
    if (bench.outputdir.empty()) {
        bench.ShowMessage("No output directory was chosen, no pattern was encoded.", "Error", wxOK);
        return;
    }
    if (SameDirectory(bench.outputdir, passworddir)) {
        bench.ShowMessage("Output directory cannot be the same as input.", "Error", wxOK);
        return;
    }

    // Copies protected earlier are replaced only when the user says so.
    const std::vector<std::string> existing =
        protection.ExistingCopies(passworddir, bench.outputdir);
    if (!existing.empty() &&
        bench.ShowMessage("These files already exist in '" + bench.outputdir + "':\n" +
                              JoinedNames(existing) + "Do you want to replace them?",
                          "Replace Files?",
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES) {
        return;
    }
    // The final box says why each failed copy failed.
    protection.trace = TerminalTrace();
    const ProtectionOutcome outcome =
        protection.Protect(passworddir, bench.outputdir, bench.logfile, WrongMagicOnStatusPage());
    bench.ShowMessage(ProtectionSummary(outcome), outcome.failed.empty() ? "Complete" : "Error",
                      wxOK);
}
