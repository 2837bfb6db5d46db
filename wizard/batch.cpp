// The conversion batch: listing the DXF files of the chosen directory, starting a batch,
// asking for the output directory and converting one file per timer tick.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>

#include "app/vov_app.h"
#include "pattern/conversion.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"
#include "whole/whole_record.h"
#include "wizard/file_list.h"

namespace {

constexpr int kStepIntervalMs = 75;

}  // namespace

void VOVApp::OnConvertDirControlSelChanged(wxTreeEvent& /*event*/) {
    if (currentpage != ID_CONVERTPAGE1) return;
    std::fprintf(logfile, "VOVApp::OnConvertDirControlSelChanged()\n");
    auto* tree = Find<wxGenericDirCtrl>(ID_CONVERTDIRCONTROL);
    if (!tree) {
        std::fprintf(logfile,
                     "VOVApp::OnConvertDirControlSelChanged() Unable to find "
                     "ID_CONVERTDIRCONTROL\n");
        return;
    }
    convertdir = FromWx(tree->GetPath());
    std::fprintf(logfile, "Selected dir: %s\n", convertdir.c_str());
    std::fflush(logfile);
    auto* list = Find<wxListBox>(ID_CONVERTFILELIST);
    if (!list) return;
    if (FillFileList(*list, convertdir, ".dxf", logfile) != 0) {
        std::fprintf(logfile, "Couldn't open directory\n");
        return;
    }
    std::fprintf(logfile, "OnConvertDirControlSelChanged() has completed\n");
}

void VOVApp::OnConvertAll(wxCommandEvent& /*event*/) { StartBatch(false); }

void VOVApp::OnConvertSelected(wxCommandEvent& /*event*/) { StartBatch(true); }

void VOVApp::StartBatch(bool selectedonly) {
    auto* list = Find<wxListBox>(ID_CONVERTFILELIST);
    if (!list) return;
    filestoconvert.clear();
    conversions.clear();
    CollectFileList(*list, selectedonly, filestoconvert);
    if (filestoconvert.empty()) {
        ShowMessage("There are no DXF files selected to convert, please revise your selection.",
                    "None Selected", wxOK);
        return;
    }
    ChooseOutputDirectory();
    ShowPage(ID_CONVERTPAGE2);
}

void VOVApp::ChooseOutputDirectory() {
    std::string chosen;
    if (outputdirectoryquestion) {
        if (outputdirectoryquestion(outputdir, chosen)) outputdir = chosen;
        return;
    }
    wxDirDialog dialog(mainframe, "Choose Pattern Output Directory", ToWx(outputdir),
                       wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "dirdialog");
    if (dialog.ShowModal() == wxID_OK) outputdir = FromWx(dialog.GetPath());
}

void VOVApp::OnStepTimer(wxTimerEvent& /*event*/) {
    if (!steptimer) return;
    steptimer->Stop();
    TimerStep();
    steptimer->Start(kStepIntervalMs, wxTIMER_CONTINUOUS);
}

void VOVApp::TimerStep() {
    if (currentpage == ID_CONVERTPAGE2 && !filestoconvert.empty()) {
        ConvertNextFile();
    } else if (currentpage == ID_CONVERTPAGE3 && simulating) {
        DrawPathPreview();
    }
}

void VOVApp::ConvertNextFile() {
    const std::string file = filestoconvert.front();
    std::printf("convertpage2, filestoconvert.size()>0\n");
    auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR);
    if (!statusbar) return;
    auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS);
    if (!status) return;

    // Show the line before the parse, which may take a while on a large drawing.
    const wxString processing = ToWx("Processing: '" + file + "'... ");
    statusbar->SetStatusText(processing, 0);
    statusbar->Update();
    status->AppendText(processing);
    status->Update();

    DxfLib record;
    ConversionResult result;
    auto* whole = Find<wxCheckBox>(ID_WHOLEDRAWING);
    if (whole && whole->GetValue()) {
        WholeOptions options;
        auto* retrace = Find<wxCheckBox>(ID_RETRACE);
        options.retrace = !retrace || retrace->GetValue();
        WholeResult figures;
        result = ConvertWholeDxfFile(convertdir, file, options, record, figures);
    } else {
        result = ConvertDxfFile(convertdir, file, record);
    }
    status->AppendText(OutcomeStatusText(result.outcome));
    if (OutcomeKeepsRecord(result.outcome)) conversions.push_back(std::move(record));
    std::printf("done with: %s\n", file.c_str());
    std::fflush(stdout);

    filestoconvert.erase(filestoconvert.begin());
    if (!filestoconvert.empty()) return;

    statusbar->SetStatusText(wxEmptyString, 0);
    statusbar->Update();
    status->AppendText("All files have been converted, please hit 'Next'\n");
    if (auto* next = Find<wxButton>(ID_NEXT)) {
        next->Enable(true);
        next->Update();
    }
    totalconversions = static_cast<int>(conversions.size());
}
