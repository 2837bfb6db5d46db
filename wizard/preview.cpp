// The preview on the confirmation page: drawn off screen and copied to the window in one
// blit, redrawn on idle passes when what it shows has changed, animated by the step timer
// while a simulation runs.
#include "pattern/preview.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dirctrl.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/vov_app.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "wizard/path_preview.h"

namespace {

const std::vector<Polyline>& NoPolylines() {
    static const std::vector<Polyline> none;
    return none;
}

// Exact comparison, NaN included: the question is whether the picture would come out the
// same, not whether two drawings are geometrically alike.
bool SamePolylines(const std::vector<Polyline>& a, const std::vector<Polyline>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::vector<Point>& pa = a[k].ps;
        const std::vector<Point>& pb = b[k].ps;
        if (pa.size() != pb.size()) return false;
        if (!pa.empty() && std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(Point)) != 0) {
            return false;
        }
    }
    return true;
}

void RepaintTree(long id) {
    if (auto* tree = Find<wxGenericDirCtrl>(id)) tree->Update();
}

}  // namespace

void VOVApp::OnIdle(wxIdleEvent& /*event*/) {
    if (!mainnotebook) return;  // the windows are gone
    if (mainnotebook->GetSelection() != 0) {
        RepaintTree(ID_PASSWORDDIRCONTROL);
        return;
    }
    if (currentpage == ID_CONVERTPAGE1) {
        RepaintTree(ID_CONVERTDIRCONTROL);
    } else if (currentpage == ID_CONVERTPAGE3 && !simulating) {
        auto* window = Find<wxScrolledWindow>(ID_PATHPREVIEW);
        if (!window) return;
        const wxSize size = window->GetClientSize();
        if (!PreviewIsCurrent(size.x, size.y)) DrawPathPreview();
    }
}

bool VOVApp::PreviewIsCurrent(int width, int height) const {
    if (!preview.drawn || preview.simulating) return false;
    if (preview.bitmap.GetWidth() != width || preview.bitmap.GetHeight() != height) return false;
    const std::vector<Polyline>& shown =
        conversions.empty() ? NoPolylines() : conversions.front().plines;
    return SamePolylines(preview.plines, shown);
}

void VOVApp::DrawPathPreview() {
    auto* window = Find<wxScrolledWindow>(ID_PATHPREVIEW);
    if (!window) return;
    wxClientDC windowdc(window);
    window->DoPrepareDC(windowdc);
    const wxSize size = window->GetClientSize();
    const std::vector<Polyline>& plines =
        conversions.empty() ? NoPolylines() : conversions.front().plines;

    // A window without area has nothing to show; the simulation still moves on.
    if (size.x > 0 && size.y > 0) {
        wxBitmap frame(size.x, size.y);
        {
            wxMemoryDC memory(frame);
            DrawPatternPreview(memory, size.x, size.y, plines, simulating, simposition);
        }
        preview.bitmap = frame;
        preview.drawn = true;
        ++previewdraws;
        preview.simulating = simulating;
        preview.plines = plines;
    }
    if (simulating && !plines.empty()) AdvanceSimulation(plines.front(), simposition, simulating);
    if (size.x > 0 && size.y > 0) {
        wxMemoryDC memory(preview.bitmap);
        windowdc.Blit(0, 0, size.x, size.y, &memory, 0, 0, wxCOPY);
        // Wayland does not let a program draw on a window outside a repaint: have the
        // repaint handler copy the frame instead.
        if (wxGetDisplayInfo().type == wxDisplayWayland) window->Refresh(false);
    }
}

void VOVApp::OnPreviewPaint(wxPaintEvent& event) {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window) return;
    wxPaintDC dc(window);
    if (!preview.drawn) return;
    wxMemoryDC memory(preview.bitmap);
    dc.Blit(0, 0, preview.bitmap.GetWidth(), preview.bitmap.GetHeight(), &memory, 0, 0, wxCOPY);
}

void VOVApp::OnConvertSimulatePathClick(wxCommandEvent& /*event*/) {
    std::printf("VOVApp::OnConvertSimulatePathClick()  Starting simulation\n");
    simposition = 0;
    simulating = true;
}

void VOVApp::OnConvertReverseOrder(wxCommandEvent& /*event*/) {
    std::printf("VOVApp::OnConvertReverseOrder()\n");
    simposition = 0;
    if (conversions.empty() || conversions.front().plines.empty()) return;
    std::vector<Point>& path = conversions.front().plines.front().ps;
    std::reverse(path.begin(), path.end());
}
