// The conversion batch: listing the DXF and SVG drawings of the chosen directory, starting a
// batch and converting one file per timer tick.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>

#include "app/vov_app.h"
#include "pattern/conversion.h"
#include "svg/svg_conversion.h"
#include "ui/file_list.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"
#include "whole/whole_record.h"

namespace {

constexpr int kStepIntervalMs = 75;

// Why a drawing could not be converted: the message of the reader's failure value.
std::string FailureReason(const ConversionResult& result) {
    return result.failure.message.empty() ? std::string("the drawing could not be read")
                                          : result.failure.message;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The last line of a batch: the plain closing line when every file converted cleanly,
// otherwise how the files ended. A stopped batch says how far it came.
std::string BatchSummary(const VOVApp::BatchTally& tally, int stoppedafter) {
    std::string opening;
    if (stoppedafter >= 0) {
        opening = "Stopped after " + std::to_string(stoppedafter) + " of " +
                  Plural(tally.total, "file", "files");
    } else if (tally.issues == 0 && tally.failed == 0) {
        return "All files have been converted, please hit 'Next'\n";
    } else {
        opening = "Finished " + Plural(tally.total, "file", "files");
    }
    return opening + ": " + std::to_string(tally.converted) + " converted, " +
           std::to_string(tally.issues) + " with possible issues, " + std::to_string(tally.failed) +
           " failed, please hit 'Next'\n";
}

// "File N of M" and the bar under the status text.
void ShowBatchProgress(int done, int total, int current) {
    if (auto* gauge = Find<wxGauge>(ID_CONVERTPROGRESS)) {
        gauge->SetRange(total > 0 ? total : 1);
        gauge->SetValue(done);
    }
    if (auto* count = Find<wxStaticText>(ID_CONVERTCOUNT)) {
        count->SetLabel(current > 0 ? wxString::Format("File %d of %d", current, total)
                                    : wxString::Format("%d of %d files done", done, total));
    }
}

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
    RememberFolder(FolderKind::kConvert, convertdir);
    std::fprintf(logfile, "Selected dir: %s\n", convertdir.c_str());
    std::fflush(logfile);
    auto* list = Find<wxListBox>(ID_CONVERTFILELIST);
    if (!list) return;
    if (FillFileList(*list, convertdir, {".dxf", ".svg"}, logfile) != 0) {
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
    // Cancel cancels: no batch, and the page stays as it is.
    if (!ChooseOutputDirectory()) {
        filestoconvert.clear();
        return;
    }
    ShowPage(ID_CONVERTPAGE2);
}

void VOVApp::StartTally() {
    tally = BatchTally();
    tally.total = static_cast<int>(filestoconvert.size());
    ShowBatchProgress(0, tally.total, tally.total > 0 ? 1 : 0);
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
    } else if (currentpage == ID_CONVERTPAGE3 && simulating && !simulationpaused) {
        DrawPathPreview();
    }
}

void VOVApp::ConvertNextFile() {
    const std::string file = filestoconvert.front();
    TraceLine("convertpage2, filestoconvert.size()>0");
    auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR);
    if (!statusbar) return;
    auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS);
    if (!status) return;

    // Show the line before the parse, which may take a while on a large drawing.
    const int total = tally.total > 0 ? tally.total : static_cast<int>(filestoconvert.size());
    const int done = total - static_cast<int>(filestoconvert.size());
    ShowBatchProgress(done, total, done + 1);
    const wxString processing = ToWx("Processing: '" + file + "'... ");
    statusbar->SetStatusText(processing, 0);
    statusbar->Update();
    status->AppendText(processing);
    status->Update();

    DxfLib record;
    record.trace = TerminalTrace();
    ConversionResult result;
    auto* whole = Find<wxCheckBox>(ID_WHOLEDRAWING);
    // An SVG drawing has no other conversion than the whole-drawing one.
    if (IsSvgName(file) || (whole && whole->GetValue())) {
        WholeOptions options;
        auto* retrace = Find<wxCheckBox>(ID_RETRACE);
        options.retrace = !retrace || retrace->GetValue();
        WholeResult figures;
        result = ConvertWholeDrawingFile(convertdir, file, options, record, figures);
        // Runs, jumps and lengths of the route, before the outcome line.
        const std::string described = DescribeWholeResult(figures);
        if (!described.empty()) status->AppendText(ToWx(described + ". "));
    } else {
        result = ConvertDxfFile(convertdir, file, record);
    }
    switch (result.outcome) {
        case ConversionOutcome::kFailed: {
            const std::string reason = FailureReason(result);
            status->AppendText(ToWx("Conversion failed: " + reason + "\n"));
            tally.notconverted.push_back(file + ": " + reason);
            ++tally.failed;
            break;
        }
        case ConversionOutcome::kNoPattern:
            tally.notconverted.push_back(file + ": no pattern found inside the drawing");
            ++tally.failed;
            break;
        case ConversionOutcome::kSuccess:
            ++tally.converted;
            break;
        case ConversionOutcome::kIssues:
            // Why, when several paths are not the reason.
            if (!result.issue.empty()) status->AppendText(ToWx(result.issue + ". "));
            ++tally.issues;
            break;
    }
    status->AppendText(OutcomeStatusText(result.outcome));
    if (OutcomeKeepsRecord(result.outcome)) conversions.push_back(std::move(record));
    TraceLine("done with: " + file);
    if (TraceOnTerminal()) std::fflush(stdout);

    filestoconvert.erase(filestoconvert.begin());
    if (!filestoconvert.empty()) {
        ShowBatchProgress(done + 1, total, done + 2);
        return;
    }
    FinishBatch(false);
}

// The "Stop" button is handled between two steps, so the drawing in hand is always done.
void VOVApp::OnStopBatch(wxCommandEvent& /*event*/) {
    if (currentpage != ID_CONVERTPAGE2 || filestoconvert.empty()) return;
    const int done = tally.converted + tally.issues + tally.failed;
    tally.total = std::max(tally.total, done + static_cast<int>(filestoconvert.size()));
    // The overview names the drawings the batch did not reach, like those that failed.
    for (const std::string& file : filestoconvert) {
        tally.notconverted.push_back(file + ": the batch was stopped before it");
    }
    filestoconvert.clear();
    FinishBatch(true);
}

// Ends the batch, whether every file was converted or the user stopped it: the summary line,
// "Next" to the confirmation of what was converted.
void VOVApp::FinishBatch(bool stopped) {
    const int done = tally.converted + tally.issues + tally.failed;
    if (tally.total < done) tally.total = done;
    ShowBatchProgress(stopped ? done : tally.total, tally.total, 0);
    if (auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR)) {
        statusbar->SetStatusText(wxEmptyString, 0);
        statusbar->Update();
    }
    if (auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS)) {
        status->AppendText(ToWx(BatchSummary(tally, stopped ? done : -1)));
    }
    if (auto* stop = Find<wxButton>(ID_STOPBATCH)) stop->Disable();
    if (auto* next = Find<wxButton>(ID_NEXT)) {
        next->Enable(true);
        next->Update();
    }
    totalconversions = static_cast<int>(conversions.size());
}
