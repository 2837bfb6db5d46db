// The application object. The workflows' state lives in toolkit-free sessions (session/):
// the conversion batch and the password protection; the toolkit owns the windows. Every
// event handler of the program is a member, and its definition lives with its workflow:
// app/ (start-up, exit, About, event routing), wizard/ (conversion), password/ (password
// protection).
#pragma once

#include <wx/app.h>
#include <wx/bitmap.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "session/conversion_session.h"
#include "session/protection_session.h"

class ConvertPage1;
class ConvertPage2;
class ConvertPage3;
class ConvertPage4;
class MainFrame;
class wxBoxSizer;
class wxCloseEvent;
class wxCommandEvent;
class wxIdleEvent;
class wxNotebook;
class wxPaintEvent;
class wxPanel;
class wxTimer;
class wxTimerEvent;
class wxTreeEvent;

// Asks the user for the pattern output directory. current is the directory chosen last
// (may be empty). Returns true and sets chosen when the user confirmed a choice.
using DirectoryQuestion = std::function<bool(const std::string& current, std::string& chosen)>;

class VOVApp : public wxApp, public ConversionObserver {
public:
    VOVApp();
    ~VOVApp() override;

    // Start-up, exit and About (app/).
    bool OnInit() override;
    void ConfirmExit();
    void OnExitMenu(wxCommandEvent& event);
    void OnFrameClose(wxCloseEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Sends a directory tree's selection to the workflow of the notebook page in front.
    void OnDirControlSelChanged(wxTreeEvent& event);
    // Asks for the output directory the conversion and protection pages write into, until
    // the user picks one that can be written; false when the user cancelled (nothing changes
    // then).
    bool ChooseOutputDirectory();
    // Asks before patterns not yet accepted or declined are dropped; true when there are
    // none or the user agreed.
    bool MayDiscardPendingPatterns();

    // Wizard navigation (wizard/navigation.cpp).
    void ShowPage(int page);
    void OnNext(wxCommandEvent& event);
    void OnMenuConvert(wxCommandEvent& event);
    void OnMenuPassword(wxCommandEvent& event);
    void OnAcceptAll(wxCommandEvent& event);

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
    // The batch's reports (ConversionObserver).
    void FileConverted(const ConvertedFile& converted, const BatchTally& tally) override;
    void BatchFinished(const BatchTally& tally, bool stopped) override;

    // Path preview and simulation (wizard/preview_page.cpp).
    void OnIdle(wxIdleEvent& event);
    void DrawPathPreview();
    void OnConvertSimulatePathClick(wxCommandEvent& event);
    void OnConvertReverseOrder(wxCommandEvent& event);
    // Holds or resumes a running simulation.
    void OnPauseSimulation(wxCommandEvent& event);
    // To be called whenever the pattern shown (the front of conversions) changes.
    void PatternChanged();

    // Confirmation and saving (wizard/confirmation.cpp).
    void UpdateConfirmationPage();
    void OnAccept(wxCommandEvent& event);
    void OnDecline(wxCommandEvent& event);
    // Tells below the name field whether the typed name will be cut or cannot be used.
    void UpdateNameHint();
    // Writes the front entry of conversions to path under name; -1 when there is none.
    int WriteFile(const std::string& path, const std::string& name);

    // Password protection (password/).
    void OnPasswordDirControlSelChanged(wxTreeEvent& event);
    void OnPasswordProtectAll(wxCommandEvent& event);
    void OnPasswordProtectSelected(wxCommandEvent& event);
    void PasswordProtect();
    int SetPatternPassword(const std::string& infilename, const std::string& outfilename,
                           const std::string& password);

    // Shared state, in the order the workflows describe it.
    MainFrame* mainframe = nullptr;
    wxTimer* steptimer = nullptr;
    std::FILE* logfile = nullptr;
    std::string logpath;  // where logfile was opened
    wxNotebook* mainnotebook = nullptr;
    int currentpage = -1;
    bool simulating = false;
    int simposition = 0;
    std::string convertdir;
    std::string passworddir;
    std::string outputdir;
    // The conversion batch: files still to report, pending patterns, the tally.
    ConversionSession batch;
    // The pattern files chosen for protection and the password. Kept apart from the batch
    // so that a batch step running while the password dialogs wait never takes pattern
    // file names.
    ProtectionSession protection;

    // Answers ChooseOutputDirectory's question; the directory dialog unless replaced.
    DirectoryQuestion outputdirectoryquestion;

    // Number of preview frames drawn so far (an idle pass with nothing changed draws none).
    unsigned previewdraws = 0;
    // The preview frame the window shows (empty before the first one is drawn).
    const wxBitmap& PreviewFrame() const { return preview.bitmap; }
    // Raised by every change of the pattern shown; the preview redraws when it moves on.
    unsigned long patternrevision = 0;
    // A running simulation stands still while paused.
    bool simulationpaused = false;
    // Set while a refresh puts a tree's selection back without the user choosing anything.
    bool quiettree = false;

private:
    void ConnectHandlers();
    // A modal message box over the main window; returns the button that closed it.
    int ShowMessage(const std::string& text, const std::string& caption, long style);
    void DiscardWizardWork();
    void StartBatch(bool selectedonly);
    void ConvertNextFile();
    void FinishBatch(bool stopped);
    void StartProtection(bool selectedonly);
    void AppendToConvertStatus(const std::string& text);
    void OnPreviewPaint(wxPaintEvent& event);
    bool PreviewIsCurrent(int width, int height) const;
    void ShowPauseState(bool paused);
    // The status page's progress at the start of a batch.
    void ShowBatchStart();
    void KeepEveryPageWhole();
    void AppendUnsavedToOverview();
    void OnRefreshFolders(wxCommandEvent& event);
    void RefreshFolders();
    void OnNameEntered(wxCommandEvent& event);
    void OnNameTyped(wxCommandEvent& event);

    // ShowPage's own state: found or made on its first call and kept afterwards.
    struct Wizard {
        wxPanel* pagepanel = nullptr;
        wxBoxSizer* pagesizer = nullptr;
        int switchcount = 0;
        ConvertPage1* page1 = nullptr;
        ConvertPage2* page2 = nullptr;
        ConvertPage3* page3 = nullptr;
        ConvertPage4* page4 = nullptr;
    } wizard;

    // The last preview frame and what it shows, so that an idle pass with nothing changed
    // leaves the picture as it is and a repaint of the window shows it again.
    struct PreviewFrame {
        wxBitmap bitmap;
        bool drawn = false;
        bool simulating = false;
        unsigned long revision = 0;
    } preview;
};
