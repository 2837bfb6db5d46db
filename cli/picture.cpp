#include "cli/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "pattern/atomic_file.h"
#include "pattern/picture_layout.h"
#include "pattern/picture_style.h"
#include "pattern/preview.h"

namespace {

constexpr double kLineWidth = 1.0;
constexpr double kLegendFontSize = 12.0;

void SetColour(cairo_t* cr, PictureColour c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// The lines of the preview, each run of lines of one pen that meet end to start stroked as
// one path, so that their corners join instead of overlapping. A line from (x, y) to (x, y)
// still shows as a dot, as the toolkit's one-pixel lines do. Pixel centres lie at +0.5.
void DrawLines(cairo_t* cr, const std::vector<PreviewLine>& lines) {
    cairo_set_line_width(cr, kLineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    std::size_t i = 0;
    while (i < lines.size()) {
        const PreviewPen pen = lines[i].pen;
        cairo_move_to(cr, lines[i].x1 + 0.5, lines[i].y1 + 0.5);
        cairo_line_to(cr, lines[i].x2 + 0.5, lines[i].y2 + 0.5);
        ++i;
        while (i < lines.size() && lines[i].pen == pen && lines[i].x1 == lines[i - 1].x2 &&
               lines[i].y1 == lines[i - 1].y2) {
            cairo_line_to(cr, lines[i].x2 + 0.5, lines[i].y2 + 0.5);
            ++i;
        }
        SetColour(cr, PenColour(pen));
        cairo_stroke(cr);
    }
}

void DrawMark(cairo_t* cr, const PicturePoint& at, PictureColour colour, int radius) {
    cairo_new_path(cr);
    cairo_arc(cr, at.x + 0.5, at.y + 0.5, radius, 0.0, 2.0 * 3.14159265358979323846);
    SetColour(cr, colour);
    cairo_fill(cr);
}

// A small box in the corner where it hides least: a sample stroke in each pen's colour and
// its meaning.
void DrawLegend(cairo_t* cr, const PictureOptions& options, const std::vector<PreviewLine>& lines,
                const std::vector<PicturePoint>& marks) {
    const std::vector<LegendEntry> rows = LegendRows(lines);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kLegendFontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double textwidth = 0.0;
    for (const LegendEntry& row : rows) {
        cairo_text_extents_t text;
        cairo_text_extents(cr, row.text, &text);
        textwidth = std::max(textwidth, text.x_advance);
    }
    const double rowheight = font.height;
    PictureBox box{};
    if (!LegendBox(rows.size(), textwidth, rowheight, options.width, options.height, lines, marks,
                   box)) {
        return;
    }

    cairo_rectangle(cr, std::floor(box.left) + 0.5, std::floor(box.top) + 0.5, box.width,
                    box.height);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    const double left = std::floor(box.left) + kLegendPadding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double rowtop = std::floor(box.top) + kLegendPadding + rowheight * i;
        const double middle = std::floor(rowtop + rowheight / 2.0);
        cairo_set_line_width(cr, 2.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, left, middle);
        cairo_line_to(cr, left + kLegendStroke, middle);
        SetColour(cr, PenColour(rows[i].pen));
        cairo_stroke(cr);
        cairo_move_to(cr, left + kLegendStroke + kLegendGap, rowtop + font.ascent);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        cairo_show_text(cr, rows[i].text);
    }
}

// Collects cairo's output into an atomically replaced file, keeping the first write error.
struct PictureSink {
    explicit PictureSink(const std::string& path) : file(path) {}
    AtomicFile file;
    int error = 0;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PictureSink*>(closure);
    if (sink->error != 0) return CAIRO_STATUS_WRITE_ERROR;
    if (!sink->file.Write(data, length)) {
        sink->error = sink->file.error() != 0 ? sink->file.error() : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The surface that draws into sink (SVG, PDF) or into memory (PNG, encoded afterwards).
SurfacePtr MakeSurface(PictureFormat format, const PictureOptions& options, PictureSink& sink) {
    cairo_surface_t* surface = nullptr;
    switch (format) {
        case PictureFormat::kPng:
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
            break;
        case PictureFormat::kSvg:
            surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, options.width,
                                                          options.height);
            // Sized in pixels like the other formats, not in points.
            cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
            break;
        case PictureFormat::kPdf:
            surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, options.width,
                                                          options.height);
            break;
    }
    return SurfacePtr(surface, cairo_surface_destroy);
}

}  // namespace

// The legend's words go through fontconfig, which keeps its configuration and caches until the
// process ends, by design. Read only by LeakSanitizer in sanitizer builds, so that it does not
// report them as leaks of a program that draws pictures in-process (the tests). Weak: the
// same suppression comes with cli/picture_loader.cpp, which such a program may also hold.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

void DrawPicture(cairo_t* cr, const std::vector<Polyline>& plines, const PictureOptions& options) {
    cairo_save(cr);
    SetColour(cr, kPictureBackground);
    cairo_rectangle(cr, 0, 0, options.width, options.height);
    cairo_fill(cr);
    const std::vector<PreviewLine> lines = PreviewLines(plines, options.width, options.height);
    DrawLines(cr, lines);
    std::vector<PicturePoint> marks(2);
    if (PathMarks(plines, FitPreview(plines, options.width, options.height), marks[0], marks[1])) {
        // The end's mark first: on a closed path it rings the start's dot drawn over it.
        DrawMark(cr, marks[1], kEndMarkColour, EndMarkRadius(marks[0], marks[1]));
        DrawMark(cr, marks[0], kStartMarkColour, kMarkRadius);
    } else {
        marks.clear();
    }
    if (options.legend) DrawLegend(cr, options, lines, marks);
    cairo_restore(cr);
}

int WritePicture(const std::vector<Polyline>& plines, const PictureOptions& options,
                 PictureFormat format, const std::string& path, std::string& error) {
    PictureSink sink(path);
    if (!sink.file.Open()) {
        error = std::strerror(sink.file.error() != 0 ? sink.file.error() : EIO);
        return -1;
    }
    SurfacePtr surface = MakeSurface(format, options, sink);
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    DrawPicture(cr.get(), plines, options);
    cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    if (status == CAIRO_STATUS_SUCCESS && format == PictureFormat::kPng) {
        status = cairo_surface_write_to_png_stream(surface.get(), WriteToSink, &sink);
    }
    cairo_surface_finish(surface.get());  // SVG and PDF write their last bytes here
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
    surface.reset();
    if (sink.error != 0) {
        error = std::strerror(sink.error);
        return -1;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return -1;
    }
    if (!sink.file.Commit()) {
        error = std::strerror(sink.file.error() != 0 ? sink.file.error() : EIO);
        return -1;
    }
    return 0;
}
