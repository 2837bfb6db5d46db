// pvconv-cli render: the picture itself (pixels drawn into memory), the files of each format
// the command writes, and the inputs and options it refuses.
#include "cli/render.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "cli/picture.h"
#include "pattern/picture_layout.h"
#include "pattern/picture_style.h"
#include "pattern/preview.h"
#include "support/temp_dir.h"

namespace {

const std::string kData = PVCONV_TEST_DATA;
const std::string kDrawing = kData + "/render/bridged_paths.dxf";
// A square of four lines: one closed path.
const char kSquareDxf[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nLINE\n10\n10\n20\n0\n11\n10\n21\n10\n"
    "0\nLINE\n10\n10\n20\n10\n11\n0\n21\n10\n0\nLINE\n10\n0\n20\n10\n11\n0\n21\n0\n"
    "0\nENDSEC\n0\nEOF\n";

// An RGB picture read back from a cairo image surface.
class Pixels {
public:
    explicit Pixels(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        width_ = cairo_image_surface_get_width(surface);
        height_ = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height_ && data; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < width_; ++x) pixels_.push_back(row[x] & 0xffffff);
        }
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    PictureColour At(int x, int y) const {
        const uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                static_cast<unsigned char>(p)};
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Pixels Draw(const std::vector<Polyline>& plines, const PictureOptions& options) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height),
        cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    DrawPicture(cr, plines, options);
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(cr));
    cairo_destroy(cr);
    return Pixels(surface.get());
}

Pixels DecodePng(const std::string& path) {
    SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << "not a PNG picture: " << path;
        SurfacePtr none(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 0, 0),
                        cairo_surface_destroy);
        return Pixels(none.get());
    }
    return Pixels(surface.get());
}

// The largest difference of one channel between two colours.
int Distance(PictureColour a, PictureColour b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// How many pixels of two pictures of the same size differ at all.
int DifferingPixels(const Pixels& a, const Pixels& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) differ += Distance(a.At(x, y), b.At(x, y)) != 0;
    }
    return differ;
}

bool IsWhite(PictureColour c) { return Distance(c, kPictureBackground) == 0; }

std::vector<Polyline> Load(const std::string& input) {
    std::vector<Polyline> plines;
    std::string error;
    EXPECT_EQ(0, LoadRenderInput(input, plines, error)) << error;
    return plines;
}

std::string Cli() { return std::string(PVCONV_BIN_DIR) + "/pvconv-cli"; }

int RunCli(const std::string& arguments) {
    const std::string command = Cli() + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PictureOptions Size(int width, int height, bool legend) {
    PictureOptions options;
    options.width = width;
    options.height = height;
    options.legend = legend;
    return options;
}

// The picture of the bridged drawing without its legend, compared with the one checked in:
// every line, mark and colour where it was. Anti-aliasing may differ a little between
// versions of the library, so a pixel may be off by a few levels, and a few edge pixels more.
TEST(Picture, DrawingMatchesTheGoldenPicture) {
    const Pixels drawn = Draw(Load(kDrawing), Size(400, 300, false));
    const Pixels golden = DecodePng(kData + "/render/bridged_paths_400x300.png");
    ASSERT_EQ(400, golden.width());
    ASSERT_EQ(300, golden.height());
    int inked = 0, off = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (!IsWhite(golden.At(x, y))) ++inked;
            if (Distance(golden.At(x, y), drawn.At(x, y)) > 24) ++off;
        }
    }
    EXPECT_GT(inked, 500) << "the golden picture shows next to nothing";
    EXPECT_LE(off, inked / 50) << off << " of " << inked << " inked pixels differ";
}

