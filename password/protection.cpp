// The password page: listing the pattern files of a directory and writing password
// protected copies of all or the selected ones into another directory.
#include <sys/stat.h>
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstdio>

#include "app/vov_app.h"
#include "password/password_dialog.h"
#include "password/same_directory.h"
#include "pattern/file_names.h"
#include "pattern/password.h"
#include "ui/file_list.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

constexpr long kPasswordDialogStyle = wxOK | wxCANCEL | wxCENTRE;
// A final box naming hundreds of files would not fit on the screen; the log names them all.
constexpr std::size_t kMostFailuresNamed = 20;

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kMostFailuresNamed; ++i) {
        text += names[i] + "\n";
    }
    if (names.size() > kMostFailuresNamed) {
        text += "and " + std::to_string(names.size() - kMostFailuresNamed) + " more\n";
    }
    return text;
}

std::string ProtectionSummary(std::size_t protectedcount, std::size_t total,
                              const std::vector<std::string>& failed) {
    if (failed.empty()) {
        return protectedcount == 1 ? std::string("1 pattern protected")
                                   : std::to_string(protectedcount) + " patterns protected";
    }
    std::string text = std::to_string(protectedcount) + " of " + std::to_string(total) +
                       " patterns encoded with password. These files could not be protected:\n";
    text += Joined(failed);
    text += "See pvconv.log for the reasons.";
    return text;
}

}  // namespace

int VOVApp::SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                               const std::string& secret) {
    // A file with a foreign magic is reported on the conversion status page, where the
    // user finds the conversion messages.
    auto onwrongmagic = [](const std::string& message) {
        if (auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS)) status->AppendText(ToWx(message));
    };
    return ::SetPatternPassword(infilename, outfilename, secret, logfile, StdoutTrace(),
                                onwrongmagic, "VOVApp::SetPatternPassword")
        .status();
}

void VOVApp::OnPasswordDirControlSelChanged(wxTreeEvent& /*event*/) {
    if (mainnotebook->GetSelection() != 1) return;
    std::fprintf(logfile, "VOVApp::OnPasswordDirControlSelChanged()\n");
    auto* tree = Find<wxGenericDirCtrl>(ID_PASSWORDDIRCONTROL);
    if (!tree) {
        std::printf(
            "VOVApp::OnPasswordDirControlSelChanged() Unable to find ID_PASSWORDDIRCONTROL\n");
        return;
    }
    passworddir = FromWx(tree->GetPath());
    RememberFolder(FolderKind::kPassword, passworddir);
    auto* list = Find<wxListBox>(ID_PASSWORDFILELIST);
    if (!list) return;
    if (FillFileList(*list, passworddir, {".pvp"}, logfile) != 0) {
        std::printf("Couldn't open directory\n");
        return;
    }
    std::fprintf(logfile, "OnPasswordDirControlSelChanged() has completed\n");
}

void VOVApp::OnPasswordProtectAll(wxCommandEvent& /*event*/) { StartProtection(false); }

void VOVApp::OnPasswordProtectSelected(wxCommandEvent& /*event*/) { StartProtection(true); }

void VOVApp::StartProtection(bool selectedonly) {
    auto* list = Find<wxListBox>(ID_PASSWORDFILELIST);
    if (!list) return;
    // Protecting ends the conversion wizard's work, but patterns still waiting for Accept or
    // Decline go only when the user agrees.
    if (!MayDiscardPendingPatterns()) return;
    filestoprotect.clear();
    conversions.clear();
    CollectFileList(*list, selectedonly, filestoprotect);
    PasswordProtect();
}

void VOVApp::PasswordProtect() {
    if (filestoprotect.empty()) {
        ShowMessage(
            "There are no files selected to encode with a password, please revise your "
            "selection.",
            "None Selected", wxOK);
        return;
    }
    std::string confirmation;
    {
        ConfirmedPasswordDialog dialog(mainframe, "Please enter a password for the pattern(s)",
                                       wxGetPasswordFromUserPromptStr, kPasswordDialogStyle);
        if (dialog.ShowModal() == wxID_CANCEL) {
            std::printf("VOVApp::PasswordProtect() User canceled password protection\n");
            return;
        }
        password = FromWx(dialog.GetValue());
        confirmation = FromWx(dialog.GetConfirmation());
    }
    if (password.empty()) {
        ShowMessage("The password you have entered is invalid...", "Invalid Password", wxOK);
        return;
    }
    // A typing slip would lock the copies with a password nobody knows.
    if (confirmation != password) {
        ShowMessage("The two passwords differ, no pattern was encoded. Please try again.",
                    "Invalid Password", wxOK);
        return;
    }
    // Cancel cancels: nothing is written.
    if (!ChooseOutputDirectory()) return;
    // Without a chosen directory every copy would land in the filesystem's root.
    if (outputdir.empty()) {
        ShowMessage("No output directory was chosen, no pattern was encoded.", "Error", wxOK);
        return;
    }
    if (SameDirectory(outputdir, passworddir)) {
        ShowMessage("Output directory cannot be the same as input.", "Error", wxOK);
        return;
    }

    const std::string separator = PathSeparatorFor(passworddir);
    // Copies protected earlier are replaced only when the user says so.
    std::vector<std::string> existing;
    for (const std::string& entry : filestoprotect) {
        if (Exists(outputdir + separator + entry)) existing.push_back(entry);
    }
    if (!existing.empty() &&
        ShowMessage("These files already exist in '" + outputdir + "':\n" + Joined(existing) +
                        "Do you want to replace them?",
                    "Replace Files?", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES) {
        return;
    }
    std::vector<std::string> failed;
    for (const std::string& entry : filestoprotect) {
        const std::string input = passworddir + separator + entry;
        const std::string output = outputdir + separator + entry;
        if (SetPatternPassword(input, output, password) != 0) {
            std::fprintf(logfile, "VOVApp::PasswordProtect() encountered error with: '%s'\n",
                         input.c_str());
            failed.push_back(entry);
        }
    }
    // The final box sends the user to the log for the reasons: have them there already.
    std::fflush(logfile);
    const std::size_t total = filestoprotect.size();
    filestoprotect.clear();
    ShowMessage(ProtectionSummary(total - failed.size(), total, failed),
                failed.empty() ? "Complete" : "Error", wxOK);
}
