#include "ui/convert_pages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/main_frame.h"
#include "ui/window_ids.h"

namespace {

// A read-only multi-line text inside a titled static box that fills the whole page.
wxTextCtrl* BuildTextPage(wxPanel* page, const wxString& title, wxWindowID textid) {
    auto* box = new wxStaticBox(page, wxID_ANY, title);
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* text = new wxTextCtrl(box, textid, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    sizer->Fit(page);
    return text;
}

constexpr char kWholeKey[] = "/Conversion/WholeDrawing";
constexpr char kRetraceKey[] = "/Conversion/Retrace";

// A check box showing a remembered choice and remembering every change of it.
wxCheckBox* RememberedCheckBox(wxWindow* parent, wxWindowID id, const wxString& label,
                               const char* key, bool fallback) {
    auto* box = new wxCheckBox(parent, id, label);
    bool value = fallback;
    wxConfigBase::Get()->Read(key, &value, fallback);
    box->SetValue(value);
    box->Bind(wxEVT_CHECKBOX, [key](wxCommandEvent& event) {
        wxConfigBase::Get()->Write(key, event.IsChecked());
        wxConfigBase::Get()->Flush();
        event.Skip();
    });
    return box;
}

}  // namespace

ConvertPage1::ConvertPage1(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    splitter = new wxSplitterWindow(this, ID_CONVERTSPLITTER, wxDefaultPosition, wxDefaultSize,
                                    wxSP_3D, "splitter");
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    // The whole-drawing mode and its retracing, as the user left them last time.
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    wholedrawing = RememberedCheckBox(this, ID_WHOLEDRAWING, "Stitch the whole drawing",
                                      kWholeKey, false);
    retrace = RememberedCheckBox(this, ID_RETRACE,
                                 "Stitch back along lines instead of jumping", kRetraceKey, true);
    modes->Add(wholedrawing, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 15);
    modes->Add(retrace, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(modes, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    leftpanel = CreateDirectoryPanel(splitter, ID_CONVERTDIRCONTROL, &dircontrol);
    const FileListPanel right =
        CreateFileListPanel(splitter, ID_CONVERTFILELIST, ID_CONVERTALL, "Convert All",
                            ID_CONVERTSELECTED, "Convert Selected");
    rightpanel = right.panel;
    filelist = right.list;
    splitter->SplitVertically(leftpanel, rightpanel, 0);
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
    status = BuildTextPage(this, "Conversion Status", ID_CONVERTSTATUS);
}

ConvertPage2::~ConvertPage2() = default;

ConvertPage3::ConvertPage3(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    auto* box = new wxStaticBox(this, wxID_ANY, "Pattern Conversion Confirmation");
    auto* sizer = new wxStaticBoxSizer(box, wxHORIZONTAL);

    auto* controls = new wxBoxSizer(wxVERTICAL);
    sizer->Add(controls, 0, wxEXPAND, 5);
    const int entry = wxALIGN_CENTER_HORIZONTAL | wxALL;
    simulatepath = new wxButton(box, ID_SIMULATEPATH, "Simulate Path");
    controls->Add(simulatepath, 0, entry, 5);
    reverseorder = new wxButton(box, ID_REVERSEORDER, "Reverse Order");
    controls->Add(reverseorder, 0, entry, 5);
    accept = new wxButton(box, ID_ACCEPT, "Accept");
    controls->Add(accept, 0, entry, 5);
    decline = new wxButton(box, ID_DECLINE, "Decline");
    controls->Add(decline, 0, entry, 5);
    acceptall = new wxButton(box, ID_ACCEPTALL, "Accept All");
    controls->Add(acceptall, 0, entry, 5);
    namelabel = new wxStaticText(box, wxID_ANY, "Name:");
    controls->Add(namelabel, 0, entry, 5);
    patternname =
        new wxTextCtrl(box, ID_PATTERNNAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    controls->Add(patternname, 0, entry, 5);
    completed = new wxStaticText(box, ID_COMPLETED, "Completed:");
    controls->Add(completed, 0, entry, 5);

    auto* picture = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(picture, 1, wxEXPAND, 5);
    verticalline = new wxStaticLine(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL);
    picture->Add(verticalline, 0, wxEXPAND | wxALL, 5);
    pathpreview = new wxScrolledWindow(box, ID_PATHPREVIEW, wxDefaultPosition, wxDefaultSize, 0);
    picture->Add(pathpreview, 1, wxEXPAND | wxALL, 5);

    SetSizer(sizer);
    sizer->Fit(this);
}

ConvertPage3::~ConvertPage3() = default;

ConvertPage4::ConvertPage4(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
    overview = BuildTextPage(this, "Conversion Overview", ID_CONVERTOVERVIEW);
}

ConvertPage4::~ConvertPage4() = default;
