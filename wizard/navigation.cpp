// Wizard navigation: one of the four wizard pages is shown in the conversion page's page
// panel at a time; "Next", "Accept All" and the File menu move between them.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "ui/convert_pages.h"
#include "ui/file_list.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/workbench.h"
#include "wizard/conversion_wizard.h"

namespace {

constexpr int kPageBorder = 1;
constexpr int kConvertSashPosition = 100;
const wxSize kLargePageSize(900, 500);

void AddAndSize(wxBoxSizer& sizer, wxWindow& page, const wxSize& size) {
    sizer.Add(&page, 1, wxEXPAND | wxALL, kPageBorder);
    page.SetSize(size);
}

}  // namespace

ConversionWizard::ConversionWizard(Workbench& bench_, wxTimer& steptimer_)
    : bench(bench_), steptimer(steptimer_) {
    // The writer's log lines in the program's log.
    batch.writerlogname = "VOVApp::WriteFile";
    reports.fileconverted = [this](const ConvertedFile& converted, const BatchTally& tally) {
        FileConverted(converted, tally);
    };
    reports.batchfinished = [this](const BatchTally& tally, bool stopped) {
        BatchFinished(tally, stopped);
    };
}

void ConversionWizard::ShowPage(int page) {
    if (currentpage == page) return;

    if (!pages.pagepanel) {
        pages.pagepanel = Find<wxPanel>(ID_PAGEPANEL);
        if (!pages.pagepanel) {
            TraceLine("Unable to find pagepanel, aborting");
            return;
        }
    }
    if (!pages.pagesizer) pages.pagesizer = new wxBoxSizer(wxVERTICAL);

    auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR);
    if (!statusbar) return;
    statusbar->SetStatusText(wxEmptyString, 0);

    auto* next = Find<wxButton>(ID_NEXT);
    if (!next) {
        TraceLine("Unable to find next button");
        return;
    }
    next->Enable(true);

    if (pages.switchcount != 0) pages.pagesizer->Clear(false);
    ++pages.switchcount;

    wxPanel* panel = pages.pagepanel;
    if (!pages.page1) {
        pages.page1 = new ConvertPage1(panel, ID_CONVERTPAGE1, wxDefaultPosition, wxDefaultSize,
                                       wxTAB_TRAVERSAL);
        pages.page1->Option().Append("Convert All");
        pages.page1->Option().Append("Convert Selected");
        pages.page1->Splitter().SetSashPosition(kConvertSashPosition, true);
    }
    if (!pages.page2) {
        pages.page2 = new ConvertPage2(panel, ID_CONVERTPAGE2, wxDefaultPosition, wxDefaultSize,
                                       wxTAB_TRAVERSAL);
    }
    if (!pages.page3) {
        pages.page3 =
            new ConvertPage3(panel, ID_CONVERTPAGE3, wxDefaultPosition, kLargePageSize, 0);
        // The preview keeps its last frame; a repaint shows that frame again.
        pages.page3->Preview().Bind(wxEVT_PAINT, &ConversionWizard::OnPreviewPaint, this);
    }
    if (!pages.page4) {
        pages.page4 =
            new ConvertPage4(panel, ID_CONVERTPAGE4, wxDefaultPosition, kLargePageSize, 0);
        KeepEveryPageWhole();
    }

    pages.page1->Hide();
    pages.page2->Hide();
    pages.page3->Hide();
    pages.page4->Hide();
    const wxSize size = panel->GetSize();
    currentpage = -1;
    simulating = false;
    simposition = 0;

    wxBoxSizer& sizer = *pages.pagesizer;
    wxWindow* shown = nullptr;
    switch (page) {
        case ID_CONVERTPAGE1:
            batch.Discard();
            AddAndSize(sizer, *pages.page1, size);
            shown = pages.page1;
            break;
        case ID_CONVERTPAGE2: {
            next->Enable(false);
            pages.page2->ClearStatus();
            ShowBatchStart();
            pages.page2->EnableStop(batch.Running());
            AddAndSize(sizer, *pages.page2, size);
            shown = pages.page2;
            break;
        }
        case ID_CONVERTPAGE3: {
            next->Enable(false);
            AddAndSize(sizer, *pages.page3, size);
            pages.page3->Show();
            UpdateConfirmationPage();
            pages.page4->Overview().SetValue(wxEmptyString);
            break;
        }
        case ID_CONVERTPAGE4:
            next->Enable(false);
            // The overview names what was not saved too, each with its reason.
            AppendUnsavedToOverview();
            AddAndSize(sizer, *pages.page4, size);
            shown = pages.page4;
            break;
        default:
            TraceLine("Unable to find page to show");
            return;
    }
    if (shown) shown->Show();

    panel->SetSizer(pages.pagesizer);
    panel->Layout();
    bench.mainframe->Update();
    currentpage = page;
}

