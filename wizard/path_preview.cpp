#include "wizard/path_preview.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "pattern/preview.h"

namespace {

const wxPen& PenFor(PreviewPen pen) {
    switch (pen) {
        case PreviewPen::kRed:
            return *wxRED_PEN;
        case PreviewPen::kCyan:
            return *wxCYAN_PEN;
        case PreviewPen::kGreen:
            return *wxGREEN_PEN;
        case PreviewPen::kBlack:
            break;
    }
    return *wxBLACK_PEN;
}

}  // namespace

void DrawPatternPreview(wxDC& dc, int w, int h, const std::vector<Polyline>& plines,
                        bool simulating, int simposition) {
    // No smoothing: every line lands on whole pixels in its pen's exact colour.
    if (wxGraphicsContext* context = dc.GetGraphicsContext()) {
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    }
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, w, h);
    for (const PreviewLine& line : PreviewLines(plines, w, h, simulating, simposition)) {
        dc.SetPen(PenFor(line.pen));
        dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
    }
}
