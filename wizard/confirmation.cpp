// Confirmation and saving: the front pending pattern of the batch is shown on the confirmation
// page and accepted (written as a pattern file) or declined.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "pattern/file_names.h"
#include "pattern/pattern_names.h"
#include "session/plain_reason.h"
#include "ui/convert_pages.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/workbench.h"
#include "ui/wx_text.h"
#include "wizard/conversion_wizard.h"

namespace {

void AppendToOverview(wxTextCtrl& overview, const std::string& text) {
    overview.AppendText(ToWx(text));
}

void EnableButton(long id, bool enable) {
    if (auto* button = Find<wxButton>(id)) button->Enable(enable);
}

// A file (not a folder: writing over one fails on its own) already at path.
bool FileIsThere(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Why a pattern file could not be written, in words for the user.
std::string SaveFailureReason(const Failure& failure, const std::string& path) {
    const std::string reason = PlainReason(failure, {path});
    return reason.empty() ? std::string("there is nothing to write") : reason;
}

// The overview's entry of an earlier save to path in this run, marked as replaced, so that
// the overview names only one file on disk per path.
void MarkReplacedInOverview(wxTextCtrl& overview, const std::string& path) {
    const std::string entry = "Pattern saved as: '" + path + "'";
    std::string text = FromWx(overview.GetValue());
    const std::size_t at = text.rfind(entry + "\n");
    if (at == std::string::npos) return;
    text.insert(at + entry.size(), " (replaced later in this run)");
    overview.SetValue(ToWx(text));
}

// Puts the cursor in the name field with its text selected, ready to be typed over.
void OfferRename(wxTextCtrl& namefield) {
    namefield.SetFocus();
    namefield.SelectAll();
}

}  // namespace

int ConversionWizard::WriteFile(const std::string& path, const std::string& name) {
    return batch.SaveFront(path, name, bench.logfile).status();
}

void ConversionWizard::UpdateConfirmationPage() {
    const int total = batch.totalconversions;
    const int handled = total - static_cast<int>(batch.conversions.size());
    ConvertPage3& page = *pages.page3;
    page.Completed().SetLabel(wxString::Format("Completed: %d/%d", handled, total));
    page.Completed().Update();
    if (!batch.conversions.empty()) {
        page.NameField().SetValue(ToWx(NormalizePatternName(batch.conversions.front().name)));
    }
    const bool pending = !batch.conversions.empty();
    // The hint on Accept and Decline stands only while there is a pattern to accept.
    if (auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR)) {
        statusbar->SetStatusText(
            pending ? "Press 'Accept' to save the pattern, press 'Decline' to discard." : "", 0);
        statusbar->Update();
    }
    EnableButton(ID_NEXT, !pending);
    page.EnableActions(pending);
    page.Layout();
    // The keys of the page (Enter, Alt+A, Alt+D) reach it only through a control that holds
    // the focus; a click on Next or on Accept leaves it on a button that is disabled or
    // about to be. The name field takes it while patterns wait, Next once they are done.
    if (pending) {
        OfferRename(page.NameField());
    } else if (auto* next = Find<wxWindow>(ID_NEXT)) {
        next->SetFocus();
    }
    simulating = false;
    simposition = 0;
    ShowPauseState(false);
    PatternChanged();
    DrawPathPreview();
}

void ConversionWizard::OnNameEntered(wxCommandEvent& event) {
    if (currentpage == ID_CONVERTPAGE3) OnAccept(event);
}

void ConversionWizard::OnNameTyped(wxCommandEvent& /*event*/) { UpdateNameHint(); }

void ConversionWizard::OnAccept(wxCommandEvent& /*event*/) {
    if (batch.conversions.empty()) return;
    wxTextCtrl& overview = pages.page4->Overview();
    std::string separator = PathSeparatorFor(bench.outputdir);
    wxTextCtrl* namefield = &pages.page3->NameField();
    const std::string name = NormalizePatternName(FromWx(namefield->GetValue()));
    // A name the file system cannot take is refused here, while it can still be changed.
    const std::string problem = PatternNameProblem(name);
    if (!problem.empty()) {
        bench.ShowMessage(problem, "Invalid Name", wxOK | wxICON_WARNING);
        OfferRename(*namefield);
        return;
    }
    {
        const std::string target =
            bench.outputdir + (bench.outputdir.empty() ? std::string() : separator) + name + ".pvp";
        if (FileIsThere(target) &&
            bench.ShowMessage(
                "The file '" + target + "' already exists.\nDo you want to replace it?",
                "Replace File?", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES) {
            // Kept pending, to be saved under another name.
            OfferRename(*namefield);
            return;
        }
    }
    AppendToOverview(overview, "Completed Conversion for: '" + name + "'\n");
    if (bench.outputdir.empty()) {
        AppendToOverview(overview,
                         "Output directory is blank, writing to current working directory.\n");
        separator.clear();
    }
    const std::string path = bench.outputdir + separator + name + ".pvp";
    const Failure written = batch.AcceptFront(path, name, bench.logfile);
    if (written.failed()) {
        // Not saved, so not done: the pattern stays on the page, and the user learns why at
        // once and may save it into another folder (or press Accept again to retry).
        const std::string reason = SaveFailureReason(written, path);
        AppendToOverview(overview,
                         "Error writing pattern file to: '" + path + "': " + reason + "\n");
        const int answer = bench.ShowMessage(
            "The pattern '" + name + "' could not be saved as '" + path + "':\n" + reason +
                "\n\nThe pattern is kept, not saved. Do you want to choose another output "
                "folder?",
            "Error Saving Pattern", wxYES_NO | wxICON_ERROR);
        if (answer == wxID_YES && bench.ChooseOutputDirectory()) {
            wxCommandEvent retry;
            OnAccept(retry);
        } else {
            OfferRename(*namefield);
        }
        return;
    }
    // A file this run saved before now holds this pattern: its entry says so.
    MarkReplacedInOverview(overview, path);
    AppendToOverview(overview, "Pattern saved as: '" + path + "'\n");
    UpdateConfirmationPage();
}

void ConversionWizard::OnDecline(wxCommandEvent& /*event*/) {
    if (batch.conversions.empty()) return;
    batch.DeclineFront();
    UpdateConfirmationPage();
}

void ConversionWizard::UpdateNameHint() {
    if (!pages.page3) return;  // a text event while the page is being built
    ConvertPage3& page = *pages.page3;
    const wxString text = ToWx(PatternNameHint(FromWx(page.NameField().GetValue())));
    page.NameHint().SetLabel(text);
    // The label's lines may end in an ellipsis; the tip holds the whole hint.
    page.NameHint().SetToolTip(text);
    page.Layout();
}

void ConversionWizard::AppendUnsavedToOverview() {
    wxTextCtrl& overview = pages.page4->Overview();
    for (const std::string& name : batch.tally.declined) {
        AppendToOverview(overview, "Declined: '" + name + "'\n");
    }
    for (const std::string& line : batch.tally.notconverted) {
        AppendToOverview(overview, "Not converted: " + line + "\n");
    }
}
