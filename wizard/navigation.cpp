// Wizard navigation: one of the four wizard pages is shown in the conversion page's page
// panel at a time; "Next", "Accept All" and the File menu move between them.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "app/vov_app.h"
#include "ui/convert_pages.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"

namespace {

constexpr int kPageBorder = 1;
constexpr int kConvertSashPosition = 100;
const wxSize kLargePageSize(900, 500);

void AddAndSize(wxBoxSizer& sizer, wxWindow& page, const wxSize& size) {
    sizer.Add(&page, 1, wxEXPAND | wxALL, kPageBorder);
    page.SetSize(size);
}

}  // namespace

void VOVApp::ShowPage(int page) {
    if (currentpage == page) return;

    if (!wizard.pagepanel) {
        wizard.pagepanel = Find<wxPanel>(ID_PAGEPANEL);
        if (!wizard.pagepanel) {
            std::printf("Unable to find pagepanel, aborting\n");
            return;
        }
    }
    if (!wizard.pagesizer) wizard.pagesizer = new wxBoxSizer(wxVERTICAL);

    auto* statusbar = Find<wxStatusBar>(ID_STATUSBAR);
    if (!statusbar) return;
    statusbar->SetStatusText(wxEmptyString, 0);

    auto* next = Find<wxButton>(ID_NEXT);
    if (!next) {
        std::printf("Unable to find next button\n");
        return;
    }
    next->Enable(true);

    if (wizard.switchcount != 0) wizard.pagesizer->Clear(false);
    ++wizard.switchcount;

    wxPanel* panel = wizard.pagepanel;
    if (!wizard.page1) {
        wizard.page1 = new ConvertPage1(panel, ID_CONVERTPAGE1, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL);
        auto* option = Find<wxComboBox>(ID_CONVERTOPTION);
        if (!option) {
            std::printf("Unable to find comboconvertoption\n");
            return;
        }
        option->Append("Convert All");
        option->Append("Convert Selected");
        if (auto* splitter = Find<wxSplitterWindow>(ID_CONVERTSPLITTER)) {
            splitter->SetSashPosition(kConvertSashPosition, true);
        }
    }
    if (!wizard.page2) {
        wizard.page2 = new ConvertPage2(panel, ID_CONVERTPAGE2, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL);
    }
    if (!wizard.page3) {
        wizard.page3 =
            new ConvertPage3(panel, ID_CONVERTPAGE3, wxDefaultPosition, kLargePageSize, 0);
        // The preview keeps its last frame; a repaint shows that frame again.
        if (auto* previewwindow = Find<wxWindow>(ID_PATHPREVIEW)) {
            previewwindow->Bind(wxEVT_PAINT, &VOVApp::OnPreviewPaint, this);
        }
    }
    if (!wizard.page4) {
        wizard.page4 =
            new ConvertPage4(panel, ID_CONVERTPAGE4, wxDefaultPosition, kLargePageSize, 0);
        KeepEveryPageWhole();
    }

    wizard.page1->Hide();
    wizard.page2->Hide();
    wizard.page3->Hide();
    wizard.page4->Hide();
    const wxSize size = panel->GetSize();
    currentpage = -1;
    simulating = false;
    simposition = 0;

    wxBoxSizer& sizer = *wizard.pagesizer;
    wxWindow* shown = nullptr;
    switch (page) {
        case ID_CONVERTPAGE1:
            batch.Discard();
            AddAndSize(sizer, *wizard.page1, size);
            shown = wizard.page1;
            break;
        case ID_CONVERTPAGE2: {
            next->Enable(false);
            auto* status = Find<wxTextCtrl>(ID_CONVERTSTATUS);
            if (!status) return;
            status->SetValue(wxEmptyString);
            ShowBatchStart();
            if (auto* stop = Find<wxButton>(ID_STOPBATCH)) stop->Enable(batch.Running());
            AddAndSize(sizer, *wizard.page2, size);
            shown = wizard.page2;
            break;
        }
        case ID_CONVERTPAGE3: {
            next->Enable(false);
            AddAndSize(sizer, *wizard.page3, size);
            wizard.page3->Show();
            UpdateConfirmationPage();
            if (auto* overview = Find<wxTextCtrl>(ID_CONVERTOVERVIEW)) {
                overview->SetValue(wxEmptyString);
            }
            break;
        }
        case ID_CONVERTPAGE4:
            next->Enable(false);
            // The overview names what was not saved too, each with its reason.
            AppendUnsavedToOverview();
            AddAndSize(sizer, *wizard.page4, size);
            shown = wizard.page4;
            break;
        default:
            std::printf("Unable to find page to show\n");
            return;
    }
    if (shown) shown->Show();

    panel->SetSizer(wizard.pagesizer);
    panel->Layout();
    mainframe->Update();
    currentpage = page;
}

// The page panel is never smaller than the largest page needs, so at the window's minimum
// size no control of any page is cut off.
void VOVApp::KeepEveryPageWhole() {
    mainframe->KeepEveryPageWhole({wizard.page1, wizard.page2, wizard.page3, wizard.page4},
                                  kPageBorder);
}

void VOVApp::OnNext(wxCommandEvent& event) {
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

// Both File menu commands stop the simulation, the batch and every pending conversion.
void VOVApp::DiscardWizardWork() {
    simulating = false;
    simposition = 0;
    batch.Discard();
}

// Both ask first when converted patterns still wait for Accept or Decline; No keeps
// everything as it was.
void VOVApp::OnMenuConvert(wxCommandEvent& /*event*/) {
    if (!MayDiscardPendingPatterns()) return;
    DiscardWizardWork();
    mainnotebook->SetSelection(0);
    ShowPage(ID_CONVERTPAGE1);
}

void VOVApp::OnMenuPassword(wxCommandEvent& /*event*/) {
    if (!MayDiscardPendingPatterns()) return;
    DiscardWizardWork();
    mainnotebook->SetSelection(1);
}

void VOVApp::OnAcceptAll(wxCommandEvent& event) {
    while (!batch.conversions.empty()) {
        const std::size_t before = batch.conversions.size();
        OnAccept(event);
        // Accept leaves the record in place only when the name field is missing; stop
        // rather than try the same record forever.
        if (batch.conversions.size() == before) break;
    }
}
