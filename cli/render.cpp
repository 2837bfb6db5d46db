#include "cli/render.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/c_locale.h"
#include "dxf/dxf_lib.h"
#include "cli/cli_support.h"
#include "pattern/file_names.h"
#include "pattern/pattern_header.h"
#include "pattern/pattern_reader.h"
#include "pattern/preview.h"

namespace {

constexpr int kDotRadius = 3;

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kStartColour{0, 255, 0};
constexpr Rgb kEndColour{255, 0, 0};

Rgb PenColour(PreviewPen pen) {
    switch (pen) {
        case PreviewPen::kBlack:
            return {0, 0, 0};
        case PreviewPen::kRed:
            return {255, 0, 0};
        case PreviewPen::kCyan:
            return {0, 255, 255};
        case PreviewPen::kGreen:
            return {0, 255, 0};
    }
    return {0, 0, 0};
}

std::string Hex(Rgb c) { return FormatC("#%02x%02x%02x", c.r, c.g, c.b); }

// Where the start and end dots go: the first and last point of the stitching path.
bool PathEnds(const std::vector<Polyline>& plines, const PreviewFit& fit, int& sx, int& sy, int& ex,
              int& ey) {
    if (fit.empty || plines.empty() || plines[0].ps.empty()) return false;
    sx = fit.X(plines[0].ps.front());
    sy = fit.Y(plines[0].ps.front());
    ex = fit.X(plines[0].ps.back());
    ey = fit.Y(plines[0].ps.back());
    return true;
}

class Canvas {
public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * height * 3, 255) {}

    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

    // A one-pixel line including both ends, clipped to the canvas first so that far-away
    // end points cost nothing.
    void Line(int x1, int y1, int x2, int y2, Rgb c) {
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (!Clip(ax, ay, bx, by)) return;
        int x = static_cast<int>(std::lround(ax)), y = static_cast<int>(std::lround(ay));
        const int tx = static_cast<int>(std::lround(bx)), ty = static_cast<int>(std::lround(by));
        const int dx = std::abs(tx - x), dy = -std::abs(ty - y);
        const int stepx = x < tx ? 1 : -1, stepy = y < ty ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Set(x, y, c);
            if (x == tx && y == ty) break;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += stepx;
            }
            if (twice <= dx) {
                error += dx;
                y += stepy;
            }
        }
    }

    void Disc(int cx, int cy, int radius, Rgb c) {
        for (int y = -radius; y <= radius; ++y) {
            for (int x = -radius; x <= radius; ++x) {
                if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, c);
            }
        }
    }

    std::vector<unsigned char> Take() { return std::move(pixels_); }

private:
    // Liang-Barsky clipping to one pixel beyond each edge.
    bool Clip(double& ax, double& ay, double& bx, double& by) const {
        const double dx = bx - ax, dy = by - ay;
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax + 1, width_ - ax, ay + 1, height_ - ay};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0) {
                if (t > t1) return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return false;
                t1 = std::min(t1, t);
            }
        }
        const double x0 = ax, y0 = ay;
        ax = x0 + t0 * dx;
        ay = y0 + t0 * dy;
        bx = x0 + t1 * dx;
        by = y0 + t1 * dy;
        return true;
    }

    int width_, height_;
    std::vector<unsigned char> pixels_;
};

}  // namespace

int LoadRenderInput(const std::string& input, std::vector<Polyline>& plines, std::string& error) {
    plines.clear();
    // A file named as a pattern, or one that starts with a pattern magic, is read as a
    // pattern; its failures are worded as pvconv-cli info words them.
    if (HasExtensionNoCase(input, ".pvp") ||
        PatternManager::ReadFileHeader(input, TraceSink(), MessageSink()) == 0) {
        PatternContents contents;
        const Failure failure = ReadPatternFile(input, contents);
        if (failure.failed()) {
            error = failure.message;
            return -1;
        }
        if (contents.generation == 0) {
            error = "well formed: no, " + contents.problem;
            return -1;
        }
        Polyline path;
        for (const PatternPoint& p : contents.points) path.ps.push_back({p.x, p.y, 0.0});
        if (path.ps.empty()) {
            error = "the pattern holds no points";
            return -1;
        }
        plines.push_back(std::move(path));
        return 0;
    }
    // A drawing that fails is worded as pvconv-cli convert words it.
    DxfLib record;
    record.trace = TraceSink();
    const Failure failure = record.Parse(input);
    if (failure.failed()) {
        error = DrawingFailureText(failure);
        return -1;
    }
    if (record.plines.empty()) {
        error = "the drawing holds no stitching path";
        return -1;
    }
    plines = std::move(record.plines);
    return 0;
}

std::string RenderSvg(const std::vector<Polyline>& plines, int width, int height) {
    std::string svg = FormatC(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d "
        "%d\" "
        "shape-rendering=\"crispEdges\">\n"
        "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
        width, height, width, height, width, height, Hex(kWhite).c_str());
    for (const PreviewLine& l : PreviewLines(plines, width, height)) {
        svg += FormatC(
            "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"1\"/>\n",
            l.x1, l.y1, l.x2, l.y2, Hex(PenColour(l.pen)).c_str());
    }
    int sx, sy, ex, ey;
    if (PathEnds(plines, FitPreview(plines, width, height), sx, sy, ex, ey)) {
        svg += FormatC("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"%s\"/>\n", sx, sy, kDotRadius,
                       Hex(kStartColour).c_str());
        svg += FormatC("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"%s\"/>\n", ex, ey, kDotRadius,
                       Hex(kEndColour).c_str());
    }
    svg += "</svg>\n";
    return svg;
}

std::vector<unsigned char> RenderPixels(const std::vector<Polyline>& plines, int width,
                                        int height) {
    Canvas canvas(width, height);
    for (const PreviewLine& l : PreviewLines(plines, width, height)) {
        canvas.Line(l.x1, l.y1, l.x2, l.y2, PenColour(l.pen));
    }
    int sx, sy, ex, ey;
    if (PathEnds(plines, FitPreview(plines, width, height), sx, sy, ex, ey)) {
        canvas.Disc(sx, sy, kDotRadius, kStartColour);
        canvas.Disc(ex, ey, kDotRadius, kEndColour);
    }
    return canvas.Take();
}

int WritePng(const std::vector<Polyline>& plines, int width, int height, const std::string& path,
             std::string& error) {
    const std::vector<unsigned char> pixels = RenderPixels(plines, width, height);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        error = "cannot encode the PNG picture";
        return -1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &pixels[static_cast<std::size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        error = std::strerror(errno);
        std::remove(path.c_str());
        return -1;
    }
    return 0;
}
