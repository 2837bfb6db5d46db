/*
 * Draws the confirmation page's preview picture into any device context. DrawPatternPreview clears
 * the area, takes the picture's lines from PreviewLines and returns them. DrawPreviewMarks then
 * draws the start and end marks and a legend on top of those lines. Callers draw the lines first
 * and pass the same simulating and simposition values to both functions.
 */
#include "wizard/path_preview.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "pattern/picture_layout.h"
#include "pattern/picture_style.h"
#include "pattern/preview.h"

namespace {

wxColour ColourOf(const PictureColour& colour) { return wxColour(colour.r, colour.g, colour.b); }

// The mark has a black outline and is filled with the given colour. The end mark passes its own
// radius from EndMarkRadius.
void DrawMark(wxDC& dc, const PicturePoint& at, const PictureColour& colour,
              int radius = kMarkRadius) {
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(ColourOf(colour)));
    dc.DrawCircle(at.x, at.y, radius);
}

}  // namespace

std::vector<PreviewLine> DrawPatternPreview(wxDC& dc, int w, int h,
                                            const std::vector<Polyline>& plines, bool simulating,
                                            int simposition) {
    // No smoothing: every line lands on whole pixels in its pen's exact colour.
    if (wxGraphicsContext* context = dc.GetGraphicsContext()) {
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    }
    // Pen and brush share the background colour, so the rectangle leaves no border.
    dc.SetPen(wxPen(ColourOf(kPictureBackground)));
    dc.SetBrush(wxBrush(ColourOf(kPictureBackground)));
    dc.DrawRectangle(0, 0, w, h);
    const std::vector<PreviewLine> lines = PreviewLines(plines, w, h, simulating, simposition);
    // Joined lines of one pen go out as one polyline: one call per colour run instead of one
    // per segment.
    std::vector<wxPoint> run;
    // This starting value is never drawn: the first line finds the run empty and sets runpen
    // itself.
    PreviewPen runpen = PreviewPen::kBlack;
    const auto flush = [&] {
        // Every run that is started holds at least two points, so only the empty run is skipped
        // here: the first line's flush, or a picture with no lines.
        if (run.size() < 2) {
            run.clear();
            return;
        }
        dc.SetPen(wxPen(ColourOf(PenColour(runpen))));
        dc.DrawLines(static_cast<int>(run.size()), run.data());
        run.clear();
    };
    for (const PreviewLine& line : lines) {
        // A line extends the run only when it has the same pen and starts where the run ends. For
        // example, (0,0)-(5,0) then (5,0)-(5,5) in one pen become one DrawLines call of three
        // points.
        const bool joins = !run.empty() && line.pen == runpen && run.back().x == line.x1 &&
                           run.back().y == line.y1;
        if (!joins) {
            flush();
            runpen = line.pen;
            run.emplace_back(line.x1, line.y1);
        }
        run.emplace_back(line.x2, line.y2);
    }
    // Draws the last run, which no later line flushed.
    flush();
    return lines;
}

void DrawPreviewMarks(wxDC& dc, int w, int h, const std::vector<Polyline>& plines,
                      const std::vector<PreviewLine>& lines, bool simulating, int simposition) {
    // The legend and its place come from the whole picture, also while a simulation draws
    // only part of it, so that the legend stays put while the path grows.
    const std::vector<PreviewLine> wholelines =
        simulating ? PreviewLines(plines, w, h, false, 0) : std::vector<PreviewLine>();
    const std::vector<PreviewLine>& whole = simulating ? wholelines : lines;

    std::vector<PicturePoint> marks(2);
    if (PathMarks(plines, FitPreview(plines, w, h), marks[0], marks[1])) {
        // The end mark appears once simposition reaches the path's point count. It is drawn before
        // the start mark, so where the two meet it shows as a ring.
        if (!simulating || simposition >= static_cast<int>(plines.front().ps.size())) {
            DrawMark(dc, marks[1], kEndMarkColour, EndMarkRadius(marks[0], marks[1]));
        }
        DrawMark(dc, marks[0], kStartMarkColour);
    } else {
        // With no marks, LegendBox places the legend around the lines alone.
        marks.clear();
    }

    const std::vector<LegendEntry> rows = LegendRows(whole);
    int textwidth = 0;
    for (const LegendEntry& entry : rows) {
        textwidth = std::max(textwidth, dc.GetTextExtent(entry.text).x);
    }
    const int rowheight = dc.GetCharHeight();
    PictureBox box{};
    if (!LegendBox(rows.size(), textwidth, rowheight, w, h, whole, marks, box)) return;
    // Floor and ceil round the box outwards, so the drawn rectangle covers the whole fractional
    // box.
    const int left = static_cast<int>(std::floor(box.left));
    const int top = static_cast<int>(std::floor(box.top));
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(left, top, static_cast<int>(std::ceil(box.width)),
                     static_cast<int>(std::ceil(box.height)));
    dc.SetTextForeground(*wxBLACK);
    const int strokeleft = left + static_cast<int>(kLegendPadding);
    const int textleft = strokeleft + static_cast<int>(kLegendStroke + kLegendGap);
    int rowtop = top + static_cast<int>(kLegendPadding);
    for (const LegendEntry& entry : rows) {
        const int middle = rowtop + rowheight / 2;
        dc.SetPen(wxPen(ColourOf(PenColour(entry.pen)), 2));
        dc.DrawLine(strokeleft, middle, strokeleft + static_cast<int>(kLegendStroke), middle);
        dc.DrawText(entry.text, textleft, rowtop);
        rowtop += rowheight;
    }
}
