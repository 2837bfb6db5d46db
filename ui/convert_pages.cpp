#include "ui/convert_pages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"

namespace {

// A read-only multi-line text inside a titled static box that fills the whole page. Long
// lines wrap at the window's edge rather than run off it.
wxTextCtrl* BuildTextPage(wxPanel* page, const wxString& title, wxWindowID textid,
                          wxStaticBoxSizer** boxsizer) {
    auto* box = new wxStaticBox(page, wxID_ANY, title);
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* text = new wxTextCtrl(box, textid, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    sizer->Add(text, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    if (boxsizer) *boxsizer = sizer;
    return text;
}

// A check box showing a remembered choice and remembering every change of it.
wxCheckBox* RememberedCheckBox(wxWindow* parent, wxWindowID id, const wxString& label,
                               const char* key, bool fallback) {
    auto* box = new wxCheckBox(parent, id, label);
    box->SetValue(RememberedChoice(key, fallback));
    box->Bind(wxEVT_CHECKBOX, [key](wxCommandEvent& event) {
        RememberChoice(key, event.IsChecked());
        event.Skip();
    });
    return box;
}

// Where the patterns of the batch are written, shown on the status and confirmation pages.
// A long folder shows with an ellipsis in its middle rather than widening the page: the
// label needs no more than its title and a few letters.
wxStaticText* OutputFolderLabel(wxWindow* parent, wxWindowID id) {
    auto* label = new wxStaticText(parent, id, "Output folder:", wxDefaultPosition, wxDefaultSize,
                                   wxST_ELLIPSIZE_MIDDLE);
    label->SetMinSize(wxSize(label->GetTextExtent("Output folder: /...folder").x, -1));
    return label;
}

}  // namespace

ConvertPage1::ConvertPage1(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    // A column: the splitter, and under it the row of options across the whole page.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    splitter = new wxSplitterWindow(this, ID_CONVERTSPLITTER, wxDefaultPosition, wxDefaultSize,
                                    wxSP_3D, "splitter");
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    leftpanel = CreateDirectoryPanel(splitter, ID_CONVERTDIRCONTROL, &dircontrol);
    const FileListPanel right =
        CreateFileListPanel(splitter, ID_CONVERTFILELIST, ID_CONVERTALL, "Convert All",
                            ID_CONVERTSELECTED, "Convert Selected");
    rightpanel = right.panel;
    filelist = right.list;
    splitter->SplitVertically(leftpanel, rightpanel, 0);
    // A row of conversion options under the lists: the whole-drawing mode and its retracing,
    // as the user left them last time. It spans the page, not the file list's pane: the
    // splitter shares its width between the panes by its gravity, without regard to what
    // they hold, and a pane narrower than the row squeezed the check boxes below the width
    // of their labels (which the toolkit reported on every layout).
    options = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    wholedrawing = RememberedCheckBox(this, ID_WHOLEDRAWING, "Stitch the whole drawing",
                                      kWholeDrawingChoice, false);
    retrace = RememberedCheckBox(this, ID_RETRACE, "Stitch back along lines instead of jumping",
                                 kRetraceChoice, true);
    options->Add(wholedrawing, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 15);
    options->Add(retrace, 0, wxALIGN_CENTER_VERTICAL);
    // The option box is never shown and never laid out; it only carries the two choices.
    convertoption = new wxComboBox(rightpanel, ID_CONVERTOPTION, "Convert All", wxDefaultPosition,
                                   wxDefaultSize, 0, nullptr, 0);
    convertoption->Hide();
    SetSizer(sizer);
    sizer->Fit(this);
    splitter->SetSashGravity(0.5);
}

ConvertPage1::~ConvertPage1() = default;

ConvertPage2::ConvertPage2(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    wxStaticBoxSizer* sizer = nullptr;
    status = BuildTextPage(this, "Conversion Status", ID_CONVERTSTATUS, &sizer);
    wxStaticBox* box = sizer->GetStaticBox();
    auto* progressrow = new wxBoxSizer(wxHORIZONTAL);
    progress = new wxGauge(box, ID_CONVERTPROGRESS, 1, wxDefaultPosition, wxDefaultSize,
                           wxGA_HORIZONTAL | wxGA_SMOOTH);
    progressrow->Add(progress, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    count = new wxStaticText(box, ID_CONVERTCOUNT, wxEmptyString);
    // As wide as the widest count it shows, in a batch and after it, so that a new count
    // never runs under the button beside it.
    count->SetMinSize(wxSize(std::max(count->GetTextExtent("File 00000 of 00000").x,
                                      count->GetTextExtent("00000 of 00000 files done").x),
                             -1));
    progressrow->Add(count, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    stop = new wxButton(box, ID_STOPBATCH, "Stop");
    stop->Disable();
    progressrow->Add(stop, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(progressrow, 0, wxEXPAND);
    outputfolder = OutputFolderLabel(box, ID_CONVERTOUTPUTFOLDER);
    sizer->Add(outputfolder, 0, wxEXPAND | wxALL, 5);
    sizer->Fit(this);
}

ConvertPage2::~ConvertPage2() = default;

bool ConvertPage1::WholeDrawing() const { return wholedrawing->GetValue(); }

bool ConvertPage1::Retrace() const { return retrace->GetValue(); }

void ConvertPage2::ShowProgress(int done, int total, int current) {
    progress->SetRange(total > 0 ? total : 1);
    progress->SetValue(done);
    count->SetLabel(current > 0 ? wxString::Format("File %d of %d", current, total)
                                : wxString::Format("%d of %d files done", done, total));
}

void ConvertPage2::AppendStatus(const wxString& text) { status->AppendText(text); }

void ConvertPage2::ClearStatus() { status->SetValue(wxEmptyString); }

void ConvertPage2::EnableStop(bool enable) { stop->Enable(enable); }

ConvertPage3::ConvertPage3(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    auto* box = new wxStaticBox(this, wxID_ANY, "Pattern Conversion Confirmation");
    auto* sizer = new wxStaticBoxSizer(box, wxHORIZONTAL);

    auto* controls = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 0, wxEXPAND, 5);
    const int entry = wxALIGN_CENTER_HORIZONTAL | wxALL;
    // The simulation's controls side by side: start, pause, and its pace (the leftmost
    // setting is the slow classic pace).
    auto* simulation = new wxBoxSizer(wxHORIZONTAL);
    simulatepath = new wxButton(box, ID_SIMULATEPATH, "Simulate Path");
    simulation->Add(simulatepath, 0, wxALL, 5);
    pause = new wxButton(box, ID_PAUSESIMULATION, "&Pause");
    pause->Enable(false);
    simulation->Add(pause, 0, wxALL, 5);
    controls->Add(simulation, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* pace = new wxBoxSizer(wxHORIZONTAL);
    pace->Add(new wxStaticText(box, wxID_ANY, "Speed:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    speed = new wxSlider(box, ID_SIMULATIONSPEED, 1, 1, 20, wxDefaultPosition, wxDefaultSize,
                         wxSL_HORIZONTAL);
    speed->SetToolTip("Simulation speed: steps per tick");
    pace->Add(speed, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    controls->Add(pace, 0, wxEXPAND);
    reverseorder = new wxButton(box, ID_REVERSEORDER, "Reverse Order");
    controls->Add(reverseorder, 0, entry, 5);
    accept = new wxButton(box, ID_ACCEPT, "Accept");
    controls->Add(accept, 0, entry, 5);
    decline = new wxButton(box, ID_DECLINE, "Decline");
    controls->Add(decline, 0, entry, 5);
    accept->SetToolTip("Save the pattern (Alt+A, or Enter in the name field)");
    decline->SetToolTip("Discard the pattern (Alt+D)");
    acceptall = new wxButton(box, ID_ACCEPTALL, "Accept All");
    controls->Add(acceptall, 0, entry, 5);
    namelabel = new wxStaticText(box, wxID_ANY, "Name:");
    controls->Add(namelabel, 0, entry, 5);
    // Enter in the name field accepts; the field is wide enough for a whole 30-byte name.
    patternname = new wxTextCtrl(box, ID_PATTERNNAME, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_PROCESS_ENTER);
    patternname->SetMinSize(wxSize(patternname->GetTextExtent(wxString('M', 18)).x, -1));
    controls->Add(patternname, 0, wxEXPAND | wxALL, 5);
    // The hint shows the name as it will be cut; a name of wide letters is longer than the
    // column, so its lines end in an ellipsis rather than widening the column over the
    // preview (the whole hint is its tool tip).
    namehint = new wxStaticText(box, ID_NAMEHINT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_END);
    namehint->SetMinSize(wxSize(patternname->GetMinSize().x, -1));
    controls->Add(namehint, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    completed = new wxStaticText(box, ID_COMPLETED, "Completed:");
    controls->Add(completed, 0, entry, 5);

    auto* picture = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(picture, 1, wxEXPAND, 5);
    verticalline = new wxStaticLine(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL);
    picture->Add(verticalline, 0, wxEXPAND | wxALL, 5);
    auto* previewcolumn = new wxBoxSizer(wxVERTICAL);
    picture->Add(previewcolumn, 1, wxEXPAND);
    pathpreview = new wxScrolledWindow(box, ID_PATHPREVIEW, wxDefaultPosition, wxDefaultSize, 0);
    previewcolumn->Add(pathpreview, 1, wxEXPAND | wxALL, 5);
    // Under the picture: the path's facts and where the pattern goes.
    auto* facts = new wxBoxSizer(wxHORIZONTAL);
    info = new wxStaticText(box, ID_PREVIEWINFO, wxEmptyString);
    facts->Add(info, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    outputfolder = OutputFolderLabel(box, ID_CONFIRMOUTPUTFOLDER);
    facts->Add(outputfolder, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    previewcolumn->Add(facts, 0, wxEXPAND | wxBOTTOM, 5);

    SetSizer(sizer);
    sizer->Fit(this);
}

ConvertPage3::~ConvertPage3() = default;

void ConvertPage3::EnableActions(bool enable) {
    for (wxButton* button : {simulatepath, reverseorder, accept, decline, acceptall}) {
        button->Enable(enable);
    }
}

ConvertPage4::ConvertPage4(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    wxStaticBoxSizer* sizer = nullptr;
    overview = BuildTextPage(this, "Conversion Overview", ID_CONVERTOVERVIEW, &sizer);
    sizer->Fit(this);
}

ConvertPage4::~ConvertPage4() = default;