// The page panel is never smaller than the largest page needs, so at the window's minimum
// size no control of any page is cut off.
void ConversionWizard::KeepEveryPageWhole() {
    bench.mainframe->KeepEveryPageWhole({pages.page1, pages.page2, pages.page3, pages.page4},
                                        kPageBorder);
}

void ConversionWizard::OnNext(wxCommandEvent& event) {
    switch (currentpage) {
        case ID_CONVERTPAGE1:
            OnConvertAll(event);
            break;
        case ID_CONVERTPAGE2:
            if (!batch.Running()) ShowPage(ID_CONVERTPAGE3);
            break;
        case ID_CONVERTPAGE3:
            if (batch.conversions.empty()) {
                ShowPage(ID_CONVERTPAGE4);
            } else {
                OnAccept(event);
            }
            break;
        default:
            break;
    }
}

// "Convert All" and "Convert Selected" start a batch and show its status page.
void ConversionWizard::OnConvertAll(wxCommandEvent& /*event*/) { StartBatch(false); }

void ConversionWizard::OnConvertSelected(wxCommandEvent& /*event*/) { StartBatch(true); }

void ConversionWizard::StartBatch(bool selectedonly) {
    if (!pages.page1) return;
    std::vector<std::string> files;
    CollectFileList(pages.page1->Files(), selectedonly, files);
    if (files.empty()) {
        batch.Discard();
        bench.ShowMessage(
            "There are no DXF files selected to convert, please revise your selection.",
            "None Selected", wxOK);
        return;
    }
    // Cancel cancels: no batch, and the page stays as it is.
    if (!bench.ChooseOutputDirectory()) return;
    BatchOptions options;
    options.whole = pages.page1->WholeDrawing();
    options.retrace = pages.page1->Retrace();
    options.trace = TerminalTrace();
    batch.Start(convertdir, std::move(files), options);
    ShowPage(ID_CONVERTPAGE2);
}

// Both File menu commands stop the simulation, the batch and every pending conversion.
void ConversionWizard::DiscardWizardWork() {
    simulating = false;
    simposition = 0;
    batch.Discard();
}

// Both ask first when converted patterns still wait for Accept or Decline; No keeps
// everything as it was.
void ConversionWizard::OnMenuConvert(wxCommandEvent& /*event*/) {
    if (!MayDiscardPendingPatterns()) return;
    DiscardWizardWork();
    bench.mainnotebook->SetSelection(0);
    ShowPage(ID_CONVERTPAGE1);
}

void ConversionWizard::OnMenuPassword(wxCommandEvent& /*event*/) {
    if (!MayDiscardPendingPatterns()) return;
    DiscardWizardWork();
    bench.mainnotebook->SetSelection(1);
}

void ConversionWizard::OnAcceptAll(wxCommandEvent& event) {
    while (!batch.conversions.empty()) {
        const std::size_t before = batch.conversions.size();
        OnAccept(event);
        // Accept leaves the record in place only when the name field is missing; stop
        // rather than try the same record forever.
        if (batch.conversions.size() == before) break;
    }
}

// Patterns converted but not yet accepted or declined go only when the user agrees.
bool ConversionWizard::MayDiscardPendingPatterns() {
    if (batch.conversions.empty()) return true;
    const std::size_t count = batch.conversions.size();
    const std::string question =
        count == 1 ? std::string("Discard 1 pattern not yet saved?")
                   : "Discard " + std::to_string(count) + " patterns not yet saved?";
    return bench.ShowMessage(question, "Discard Patterns?",
                             wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxID_YES;
}
