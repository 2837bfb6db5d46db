#include "wizard/path_preview.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "pattern/picture_style.h"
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

wxColour ColourOf(const PictureColour& colour) { return wxColour(colour.r, colour.g, colour.b); }

// Which pens the picture of plines draws with, found from the points without drawing.
std::array<bool, 4> PensUsed(const std::vector<Polyline>& plines) {
    std::array<bool, 4> used{};
    const auto set = [&used](PreviewPen pen) { used[static_cast<std::size_t>(pen)] = true; };
    for (std::size_t k = 0; k < plines.size(); ++k) {
        const std::vector<Point>& ps = plines[k].ps;
        if (ps.size() < 2) continue;
        set(k == 0 ? PreviewPen::kBlack : PreviewPen::kRed);
        for (std::size_t i = 1; i + 1 < ps.size(); ++i) {
            if (std::fabs(ps[i].x - kDashMarker.x) < 1.0) set(PreviewPen::kCyan);
            if (std::fabs(ps[i].x - kDotMarker.x) < 1.0) set(PreviewPen::kGreen);
        }
    }
    return used;
}

constexpr int kLegendStroke = 16;
constexpr int kLegendPadding = 4;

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
    const std::vector<PreviewLine> lines = PreviewLines(plines, w, h, simulating, simposition);
    // Joined lines of one pen go out as one polyline: one call per colour run instead of one
    // per segment.
    std::vector<wxPoint> run;
    PreviewPen runpen = PreviewPen::kBlack;
    const auto flush = [&] {
        if (run.size() < 2) {
            run.clear();
            return;
        }
        dc.SetPen(PenFor(runpen));
        dc.DrawLines(static_cast<int>(run.size()), run.data());
        run.clear();
    };
    for (const PreviewLine& line : lines) {
        const bool joins = !run.empty() && line.pen == runpen && run.back().x == line.x1 &&
                           run.back().y == line.y1;
        if (!joins) {
            flush();
            runpen = line.pen;
            run.emplace_back(line.x1, line.y1);
        }
        run.emplace_back(line.x2, line.y2);
    }
    flush();
}

void DrawPreviewMarks(wxDC& dc, int w, int h, const std::vector<Polyline>& plines, bool simulating,
                      int simposition) {
    const PreviewFit fit = FitPreview(plines, w, h);
    if (fit.empty || plines.empty() || plines.front().ps.empty()) return;
    const std::vector<Point>& path = plines.front().ps;
    const auto mark = [&](const Point& p, const PictureColour& colour) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(ColourOf(colour)));
        dc.DrawCircle(fit.X(p), fit.Y(p), kMarkRadius);
    };
    // The marks sit on real points only: markers have no place in the picture.
    const Point* first = nullptr;
    const Point* last = nullptr;
    for (const Point& p : path) {
        if (p.x > kMarkerLimit) continue;
        if (!first) first = &p;
        last = &p;
    }
    if (!first) return;
    if (!simulating || simposition >= static_cast<int>(path.size())) mark(*last, kEndMarkColour);
    mark(*first, kStartMarkColour);

    // The legend names only the colours this picture uses.
    const std::array<bool, 4> used = PensUsed(plines);
    const int rowheight = dc.GetCharHeight();
    int rows = 2;  // the start and end marks
    int widest = dc.GetTextExtent("start").x;
    for (const LegendEntry& entry : kLegend) {
        if (!used[static_cast<std::size_t>(entry.pen)]) continue;
        ++rows;
        widest = std::max(widest, dc.GetTextExtent(entry.text).x);
    }
    const int boxw = kLegendPadding * 3 + kLegendStroke + widest;
    const int boxh = kLegendPadding * 2 + rows * rowheight;
    int y = h - boxh - kLegendPadding;
    const int x = kLegendPadding;
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x, y, boxw, boxh);
    dc.SetTextForeground(*wxBLACK);
    y += kLegendPadding;
    const int textx = x + kLegendPadding * 2 + kLegendStroke;
    const auto row = [&](const char* text) {
        dc.DrawText(text, textx, y);
        y += rowheight;
    };
    for (const LegendEntry& entry : kLegend) {
        if (!used[static_cast<std::size_t>(entry.pen)]) continue;
        dc.SetPen(wxPen(ColourOf(PenColour(entry.pen)), 2));
        dc.DrawLine(x + kLegendPadding, y + rowheight / 2, x + kLegendPadding + kLegendStroke,
                    y + rowheight / 2);
        row(entry.text);
    }
    for (const auto& [colour, text] :
         {std::pair<PictureColour, const char*>{kStartMarkColour, "start"},
          std::pair<PictureColour, const char*>{kEndMarkColour, "end"}}) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(ColourOf(colour)));
        dc.DrawCircle(x + kLegendPadding + kLegendStroke / 2, y + rowheight / 2, kMarkRadius);
        row(text);
    }
}
