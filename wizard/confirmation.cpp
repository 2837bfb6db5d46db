// Confirmation and saving: the front entry of conversions is shown on the confirmation
// page and accepted (written as a pattern file) or declined.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstring>

#include "app/vov_app.h"
#include "pattern/file_names.h"
#include "pattern/pattern_writer.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"
#include "wizard/pattern_names.h"

namespace {

void AppendToOverview(const std::string& text) {
    if (auto* overview = Find<wxTextCtrl>(ID_CONVERTOVERVIEW)) overview->AppendText(ToWx(text));
}

void EnableButton(long id, bool enable) {
    if (auto* button = Find<wxButton>(id)) button->Enable(enable);
}

// A file (not a folder: writing over one fails on its own) already at path.
bool FileIsThere(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The name the writer's log lines start with in the program's log.
constexpr char kWriterLogName[] = "VOVApp::WriteFile";

// Why a pattern file could not be written, in words for the user: the system's reason, or
// the writer's own (its log line without the writer's and the file's name).
std::string SaveFailureReason(const Failure& failure, const std::string& path) {
    if (failure.syserror != 0) return std::strerror(failure.syserror);
    std::string reason = failure.message;
    const std::string prefix = NamedLogLine(kWriterLogName, "");
    const std::string suffix = ": '" + path + "'";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    if (reason.size() >= suffix.size() &&
        reason.compare(reason.size() - suffix.size(), suffix.size(), suffix) == 0) {
        reason.erase(reason.size() - suffix.size());
    }
    return reason.empty() ? std::string("there is nothing to write") : reason;
}

// The overview's entry of an earlier save to path in this run, marked as replaced, so that
// the overview names only one file on disk per path.
void MarkReplacedInOverview(const std::string& path) {
    auto* overview = Find<wxTextCtrl>(ID_CONVERTOVERVIEW);
    if (!overview) return;
    const std::string entry = "Pattern saved as: '" + path + "'";
    std::string text = FromWx(overview->GetValue());
    const std::size_t at = text.rfind(entry + "\n");
    if (at == std::string::npos) return;
    text.insert(at + entry.size(), " (replaced later in this run)");
    overview->SetValue(ToWx(text));
}

// Puts the cursor in the name field with its text selected, ready to be typed over.
void OfferRename(wxTextCtrl& namefield) {
    namefield.SetFocus();
    namefield.SelectAll();
}

}  // namespace

Failure VOVApp::SaveFrontPattern(const std::string& path, const std::string& name) {
    if (conversions.empty()) return MakeFailure(FailureCode::kNothingToWrite, std::string());
    return WritePatternFile(conversions.front(), path, name, logfile, kWriterLogName);
}

int VOVApp::WriteFile(const std::string& path, const std::string& name) {
    return SaveFrontPattern(path, name).status();
}

void VOVApp::UpdateConfirmationPage() {
    const int total = totalconversions;
    const int handled = total - static_cast<int>(conversions.size());
    if (auto* completed = Find<wxStaticText>(ID_COMPLETED)) {
        completed->SetLabel(wxString::Format("Completed: %d/%d", handled, total));
        completed->Update();
    }
    if (auto* name = Find<wxTextCtrl>(ID_PATTERNNAME)) {
        if (!conversions.empty()) {
            name->SetValue(ToWx(NormalizePatternName(conversions.front().patternname)));
        }
    }
    const bool pending = !conversions.empty();
    // The hint on Accept and Decline stands only while there is a pattern to accept.
    if (auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR)) {
        statusbar->SetStatusText(
            pending ? "Press 'Accept' to save the pattern, press 'Decline' to discard." : "", 0);
        statusbar->Update();
    }
    EnableButton(ID_NEXT, !pending);
    for (long id : {ID_SIMULATEPATH, ID_REVERSEORDER, ID_ACCEPT, ID_DECLINE, ID_ACCEPTALL}) {
        EnableButton(id, pending);
    }
    if (auto* page = Find<wxWindow>(ID_CONVERTPAGE3)) page->Layout();
    // The keys of the page (Enter, Alt+A, Alt+D) reach it only through a control that holds
    // the focus; a click on Next or on Accept leaves it on a button that is disabled or
    // about to be. The name field takes it while patterns wait, Next once they are done.
    if (auto* namefield = Find<wxTextCtrl>(ID_PATTERNNAME); pending && namefield) {
        OfferRename(*namefield);
    } else if (auto* next = Find<wxWindow>(ID_NEXT)) {
        next->SetFocus();
    }
    simulating = false;
    simposition = 0;
    ShowPauseState(false);
    PatternChanged();
    DrawPathPreview();
}

