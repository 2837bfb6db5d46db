// The conversion wizard: the four pages of the conversion tab, the batch they show and the
// pending patterns they confirm. The batch's state lives in its session; the wizard shows
// what the session reports and passes the user's choices on. Its handlers' definitions live
// with their step: wizard/navigation.cpp, batch.cpp, preview_page.cpp, confirmation.cpp.
#pragma once

#include <wx/bitmap.h>

#include <string>

#include "session/conversion_session.h"

class ConvertPage1;
class ConvertPage2;
class ConvertPage3;
class ConvertPage4;
class Workbench;
class wxBoxSizer;
class wxCommandEvent;
class wxIdleEvent;
class wxPaintEvent;
class wxPanel;
class wxTimer;
class wxTimerEvent;
class wxTreeEvent;

class ConversionWizard {
public:
    // bench holds the main window, the log and the output folder; steptimer drives the
    // batch's steps and the simulation.
    ConversionWizard(Workbench& bench, wxTimer& steptimer);
    ConversionWizard(const ConversionWizard&) = delete;
    ConversionWizard& operator=(const ConversionWizard&) = delete;

    // Wizard navigation (wizard/navigation.cpp).
    void ShowPage(int page);
    void OnNext(wxCommandEvent& event);
    void OnMenuConvert(wxCommandEvent& event);
    void OnMenuPassword(wxCommandEvent& event);
    void OnAcceptAll(wxCommandEvent& event);
    // Asks before patterns not yet accepted or declined are dropped; true when there are
    // none or the user agreed.
    bool MayDiscardPendingPatterns();
    // The page panel is never smaller than the largest page needs.
    void KeepEveryPageWhole();

    // Conversion batch (wizard/batch.cpp).
    void OnConvertDirControlSelChanged(wxTreeEvent& event);
    void OnConvertAll(wxCommandEvent& event);
    void OnConvertSelected(wxCommandEvent& event);
    // Shows the drawings the workers have finished since the last tick, in list order, or
    // moves a running simulation on.
    void OnStepTimer(wxTimerEvent& event);
    // Ends a running batch: what was reported stays, nothing more is reported.
    void OnStopBatch(wxCommandEvent& event);
    // One step: the next drawing of a running batch is shown (waited for when the workers
    // are not done with it), or a running simulation moves on.
    void TimerStep();
    // The batch's reports.
    void FileConverted(const ConvertedFile& converted, const BatchTally& tally);
    void BatchFinished(const BatchTally& tally, bool stopped);

    // Path preview and simulation (wizard/preview_page.cpp).
    void OnIdle(wxIdleEvent& event);
    void DrawPathPreview();
    void OnConvertSimulatePathClick(wxCommandEvent& event);
    void OnConvertReverseOrder(wxCommandEvent& event);
    // Holds or resumes a running simulation.
    void OnPauseSimulation(wxCommandEvent& event);
    // To be called whenever the pattern shown (the front pending pattern) changes.
    void PatternChanged();

    // Confirmation and saving (wizard/confirmation.cpp).
    void UpdateConfirmationPage();
    void OnAccept(wxCommandEvent& event);
    void OnDecline(wxCommandEvent& event);
    void OnNameEntered(wxCommandEvent& event);
    void OnNameTyped(wxCommandEvent& event);
    // Tells below the name field whether the typed name will be cut or cannot be used.
    void UpdateNameHint();
    // Writes the front pending pattern to path under name; -1 when there is none.
    int WriteFile(const std::string& path, const std::string& name);

    int currentpage = -1;
    bool simulating = false;
    int simposition = 0;
    // A running simulation stands still while paused.
    bool simulationpaused = false;
    std::string convertdir;
    // The conversion batch: files still to report, pending patterns, the tally.
    ConversionSession batch;

    // Number of preview frames drawn so far (an idle pass with nothing changed draws none).
    unsigned previewdraws = 0;
    // The preview frame the window shows (empty before the first one is drawn).
    const wxBitmap& PreviewFrame() const { return preview.bitmap; }
    // Raised by every change of the pattern shown; the preview redraws when it moves on.
    unsigned long patternrevision = 0;

private:
    void DiscardWizardWork();
    void StartBatch(bool selectedonly);
    void ShowBatchStart();
    void OnPreviewPaint(wxPaintEvent& event);
    bool PreviewIsCurrent(int width, int height) const;
    void ShowPauseState(bool paused);
    void AppendUnsavedToOverview();

    Workbench& bench;
    wxTimer& steptimer;
    // Hands the batch's reports to FileConverted and BatchFinished.
    BatchReports reports;

    // ShowPage's own state: found or made on its first call and kept afterwards.
    struct Pages {
        wxPanel* pagepanel = nullptr;
        wxBoxSizer* pagesizer = nullptr;
        int switchcount = 0;
        ConvertPage1* page1 = nullptr;
        ConvertPage2* page2 = nullptr;
        ConvertPage3* page3 = nullptr;
        ConvertPage4* page4 = nullptr;
    } pages;

    // The last preview frame and what it shows, so that an idle pass with nothing changed
    // leaves the picture as it is and a repaint of the window shows it again.
    struct Frame {
        wxBitmap bitmap;
        bool drawn = false;
        bool simulating = false;
        unsigned long revision = 0;
    } preview;
};
