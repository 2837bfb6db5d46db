// The password page: listing the pattern files of a directory and writing password
// protected copies of all or the selected ones into another directory.
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstdio>

#include "app/vov_app.h"
#include "password/same_directory.h"
#include "pattern/file_names.h"
#include "pattern/password.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"
#include "wizard/file_list.h"

namespace {

constexpr long kPasswordDialogStyle = wxOK | wxCANCEL | wxCENTRE;
// A final box naming hundreds of files would not fit on the screen; the log names them all.
constexpr std::size_t kMostFailuresNamed = 20;

std::string ProtectionSummary(std::size_t protectedcount, std::size_t total,
                              const std::vector<std::string>& failed) {
    if (failed.empty()) return "All Patterns encoded with password";
    std::string text = std::to_string(protectedcount) + " of " + std::to_string(total) +
                       " patterns encoded with password. These files could not be protected:\n";
    for (std::size_t i = 0; i < failed.size() && i < kMostFailuresNamed; ++i) {
        text += failed[i] + "\n";
    }
    if (failed.size() > kMostFailuresNamed) {
        text += "and " + std::to_string(failed.size() - kMostFailuresNamed) + " more\n";
    }
    text += "See pvconv.log for the reasons.";
    return text;
}

}  // namespace

int VOVApp::SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                               const std::string& password) {
    // A file with a foreign magic is reported on the conversion status page, where the
    // user finds the conversion messages.
    auto onwrongmagic = [](const std::string& message) {
        if (auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS)) status->AppendText(ToWx(message));
    };
    return ::SetPatternPassword(infilename, outfilename, password, logfile, StdoutTrace(),
                                onwrongmagic)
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
    auto* list = Find<wxListBox>(ID_PASSWORDFILELIST);
    if (!list) return;
    if (FillFileList(*list, passworddir, ".pvp", logfile) != 0) {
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
    {
        wxPasswordEntryDialog dialog(mainframe, "Please enter a password for the pattern(s)",
                                     wxGetPasswordFromUserPromptStr, wxEmptyString,
                                     kPasswordDialogStyle);
        if (dialog.ShowModal() == wxID_CANCEL) {
            std::printf("VOVApp::PasswordProtect() User canceled password protection\n");
            return;
        }
        password = FromWx(dialog.GetValue());
    }
    if (password.empty()) {
        ShowMessage("The password you have entered is invalid...", "Invalid Password", wxOK);
        return;
    }
    ChooseOutputDirectory();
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