// Checked against the geometry rather than a stored picture: each line's pen colour halfway
// along it, the marks at the path's ends, a white background and smoothed edges.
TEST(Picture, LinesMarksAndSmoothEdgesWhereTheGeometrySaysSo) {
    const std::vector<Polyline> plines = Load(kDrawing);
    ASSERT_EQ(2u, plines.size()) << "the bridged path and the separate red one";
    const Pixels pixels = Draw(plines, Size(400, 300, false));
    const std::vector<PreviewLine> lines = PreviewLines(plines, 400, 300);
    std::set<PreviewPen> pens;
    for (const PreviewLine& l : lines) {
        pens.insert(l.pen);
        const int mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
        if (l.x1 == l.x2 || l.y1 == l.y2) {
            // Straight across or down the pixels: they are covered all over.
            EXPECT_EQ(0, Distance(PenColour(l.pen), pixels.At(mx, my)))
                << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2;
        } else {
            EXPECT_LT(Distance(PenColour(l.pen), pixels.At(mx, my)), 128)
                << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2;
        }
    }
    EXPECT_EQ((std::set<PreviewPen>{PreviewPen::kBlack, PreviewPen::kRed, PreviewPen::kCyan}),
              pens);

    const PreviewFit fit = FitPreview(plines, 400, 300);
    const Point& first = plines[0].ps.front();
    const Point& last = plines[0].ps.back();
    EXPECT_EQ(0, Distance(kStartMarkColour, pixels.At(fit.X(first), fit.Y(first))));
    EXPECT_EQ(0, Distance(kEndMarkColour, pixels.At(fit.X(last), fit.Y(last))));
    // The marks are discs of kMarkRadius, not single pixels.
    EXPECT_EQ(0,
              Distance(kStartMarkColour, pixels.At(fit.X(first), fit.Y(first) - kMarkRadius + 1)));

    std::set<uint32_t> colours;
    int between = 0;  // neither background nor a pen's or a mark's colour: smoothed edges
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const PictureColour c = pixels.At(x, y);
            colours.insert(c.r << 16 | c.g << 8 | c.b);
            bool pure = IsWhite(c);
            for (const PreviewPen pen : pens) pure = pure || Distance(c, PenColour(pen)) == 0;
            pure = pure || Distance(c, kStartMarkColour) == 0 || Distance(c, kEndMarkColour) == 0;
            if (!pure) ++between;
        }
    }
    EXPECT_GT(between, 100) << "the diagonal lines are not smoothed";
    EXPECT_GT(colours.size(), 20u);
    for (const auto& [x, y] : {std::pair{0, 0}, {399, 0}, {0, 299}, {399, 299}}) {
        EXPECT_TRUE(IsWhite(pixels.At(x, y))) << x << "," << y;
    }
}

// The legend sits in the top left corner and names the pens the picture uses, no others.
// A wide picture keeps the square drawings in the middle, clear of the legend.
TEST(Picture, LegendShowsThePensInUse) {
    TempDir dir;
    WriteFileBytes(dir / "square.dxf", kSquareDxf);
    struct Case {
        std::string input;
        std::set<PreviewPen> shown;
    };
    const Case cases[] = {
        {dir / "square.dxf", {PreviewPen::kBlack}},
        {kDrawing, {PreviewPen::kBlack, PreviewPen::kRed, PreviewPen::kCyan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::vector<Polyline> plines = Load(c.input);
        ASSERT_FALSE(plines.empty());
        for (const bool legend : {false, true}) {
            const Pixels pixels = Draw(plines, Size(800, 200, legend));
            std::set<PreviewPen> found;
            int dark = 0;  // the legend's text
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    for (const LegendEntry& entry : kLegend) {
                        if (Distance(pixels.At(x, y), PenColour(entry.pen)) == 0)
                            found.insert(entry.pen);
                    }
                    if (Distance(pixels.At(x, y), {0, 0, 0}) < 100) ++dark;
                }
            }
            EXPECT_EQ(legend ? c.shown : std::set<PreviewPen>{}, found) << "legend " << legend;
            if (legend) {
                EXPECT_GT(dark, 60) << "no text beside the strokes";
            }
        }
    }
}

