// The conversion batch: listing the DXF and SVG drawings of the chosen directory, and showing
// each result of a batch as the session reports it, in list order, on the timer's ticks, while
// the session converts the drawings on worker threads.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <limits>

#include "ui/convert_pages.h"
#include "ui/file_list.h"
#include "ui/find_window.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/workbench.h"
#include "ui/wx_text.h"
#include "wizard/conversion_wizard.h"

namespace {

constexpr int kStepIntervalMs = 75;

}  // namespace

void ConversionWizard::OnConvertDirControlSelChanged(wxTreeEvent& /*event*/) {
    if (currentpage != ID_CONVERTPAGE1) return;
    std::fprintf(bench.logfile, "VOVApp::OnConvertDirControlSelChanged()\n");
    wxGenericDirCtrl* tree = pages.page1 ? &pages.page1->Tree() : nullptr;
    if (!tree) {
        std::fprintf(bench.logfile,
                     "VOVApp::OnConvertDirControlSelChanged() Unable to find "
                     "ID_CONVERTDIRCONTROL\n");
        return;
    }
    convertdir = FromWx(tree->GetPath());
    RememberFolder(FolderKind::kConvert, convertdir);
    std::fprintf(bench.logfile, "Selected dir: %s\n", convertdir.c_str());
    std::fflush(bench.logfile);
    if (FillFileList(pages.page1->Files(), convertdir, {".dxf", ".svg"}, bench.logfile) != 0) {
        std::fprintf(bench.logfile, "Couldn't open directory\n");
        return;
    }
    std::fprintf(bench.logfile, "OnConvertDirControlSelChanged() has completed\n");
}

void ConversionWizard::ShowBatchStart() {
    const int total = batch.tally.total;
    pages.page2->ShowProgress(0, total, total > 0 ? 1 : 0);
    // The first results show at the next step, not after the start-up's long first tick.
    if (steptimer.IsRunning()) steptimer.Start(kStepIntervalMs, wxTIMER_CONTINUOUS);
}

void ConversionWizard::OnStepTimer(wxTimerEvent& /*event*/) {
    steptimer.Stop();
    if (currentpage == ID_CONVERTPAGE2 && batch.Running()) {
        // Whatever the workers have finished is shown now; the window never waits for them.
        batch.Report(reports, false, std::numeric_limits<std::size_t>::max());
    } else {
        TimerStep();
    }
    steptimer.Start(kStepIntervalMs, wxTIMER_CONTINUOUS);
}

void ConversionWizard::TimerStep() {
    if (currentpage == ID_CONVERTPAGE2 && batch.Running()) {
        batch.Report(reports, true, 1);
    } else if (currentpage == ID_CONVERTPAGE3 && simulating && !simulationpaused) {
        DrawPathPreview();
    }
}

void ConversionWizard::FileConverted(const ConvertedFile& converted, const BatchTally& tally) {
    const wxString processing = ToWx("Processing: '" + converted.file + "'... ");
    if (auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR)) statusbar->SetStatusText(processing, 0);
    pages.page2->AppendStatus(processing + ToWx(converted.status));
    const int done = tally.done();
    if (done < tally.total) pages.page2->ShowProgress(done, tally.total, done + 1);
}

// The "Stop" button ends the batch at once: the drawings the workers hold are dropped.
void ConversionWizard::OnStopBatch(wxCommandEvent& /*event*/) {
    if (currentpage != ID_CONVERTPAGE2) return;
    batch.Stop(reports);
}

// Ends the batch, whether every file was converted or the user stopped it: the summary line,
// "Next" to the confirmation of what was converted.
void ConversionWizard::BatchFinished(const BatchTally& tally, bool stopped) {
    pages.page2->ShowProgress(stopped ? tally.done() : tally.total, tally.total, 0);
    if (auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR)) {
        statusbar->SetStatusText(wxEmptyString, 0);
        statusbar->Update();
    }
    pages.page2->AppendStatus(ToWx(BatchSummary(tally, stopped)));
    pages.page2->EnableStop(false);
    if (auto* next = Find<wxButton>(ID_NEXT)) {
        next->Enable(true);
        next->Update();
    }
}
