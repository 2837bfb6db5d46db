// The four steps of the conversion wizard. Each page builds its controls; the conversion
// wizard shows one page at a time. The status page shows a batch through its own controls.
#pragma once

#include <wx/panel.h>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxGauge;
class wxSlider;
class wxComboBox;
class wxGenericDirCtrl;
class wxListBox;
class wxScrolledWindow;
class wxSplitterWindow;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

// Directory and DXF file selection.
class ConvertPage1 : public wxPanel {
public:
    ConvertPage1(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);
    ~ConvertPage1() override;

    wxGenericDirCtrl& Tree() { return *dircontrol; }
    wxListBox& Files() { return *filelist; }
    wxComboBox& Option() { return *convertoption; }
    wxSplitterWindow& Splitter() { return *splitter; }
    // The batch's options as the check boxes stand.
    bool WholeDrawing() const;
    bool Retrace() const;

private:
    wxSplitterWindow* splitter = nullptr;
    wxPanel* leftpanel = nullptr;
    wxGenericDirCtrl* dircontrol = nullptr;
    wxPanel* rightpanel = nullptr;
    wxListBox* filelist = nullptr;
    wxComboBox* convertoption = nullptr;
    wxCheckBox* wholedrawing = nullptr;
    wxCheckBox* retrace = nullptr;
    wxBoxSizer* options = nullptr;
};

// Conversion status: one line per converted file.
class ConvertPage2 : public wxPanel {
public:
    ConvertPage2(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);
    ~ConvertPage2() override;

    // The bar under the status text and "File N of M" while file current is in hand, "N of
    // M files done" once none is (current 0).
    void ShowProgress(int done, int total, int current);
    // Adds text at the end of the status text.
    void AppendStatus(const wxString& text);
    void ClearStatus();
    // "Stop" is enabled while a batch runs.
    void EnableStop(bool enable);

private:
    wxTextCtrl* status = nullptr;
    wxGauge* progress = nullptr;
    wxStaticText* count = nullptr;
    wxButton* stop = nullptr;
    wxStaticText* outputfolder = nullptr;
};

// Confirmation of each converted pattern: preview, name, accept or decline.
class ConvertPage3 : public wxPanel {
public:
    ConvertPage3(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);
    ~ConvertPage3() override;

    wxTextCtrl& NameField() { return *patternname; }
    wxStaticText& NameHint() { return *namehint; }
    wxStaticText& Completed() { return *completed; }
    // The point count and size of the pattern shown.
    wxStaticText& Facts() { return *info; }
    wxScrolledWindow& Preview() { return *pathpreview; }
    wxSlider& Speed() { return *speed; }
    wxButton& Pause() { return *pause; }
    // Simulate Path, Reverse Order, Accept, Decline and Accept All: usable while a pattern
    // waits.
    void EnableActions(bool enable);

private:
    wxButton* simulatepath = nullptr;
    wxButton* accept = nullptr;
    wxButton* decline = nullptr;
    wxButton* acceptall = nullptr;
    wxButton* reverseorder = nullptr;
    wxStaticText* namelabel = nullptr;
    wxTextCtrl* patternname = nullptr;
    wxStaticText* namehint = nullptr;
    wxStaticText* completed = nullptr;
    wxSlider* speed = nullptr;
    wxButton* pause = nullptr;
    wxStaticText* info = nullptr;
    wxStaticText* outputfolder = nullptr;
    wxStaticLine* verticalline = nullptr;
    wxScrolledWindow* pathpreview = nullptr;
};

// Conversion overview: what was saved where.
class ConvertPage4 : public wxPanel {
public:
    ConvertPage4(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style);
    ~ConvertPage4() override;

    // The overview text: what was saved, declined and not converted.
    wxTextCtrl& Overview() { return *overview; }

private:
    wxTextCtrl* overview = nullptr;
};