// A picture too small to hold the legend beside the drawing shows the drawing alone.
TEST(Picture, SmallPicturesHaveNoLegend) {
    const std::vector<Polyline> plines = Load(kDrawing);
    for (const auto& [width, height] : {std::pair{120, 90}, {400, 60}, {60, 400}}) {
        EXPECT_EQ(0, DifferingPixels(Draw(plines, Size(width, height, true)),
                                     Draw(plines, Size(width, height, false))))
            << width << "x" << height;
    }
    // Large enough, the legend is there.
    EXPECT_GT(
        DifferingPixels(Draw(plines, Size(400, 300, true)), Draw(plines, Size(400, 300, false))),
        200);
}

TEST(Picture, FormatsFollowTheExtensionInAnyCase) {
    const struct {
        const char* name;
        bool known;
        PictureFormat format;
    } cases[] = {
        {"a.png", true, PictureFormat::kPng}, {"a.PNG", true, PictureFormat::kPng},
        {"a.svg", true, PictureFormat::kSvg}, {"dir.pdf/a.Svg", true, PictureFormat::kSvg},
        {"a.pdf", true, PictureFormat::kPdf}, {"a.gif", false, PictureFormat::kPng},
        {"png", false, PictureFormat::kPng},  {"a.png.txt", false, PictureFormat::kPng},
    };
    for (const auto& c : cases) {
        PictureFormat format = PictureFormat::kPng;
        EXPECT_EQ(c.known, PictureFormatFor(c.name, format)) << c.name;
        if (c.known) {
            EXPECT_EQ(c.format, format) << c.name;
        }
    }
}

TEST(Render, CommandWritesEachFormat) {
    TempDir dir;
    ASSERT_EQ(0, RunCli("render '" + kDrawing + "' -o '" + (dir / "a.PNG") + "' --size 400x300"));
    const Pixels png = DecodePng(dir / "a.PNG");
    EXPECT_EQ(400, png.width());
    EXPECT_EQ(300, png.height());
    // The same picture as drawn in memory, legend included.
    EXPECT_EQ(0, DifferingPixels(png, Draw(Load(kDrawing), Size(400, 300, true))));

    ASSERT_EQ(0, RunCli("render '" + kDrawing + "' -o '" + (dir / "a.svg") + "' --size 400x300"));
    const std::string svg = ReadFileBytes(dir / "a.svg");
    EXPECT_EQ(0u, svg.rfind("<?xml", 0)) << svg.substr(0, 200);
    EXPECT_NE(std::string::npos,
              svg.find("width=\"400px\" height=\"300px\" viewBox=\"0 0 400 300\""))
        << svg.substr(0, 400);
    for (const char* colour :
         {"rgb(0%,0%,0%)", "rgb(100%,0%,0%)", "rgb(0%,100%,100%)", "rgb(0%,100%,0%)"}) {
        EXPECT_NE(std::string::npos, svg.find(colour)) << colour;
    }
    EXPECT_NE(std::string::npos, svg.find("</svg>"));

    ASSERT_EQ(0, RunCli("render '" + kDrawing + "' -o '" + (dir / "a.Pdf") + "' --size 400x300"));
    const std::string pdf = ReadFileBytes(dir / "a.Pdf");
    EXPECT_EQ(0u, pdf.rfind("%PDF-", 0));
    EXPECT_NE(std::string::npos, pdf.find("/MediaBox [ 0 0 400 300 ]"));
    EXPECT_NE(std::string::npos, pdf.find("%%EOF"));
    EXPECT_LT(pdf.size() - pdf.rfind("%%EOF"), 8u) << "the file is cut short";

    // Nothing but the pictures: no temporary file left over.
    EXPECT_EQ(0, std::system(("test $(ls -A '" + dir.path() + "' | wc -l) -eq 3").c_str()));
}

