// Confirmation and saving: the front entry of conversions is shown on the confirmation
// page and accepted (written as a pattern file) or declined.
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/vov_app.h"
#include "pattern/file_names.h"
#include "pattern/pattern_writer.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

void AppendToOverview(const std::string& text) {
    if (auto* overview = Find<wxTextCtrl>(ID_CONVERTOVERVIEW)) overview->AppendText(ToWx(text));
}

void EnableButton(long id, bool enable) {
    if (auto* button = Find<wxButton>(id)) button->Enable(enable);
}

}  // namespace

int VOVApp::WriteFile(const std::string& path, const std::string& name) {
    if (conversions.empty()) return -1;
    return WritePatternFile(conversions.front(), path, name, logfile).status();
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
    EnableButton(ID_NEXT, !pending);
    for (long id : {ID_SIMULATEPATH, ID_REVERSEORDER, ID_ACCEPT, ID_DECLINE, ID_ACCEPTALL}) {
        EnableButton(id, pending);
    }
    if (auto* page = Find<wxWindow>(ID_CONVERTPAGE3)) page->Layout();
    simulating = false;
    simposition = 0;
    DrawPathPreview();
}

void VOVApp::OnAccept(wxCommandEvent& /*event*/) {
    if (conversions.empty()) return;
    std::string separator = PathSeparatorFor(outputdir);
    auto* namefield = Find<wxTextCtrl>(ID_PATTERNNAME);
    if (!namefield) return;
    const std::string name = NormalizePatternName(FromWx(namefield->GetValue()));
    AppendToOverview("Completed Conversion for: '" + name + "'\n");
    if (outputdir.empty()) {
        AppendToOverview("Output directory is blank, writing to current working directory.\n");
        separator.clear();
    }
    const std::string path = outputdir + separator + name + ".pvp";
    if (WriteFile(path, name) == 0) {
        AppendToOverview("Pattern saved as: '" + path + "'\n");
    } else {
        AppendToOverview("Error writing pattern file to: '" + path + "'\n");
    }
    conversions.erase(conversions.begin());
    UpdateConfirmationPage();
}

void VOVApp::OnDecline(wxCommandEvent& /*event*/) {
    if (conversions.empty()) return;
    conversions.erase(conversions.begin());
    UpdateConfirmationPage();
}
