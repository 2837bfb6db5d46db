// The preview on the confirmation page: drawn off screen and copied to the window in one
// blit, redrawn on idle passes only when what it shows has changed (a revision number that
// every change of the shown pattern raises), animated by the step timer while a simulation
// runs, at the pace the speed control sets, and held while paused.
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dirctrl.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

#include "pattern/preview.h"
#include "ui/convert_pages.h"
#include "ui/find_window.h"
#include "ui/terminal_trace.h"
#include "ui/window_ids.h"
#include "ui/workbench.h"
#include "wizard/conversion_wizard.h"
#include "wizard/path_preview.h"

namespace {

// The lines the preview draws of the front pending pattern: its stitching path first, then
// the pieces the default mode left out; none when no pattern waits.
std::vector<Polyline> ShownLines(const std::vector<Conversion>& pending) {
    std::vector<Polyline> plines;
    if (pending.empty()) return plines;
    const Conversion& shown = pending.front();
    plines.push_back(Polyline{shown.path});
    for (const std::vector<Point>& piece : shown.leftout) plines.push_back(Polyline{piece});
    return plines;
}

void RepaintTree(long id) {
    if (auto* tree = Find<wxGenericDirCtrl>(id)) tree->Update();
}

// "5,600 points, 120.5 x 80.2": the stitching path's points and the size of its real
// points' bounding box in drawing units.
std::string PathFacts(const std::vector<Polyline>& plines) {
    if (plines.empty() || plines.front().ps.empty()) return std::string();
    const std::vector<Point>& ps = plines.front().ps;
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    bool any = false;
    for (const Point& p : ps) {
        if (IsMarker(p)) continue;
        if (!any) {
            minx = maxx = p.x;
            miny = maxy = p.y;
            any = true;
        }
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    char text[128];
    std::snprintf(text, sizeof text, "%zu points\nsize %.1f x %.1f", ps.size(), maxx - minx,
                  maxy - miny);
    return text;
}

}  // namespace

void ConversionWizard::OnIdle(wxIdleEvent& /*event*/) {
    if (!bench.mainnotebook) return;  // the windows are gone
    if (bench.mainnotebook->GetSelection() != 0) {
        RepaintTree(ID_PASSWORDDIRCONTROL);
        return;
    }
    if (currentpage == ID_CONVERTPAGE1) {
        RepaintTree(ID_CONVERTDIRCONTROL);
    } else if (currentpage == ID_CONVERTPAGE3 && !simulating) {
        const wxSize size = pages.page3->Preview().GetClientSize();
        if (!PreviewIsCurrent(size.x, size.y)) DrawPathPreview();
    }
}

void ConversionWizard::PatternChanged() {
    ++patternrevision;
    if (wxStaticText* info = pages.page3 ? &pages.page3->Facts() : nullptr) {
        info->SetLabel(PathFacts(ShownLines(batch.conversions)));
    }
}

bool ConversionWizard::PreviewIsCurrent(int width, int height) const {
    if (!preview.drawn || preview.simulating) return false;
    if (preview.bitmap.GetWidth() != width || preview.bitmap.GetHeight() != height) return false;
    return preview.revision == patternrevision;
}

void ConversionWizard::DrawPathPreview() {
    if (!pages.page3) return;
    wxScrolledWindow* window = &pages.page3->Preview();
    wxClientDC windowdc(window);
    window->DoPrepareDC(windowdc);
    const wxSize size = window->GetClientSize();
    const std::vector<Polyline> plines = ShownLines(batch.conversions);

    // A window without area has nothing to show; the simulation still moves on.
    if (size.x > 0 && size.y > 0) {
        wxBitmap frame(size.x, size.y);
        {
            wxMemoryDC memory(frame);
            const std::vector<PreviewLine> lines =
                DrawPatternPreview(memory, size.x, size.y, plines, simulating, simposition);
            DrawPreviewMarks(memory, size.x, size.y, plines, lines, simulating, simposition);
        }
        preview.bitmap = frame;
        preview.drawn = true;
        ++previewdraws;
        preview.simulating = simulating;
        preview.revision = patternrevision;
    }
    if (simulating && !plines.empty()) {
        // Each step of the speed control is one more step of the classic pace per tick.
        int steps = 1;
        steps = std::max(1, pages.page3->Speed().GetValue());
        for (int i = 0; i < steps && simulating; ++i) {
            AdvanceSimulation(plines.front(), simposition, simulating);
        }
        if (!simulating) ShowPauseState(false);
    }
    if (size.x > 0 && size.y > 0) {
        wxMemoryDC memory(preview.bitmap);
        windowdc.Blit(0, 0, size.x, size.y, &memory, 0, 0, wxCOPY);
        // Wayland does not let a program draw on a window outside a repaint: have the
        // repaint handler copy the frame instead.
        if (wxGetDisplayInfo().type == wxDisplayWayland) window->Refresh(false);
    }
}

void ConversionWizard::OnPreviewPaint(wxPaintEvent& event) {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window) return;
    wxPaintDC dc(window);
    if (!preview.drawn) return;
    wxMemoryDC memory(preview.bitmap);
    dc.Blit(0, 0, preview.bitmap.GetWidth(), preview.bitmap.GetHeight(), &memory, 0, 0, wxCOPY);
}

void ConversionWizard::OnConvertSimulatePathClick(wxCommandEvent& /*event*/) {
    TraceLine("VOVApp::OnConvertSimulatePathClick()  Starting simulation");
    simposition = 0;
    simulating = true;
    ShowPauseState(false);
}

void ConversionWizard::OnPauseSimulation(wxCommandEvent& /*event*/) {
    if (!simulating) return;
    ShowPauseState(!simulationpaused);
}

void ConversionWizard::ShowPauseState(bool paused) {
    simulationpaused = paused;
    if (wxButton* pause = pages.page3 ? &pages.page3->Pause() : nullptr) {
        pause->SetLabel(paused ? "&Resume" : "&Pause");
        pause->Enable(simulating);
    }
}

void ConversionWizard::OnConvertReverseOrder(wxCommandEvent& /*event*/) {
    TraceLine("VOVApp::OnConvertReverseOrder()");
    simposition = 0;
    if (batch.conversions.empty()) return;
    std::vector<Point>& path = batch.conversions.front().path;
    std::reverse(path.begin(), path.end());
    PatternChanged();
    // The new direction shows at once, not at the next idle pass.
    if (!simulating) DrawPathPreview();
}