// The drawing code is a module that render loads from beside the program (lib/pvconv next to
// bin/): a program copied away from it still converts, and render says why it cannot draw
// instead of failing to start or writing a broken picture.
TEST(Render, CommandWithoutItsModuleSaysSoAndOthersRunOn) {
    TempDir dir;
    ASSERT_EQ(0, std::system(("mkdir '" + (dir / "bin") + "' && cp '" + Cli() + "' '" +
                              (dir / "bin") + "/'")
                                 .c_str()));
    const std::string alone = dir / "bin/pvconv-cli";
    const int status = std::system((alone + " render '" + kDrawing + "' -o '" + (dir / "a.png") +
                                    "' 2>'" + (dir / "err") + "' >/dev/null")
                                       .c_str());
    EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_NE(std::string::npos,
              ReadFileBytes(dir / "err")
                  .find("cannot write '" + (dir / "a.png") + "': cannot load the picture module: "))
        << ReadFileBytes(dir / "err");
    EXPECT_NE(0, std::system(("test -e '" + (dir / "a.png") + "'").c_str()));
    EXPECT_EQ(0, std::system(
                     (alone + " convert -o '" + dir.path() + "' '" + kDrawing + "' >/dev/null 2>&1")
                         .c_str()));
}

TEST(Render, PatternFilesShowTheirMarkersAsBridges) {
    TempDir dir;
    // Three points with a DASH marker between the last two: a black and a cyan line.
    std::string bytes = "StitchV2        " + std::string(8, '\0');
    bytes += FromHex("04 00 00 00 01 00 00 00 50 07 00 00 00 10 00 00 00");
    bytes += FromHex("00 00 00 00 00 00 00 00 00 00 20 41 00 00 00 00");  // (0,0) (10,0)
    bytes += FromHex("00 E0 2B 46 00 E0 2B 46 00 00 20 41 00 00 20 41");  // marker, (10,10)
    bytes += FromHex("01 00 00 00 00 00 00 00");
    WriteFileBytes(dir / "p.pvp", bytes);
    const std::vector<Polyline> plines = Load(dir / "p.pvp");
    const Pixels pixels = Draw(plines, Size(200, 200, false));
    const PreviewFit fit = FitPreview(plines, 200, 200);
    // (0,0) to (10,0) black, then across the marker to (10,10) cyan.
    const Point start{0, 0, 0}, corner{10, 0, 0}, end{10, 10, 0};
    EXPECT_EQ(0, Distance(PenColour(PreviewPen::kBlack),
                          pixels.At((fit.X(start) + fit.X(corner)) / 2, fit.Y(start))));
    EXPECT_EQ(0, Distance(PenColour(PreviewPen::kCyan),
                          pixels.At(fit.X(corner), (fit.Y(corner) + fit.Y(end)) / 2)));
    EXPECT_EQ(0, Distance(kStartMarkColour, pixels.At(fit.X(start), fit.Y(start))));
    EXPECT_EQ(0, Distance(kEndMarkColour, pixels.At(fit.X(end), fit.Y(end))));
}

// Where a closed path's start and end meet, the end's mark rings the start's dot: every pixel
// of the ring, drawn over whatever lies there, has the end's colour, the dot the start's.
void ExpectRingAroundDot(const Pixels& pixels, PicturePoint at) {
    for (int dy = -kMarkRadius - kRingWidth; dy <= kMarkRadius + kRingWidth; ++dy) {
        for (int dx = -kMarkRadius - kRingWidth; dx <= kMarkRadius + kRingWidth; ++dx) {
            // Pixels wholly inside the dot, and wholly between the dot and the ring's edge.
            const int distance = dx * dx + dy * dy;
            if (distance <= 4) {
                EXPECT_EQ(0, Distance(kStartMarkColour, pixels.At(at.x + dx, at.y + dy)))
                    << "dot " << dx << "," << dy;
            } else if (distance >= 16 && distance <= 25) {
                EXPECT_EQ(0, Distance(kEndMarkColour, pixels.At(at.x + dx, at.y + dy)))
                    << "ring " << dx << "," << dy;
            }
        }
    }
}

