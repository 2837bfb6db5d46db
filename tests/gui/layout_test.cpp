// Every page at the window's default and least size: no control smaller than it needs to show
// its label whole, none cut by the window or a pane around it, none over another.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// Where window lies in the frame's client area.
wxRect InFrame(wxWindow* window, wxWindow* frame) {
    return wxRect(frame->ScreenToClient(window->GetScreenPosition()), window->GetSize());
}

// The size a control needs to show its label or value whole: labels (except those made to
// shorten a long text with an ellipsis), buttons, check boxes, one-line fields, sliders and
// bars need their best size; a titled box needs its title's width (its best size is only
// where its children happen to lie). Lists, trees, multi-line texts and the preview scroll
// what they hold: nothing.
wxSize Needed(wxWindow* window) {
    if (auto* label = dynamic_cast<wxStaticText*>(window)) {
        if (label->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END)) {
            return wxSize(label->GetMinSize().x, label->GetBestSize().y);
        }
        return label->GetBestSize();
    }
    if (auto* box = dynamic_cast<wxStaticBox*>(window)) {
        return wxSize(box->GetTextExtent(box->GetLabel()).x, 0);
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        return text->IsMultiLine() ? wxSize() : text->GetBestSize();
    }
    if (dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
        dynamic_cast<wxSlider*>(window) || dynamic_cast<wxGauge*>(window)) {
        return window->GetBestSize();
    }
    return wxSize();
}

std::string Describe(wxWindow* window, wxWindow* frame) {
    const wxRect place = InFrame(window, frame);
    return FromWx(window->GetClassInfo()->GetClassName()) + " '" + FromWx(window->GetLabel()) +
           "' (id " + std::to_string(window->GetId()) + ") at " + std::to_string(place.x) + "," +
           std::to_string(place.y) + " " + std::to_string(place.width) + "x" +
           std::to_string(place.height);
}

// Walks the shown windows below window: each lies inside its parent, needs no more than it
// has, and overlaps none of its shown siblings.
void ExpectWhole(wxWindow* window, wxWindow* frame) {
    std::vector<wxWindow*> shown;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) shown.push_back(child);
    }
    // Where the children may lie: the window's client area. The toolkit reports a titled
    // box's place below its title, so a box's children are held to the box's parent instead.
    wxWindow* holder = window;
    while (dynamic_cast<wxStaticBox*>(holder) && holder != frame) holder = holder->GetParent();
    const wxRect inside(frame->ScreenToClient(holder->ClientToScreen(wxPoint(0, 0))),
                        holder->GetClientSize());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        wxWindow* child = shown[i];
        const wxRect place = InFrame(child, frame);
        SCOPED_TRACE(Describe(child, frame));
        const wxSize needed = Needed(child);
        EXPECT_GE(place.width, needed.x) << "narrower than it needs";
        EXPECT_GE(place.height, needed.y) << "lower than it needs";
        if (!dynamic_cast<wxStaticBox*>(child) && child->GetId() != ID_STATUSBAR) {
            EXPECT_TRUE(inside.Contains(place)) << "cut by " << Describe(holder, frame);
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(place.Intersects(InFrame(shown[j], frame)))
                << "over " << Describe(shown[j], frame);
        }
        ExpectWhole(child, frame);
    }
}

}  // namespace

class LayoutTest : public DrawingsTest {
protected:
    // Checks the window in front as the program left it, then at the least size and at the
    // default size again.
    void ExpectEveryControlWhole(const std::string& state) {
        wxFrame* frame = app->mainframe;
        Pump(100);
        {
            SCOPED_TRACE(state);
            ExpectWhole(frame, frame);
        }
        const struct {
            const char* name;
            wxSize client;
        } sizes[] = {{"least size", frame->GetMinClientSize()}, {"default size", defaultclient}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(state + " at the " + size.name);
            frame->SetClientSize(size.client);
            Pump(150);
            ExpectWhole(frame, frame);
        }
    }

    void SetUp() override {
        DrawingsTest::SetUp();
        defaultclient = app->mainframe->GetClientSize();
    }

    wxSize defaultclient;
};

// A batch of many drawings: the counts grow wider than those of a few.
TEST_F(LayoutTest, ABatchOfManyDrawingsShowsItsCountsWhole) {
    const std::string many = MakeDir("many");
    const std::string square = ReadFileBytes(drawings + "/square.dxf");
    for (int i = 1; i <= 381; ++i) {
        WriteFileBytes(many + "/drawing " + std::to_string(i) + ".dxf", square);
    }
    SelectDirectory(ID_CONVERTDIRCONTROL, many);
    ClickButton(ID_CONVERTALL);
    for (int i = 0; i < 200; ++i) app->wizard->TimerStep();
    ExpectEveryControlWhole("the status page in the batch");
    while (!app->wizard->batch.filestoconvert.empty()) app->wizard->TimerStep();
    ExpectEveryControlWhole("the status page after the batch");
    ClickButton(ID_NEXT);
    ExpectEveryControlWhole("the confirmation page");
    auto* name = Find<wxTextCtrl>(ID_PATTERNNAME);
    ASSERT_NE(name, nullptr);
    name->SetValue("a name much longer than thirty bytes, cut");
    ExpectEveryControlWhole("the confirmation page with a name that is cut");
    name->SetValue(std::string(40, 'W'));
    ExpectEveryControlWhole("the confirmation page with a name of wide letters that is cut");
}

TEST_F(LayoutTest, EveryPageShowsEveryControlWhole) {
    ExpectEveryControlWhole("the first page, nothing listed");
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    ExpectEveryControlWhole("the first page");

    ClickButton(ID_CONVERTALL);
    app->wizard->TimerStep();
    ExpectEveryControlWhole("the status page in a batch");
    while (!app->wizard->batch.filestoconvert.empty()) app->wizard->TimerStep();
    ExpectEveryControlWhole("the status page after the batch");

    ClickButton(ID_NEXT);
    Pump(100);
    ExpectEveryControlWhole("the confirmation page");
    auto* name = Find<wxTextCtrl>(ID_PATTERNNAME);
    ASSERT_NE(name, nullptr);
    name->SetValue("a name much longer than thirty bytes, cut");
    Pump(50);
    ExpectEveryControlWhole("the confirmation page with a name that is cut");
    while (!app->wizard->batch.conversions.empty()) ClickButton(ID_DECLINE);
    ExpectEveryControlWhole("the overview");

    app->mainnotebook->SetSelection(1);
    Pump(100);
    ExpectEveryControlWhole("the password page");
}