void VOVApp::OnNameEntered(wxCommandEvent& event) {
    if (currentpage == ID_CONVERTPAGE3) OnAccept(event);
}

void VOVApp::OnNameTyped(wxCommandEvent& /*event*/) { UpdateNameHint(); }

void VOVApp::OnAccept(wxCommandEvent& /*event*/) {
    if (conversions.empty()) return;
    std::string separator = PathSeparatorFor(outputdir);
    auto* namefield = Find<wxTextCtrl>(ID_PATTERNNAME);
    if (!namefield) return;
    const std::string name = NormalizePatternName(FromWx(namefield->GetValue()));
    // A name the file system cannot take is refused here, while it can still be changed.
    const std::string problem = PatternNameProblem(name);
    if (!problem.empty()) {
        ShowMessage(problem, "Invalid Name", wxOK | wxICON_WARNING);
        OfferRename(*namefield);
        return;
    }
    {
        const std::string target =
            outputdir + (outputdir.empty() ? std::string() : separator) + name + ".pvp";
        if (FileIsThere(target) &&
            ShowMessage("The file '" + target + "' already exists.\nDo you want to replace it?",
                        "Replace File?", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES) {
            // Kept pending, to be saved under another name.
            OfferRename(*namefield);
            return;
        }
    }
    AppendToOverview("Completed Conversion for: '" + name + "'\n");
    if (outputdir.empty()) {
        AppendToOverview("Output directory is blank, writing to current working directory.\n");
        separator.clear();
    }
    const std::string path = outputdir + separator + name + ".pvp";
    const Failure written = SaveFrontPattern(path, name);
    if (written.failed()) {
        // Not saved, so not done: the pattern stays on the page, and the user learns why at
        // once and may save it into another folder (or press Accept again to retry).
        const std::string reason = SaveFailureReason(written, path);
        AppendToOverview("Error writing pattern file to: '" + path + "': " + reason + "\n");
        const int answer = ShowMessage(
            "The pattern '" + name + "' could not be saved as '" + path + "':\n" + reason +
                "\n\nThe pattern is kept, not saved. Do you want to choose another output "
                "folder?",
            "Error Saving Pattern", wxYES_NO | wxICON_ERROR);
        if (answer == wxID_YES && ChooseOutputDirectory()) {
            wxCommandEvent retry;
            OnAccept(retry);
        } else {
            OfferRename(*namefield);
        }
        return;
    }
    // A file this run saved before now holds this pattern: its entry says so.
    MarkReplacedInOverview(path);
    AppendToOverview("Pattern saved as: '" + path + "'\n");
    conversions.erase(conversions.begin());
    UpdateConfirmationPage();
}

void VOVApp::OnDecline(wxCommandEvent& /*event*/) {
    if (conversions.empty()) return;
    tally.declined.push_back(conversions.front().patternname);
    conversions.erase(conversions.begin());
    UpdateConfirmationPage();
}

void VOVApp::UpdateNameHint() {
    auto* hint = Find<wxStaticText>(ID_NAMEHINT);
    auto* namefield = Find<wxTextCtrl>(ID_PATTERNNAME);
    if (!hint || !namefield) return;
    hint->SetLabel(ToWx(PatternNameHint(FromWx(namefield->GetValue()))));
    if (auto* page = Find<wxWindow>(ID_CONVERTPAGE3)) page->Layout();
}

void VOVApp::AppendUnsavedToOverview() {
    for (const std::string& name : tally.declined) {
        AppendToOverview("Declined: '" + name + "'\n");
    }
    for (const std::string& line : tally.notconverted) {
        AppendToOverview("Not converted: " + line + "\n");
    }
}