TEST(Render, AClosedPathShowsTheEndMarkAsARingAroundTheStart) {
    TempDir dir;
    WriteFileBytes(dir / "square.dxf", kSquareDxf);
    ASSERT_EQ(0, RunCli("render '" + (dir / "square.dxf") + "' -o '" + (dir / "square.png") +
                        "' --size 400x300"));
    const Pixels png = DecodePng(dir / "square.png");
    ASSERT_EQ(400, png.width());
    const std::vector<Polyline> plines = Load(dir / "square.dxf");
    PicturePoint start{}, end{};
    ASSERT_TRUE(PathMarks(plines, FitPreview(plines, 400, 300), start, end));
    ASSERT_EQ(start.x, end.x);
    ASSERT_EQ(start.y, end.y);
    ExpectRingAroundDot(png, start);

    // An open path keeps two dots of one size.
    const std::vector<Polyline> open = {Polyline{{{0, 0, 0}, {100, 0, 0}, {100, 75, 0}}}};
    const Pixels pixels = Draw(open, Size(400, 300, false));
    ASSERT_TRUE(PathMarks(open, FitPreview(open, 400, 300), start, end));
    EXPECT_EQ(0, Distance(kEndMarkColour, pixels.At(end.x, end.y)));
    EXPECT_NE(0, Distance(kEndMarkColour, pixels.At(end.x - kMarkRadius - 2, end.y)));
}

// The legend keeps clear of the ring too, not only of a dot's radius: a closed path starts
// below the top left corner, at each distance from where the legend would go, with its lines
// leaving away from that corner. Wherever the legend goes, the ring shows whole.
TEST(Render, TheLegendKeepsClearOfTheRing) {
    for (int step = 0; step <= 40; ++step) {
        const double y = 284 - step * 0.5;  // the start, from under the legend downwards
        // Out right and back below, up through the middle to the top, down and back round.
        const std::vector<Polyline> closed = {Polyline{{{20, y, 0},
                                                        {180, y, 0},
                                                        {180, 295, 0},
                                                        {220, 295, 0},
                                                        {220, y, 0},
                                                        {380, y, 0},
                                                        {380, 5, 0},
                                                        {20, 5, 0},
                                                        {20, y, 0}}}};
        SCOPED_TRACE(y);
        const Pixels pixels = Draw(closed, Size(400, 300, true));
        PicturePoint start{}, end{};
        ASSERT_TRUE(PathMarks(closed, FitPreview(closed, 400, 300), start, end));
        ExpectRingAroundDot(pixels, start);
    }
}

TEST(Render, BadInputsAndOptions) {
    TempDir dir;
    WriteFileBytes(dir / "notes.txt", "not a drawing");
    WriteFileBytes(dir / "earlier.png", "an earlier picture");
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"render '" + (dir / "missing.dxf") + "' -o '" + (dir / "x.svg") + "'", 1},
        {"render '" + (dir / "notes.txt") + "' -o '" + (dir / "x.svg") + "'", 1},
        {"render '" + dir.path() + "' -o '" + (dir / "x.pdf") + "'", 1},
        {"render '" + kDrawing + "' -o '" + (dir / "x.gif") + "'", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "x.svg") + "' --size 0x10", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "x.svg") + "' --size 800", 2},
        {"render '" + kDrawing + "'", 2},
        {"render '" + kDrawing + "' -o '" + (dir / "missing/x.png") + "'", 1},
        {"render '" + kDrawing + "' -o '" + (dir / "missing/x.pdf") + "'", 1},
        {"render '" + (dir / "notes.txt") + "' -o '" + (dir / "earlier.png") + "'", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, RunCli(c.arguments)) << c.arguments;
    for (const char* name : {"x.svg", "x.gif", "x.pdf", "x.png"})
        EXPECT_FALSE(FileExists(dir / name)) << name;
    EXPECT_EQ("an earlier picture", ReadFileBytes(dir / "earlier.png"));
}

}  // namespace
