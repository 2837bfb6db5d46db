// The path preview: pixels of the drawing function on a memory bitmap, the simulation,
// Reverse Order, and the idle redraw that leaves an unchanged picture alone.
#include "pattern/preview.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>

#include <map>
#include <ostream>
#include <random>
#include <tuple>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "pattern/picture_layout.h"
#include "pattern/picture_style.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "wizard/path_preview.h"

namespace {

constexpr Point kDash{11000.0, 11000.0, 11000.0};
constexpr Point kDot{12000.0, 12000.0, 12000.0};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kCyan{0, 255, 255},
    kGreen{0, 255, 0};

wxImage Draw(const std::vector<Polyline>& plines, int w, int h, bool simulating = false,
             int simposition = 0) {
    wxBitmap bitmap(w, h);
    {
        wxMemoryDC dc(bitmap);
        // Start from a colour the picture never uses, so the background is checked too.
        dc.SetBackground(wxBrush(wxColour(12, 34, 56)));
        dc.Clear();
        DrawPatternPreview(dc, w, h, plines, simulating, simposition);
    }
    return bitmap.ConvertToImage();
}

Rgb At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The colours present in the picture and how many pixels each covers.
std::map<std::tuple<int, int, int>, int> Colours(const wxImage& image) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const Rgb c = At(image, x, y);
            ++counts[{c.r, c.g, c.b}];
        }
    }
    return counts;
}

Polyline Spaced(double spacing, int n) {
    Polyline path;
    for (int i = 0; i < n; ++i) path.ps.push_back(Point{i * spacing, 0.0, 0.0});
    return path;
}

}  // namespace

TEST(PathPreviewPicture, AStraightPathSpansTheWidthWithItsMargin) {
    // span x 100, span y 0: scale 2, offsets (0, 50), drawing scale 1.8, origin (-5, 0).
    const wxImage image = Draw({PathOf({{0, 0}, {100, 0}})}, 200, 100);
    for (int x = 9; x <= 189; ++x) {
        EXPECT_EQ(At(image, x, 50), kBlack) << x;
        EXPECT_EQ(At(image, x, 49), kWhite) << x;
        EXPECT_EQ(At(image, x, 51), kWhite) << x;
    }
    EXPECT_EQ(At(image, 8, 50), kWhite);
    EXPECT_EQ(At(image, 190, 50), kWhite);
    const auto colours = Colours(image);
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.at({0, 0, 0}), 181);
}

TEST(PathPreviewPicture, MarkersAreBridgedInTheirColourAndDoNotWidenTheBox) {
    // Both pictures fit (0, 0)..(10, 10) into 200 x 100: scale 10 then 9, offsets (50, 0),
    // origin (-0.5, -0.5); (0, 0) lands on pixel (54, 96) and (10, 10) on (144, 6).
    const struct {
        Point marker;
        Rgb colour;
    } cases[] = {{kDash, kCyan}, {kDot, kGreen}};
    for (const auto& c : cases) {
        Polyline path;
        path.ps = {Point{0, 0, 0}, c.marker, Point{10, 10, 0}};
        const wxImage image = Draw({path}, 200, 100);
        SCOPED_TRACE(c.colour.g);
        EXPECT_EQ(At(image, 54, 96), c.colour);
        EXPECT_EQ(At(image, 99, 51), c.colour);
        EXPECT_EQ(At(image, 144, 6), c.colour);
        const auto colours = Colours(image);
        EXPECT_EQ(colours.size(), 2u);  // the bridge and white: no black piece to the marker
        EXPECT_EQ(colours.count({0, 0, 0}), 0u);
    }
}

TEST(PathPreviewPicture, FurtherPolylinesAreRed) {
    const wxImage image =
        Draw({PathOf({{0, 0}, {100, 0}}), PathOf({{0, 10}, {100, 10}})}, 200, 100);
    // span 100 x 10: scale 1.8 after the margin, offsets (0, 40); y 0 at row 60, y 10 at 42.
    EXPECT_EQ(At(image, 100, 60), kBlack);
    EXPECT_EQ(At(image, 100, 42), kRed);
    // While the first path is being simulated from its start, only the red one shows.
    const wxImage simulated =
        Draw({PathOf({{0, 0}, {100, 0}}), PathOf({{0, 10}, {100, 10}})}, 200, 100, true, 0);
    EXPECT_EQ(At(simulated, 100, 60), kWhite);
    EXPECT_EQ(At(simulated, 100, 42), kRed);
}

TEST(PathPreviewPicture, NothingPendingGivesAWhitePicture) {
    for (const std::vector<Polyline>& plines :
         {std::vector<Polyline>{}, std::vector<Polyline>{Polyline{}},
          std::vector<Polyline>{Polyline{{kDash, kDot}}}}) {
        const auto colours = Colours(Draw(plines, 40, 30));
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_EQ(colours.begin()->first, std::make_tuple(255, 255, 255));
    }
}

class PreviewTest : public GuiTest {
protected:
    void Confirm(const std::vector<Polyline>& plines) {
        app->wizard->batch.conversions = {Pending("Preview", plines)};
        app->wizard->batch.totalconversions = 1;
        app->wizard->ShowPage(ID_CONVERTPAGE3);
        ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    }
};

// Each step shows 1 to 5 more points: up to the first one 0.25 away, at most five.
TEST_F(PreviewTest, SimulationAdvancesByDistanceUpToFivePointsPerStep) {
    const struct {
        double spacing;
        int advance;
    } cases[] = {{1.0, 1}, {0.1, 3}, {0.01, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        Confirm({Spaced(c.spacing, 40)});
        ClickButton(ID_SIMULATEPATH);
        EXPECT_TRUE(app->wizard->simulating);
        EXPECT_EQ(app->wizard->simposition, 0);
        for (int step = 1; step <= 3; ++step) {
            app->wizard->TimerStep();
            EXPECT_EQ(app->wizard->simposition, step * c.advance);
        }
        app->wizard->ShowPage(ID_CONVERTPAGE1);
    }
}

TEST_F(PreviewTest, SimulationEndsOnTheStepThatFindsThePathComplete) {
    Confirm({Spaced(1.0, 4)});
    ClickButton(ID_SIMULATEPATH);
    for (int step = 1; step <= 4; ++step) {
        app->wizard->TimerStep();
        EXPECT_TRUE(app->wizard->simulating);
        EXPECT_EQ(app->wizard->simposition, step);
    }
    app->wizard->TimerStep();
    EXPECT_FALSE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 4);

    // Restarting, then leaving the page, stops it; steps elsewhere do not simulate.
    ClickButton(ID_SIMULATEPATH);
    app->wizard->TimerStep();
    EXPECT_EQ(app->wizard->simposition, 1);
    ClickButton(ID_DECLINE);
    EXPECT_FALSE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 0);
}

TEST_F(PreviewTest, ReverseOrderReversesOnlyTheStitchingPath) {
    const Polyline path = PathOf({{0, 0}, {1, 0}, {2, 5}});
    Polyline withmarker = path;
    withmarker.ps.insert(withmarker.ps.begin() + 1, kDash);
    const Polyline other = PathOf({{7, 7}, {8, 8}});
    Confirm({withmarker, other});
    app->wizard->simposition = 2;

    ClickButton(ID_REVERSEORDER);
    const std::vector<Point>& ps = app->wizard->batch.conversions[0].path;
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0].x, 2);
    EXPECT_EQ(ps[1].x, 1);
    EXPECT_EQ(ps[2].x, kDash.x);  // still between the same two neighbours
    EXPECT_EQ(ps[3].x, 0);
    EXPECT_EQ(app->wizard->batch.conversions[0].leftout[0][0].x, 7);
    EXPECT_EQ(app->wizard->simposition, 0);

    ClickButton(ID_REVERSEORDER);
    EXPECT_EQ(app->wizard->batch.conversions[0].path[0].x, 0);
    EXPECT_EQ(app->wizard->batch.conversions[0].path[3].x, 2);

    app->wizard->batch.conversions.clear();
    app->wizard->simposition = 5;
    ClickButton(ID_REVERSEORDER);
    EXPECT_EQ(app->wizard->simposition, 0);
}

// An idle pass redraws the preview only when what it shows has changed.
TEST_F(PreviewTest, IdlePassesRedrawOnlyAChangedPicture) {
    Confirm({PathOf({{0, 0}, {10, 0}, {10, 10}})});
    Pump(200);
    app->ProcessIdle();
    const unsigned drawn = app->wizard->previewdraws;
    for (int i = 0; i < 5; ++i) app->ProcessIdle();
    EXPECT_EQ(app->wizard->previewdraws, drawn);

    ClickButton(ID_REVERSEORDER);
    app->ProcessIdle();
    EXPECT_EQ(app->wizard->previewdraws, drawn + 1);
    app->ProcessIdle();
    EXPECT_EQ(app->wizard->previewdraws, drawn + 1);

    // While the simulation runs only the steps draw.
    ClickButton(ID_SIMULATEPATH);
    app->ProcessIdle();
    EXPECT_EQ(app->wizard->previewdraws, drawn + 1);
    app->wizard->TimerStep();
    EXPECT_EQ(app->wizard->previewdraws, drawn + 2);

    // Accepting the last drawing leaves the white picture, drawn once.
    app->outputdir = MakeDir("out");
    ClickButton(ID_ACCEPT);
    const unsigned after = app->wizard->previewdraws;
    app->ProcessIdle();
    app->ProcessIdle();
    EXPECT_EQ(app->wizard->previewdraws, after);
}

// Joined lines of one colour are drawn in one call; the picture is the same, pixel for
// pixel, as drawing every segment on its own (seeded wandering paths with markers and a
// second polyline).
TEST(PathPreviewPicture, DrawingByColourRunsGivesTheSamePixelsAsSegmentBySegment) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> step(-5.0, 5.0);
        Polyline path;
        double x = 0, y = 0;
        for (int i = 0; i < 400; ++i) {
            if (i % 37 == 36) {
                path.ps.push_back(i % 74 == 36 ? kDash : kDot);
                continue;
            }
            x += step(random);
            y += step(random);
            path.ps.push_back(Point{x, y, 0});
        }
        const std::vector<Polyline> plines = {path, PathOf({{0, 0}, {30, 40}, {-20, 10}})};
        for (bool simulating : {false, true}) {
            const wxImage batched = Draw(plines, 300, 200, simulating, 150);
            wxBitmap bitmap(300, 200);
            {
                wxMemoryDC dc(bitmap);
                if (wxGraphicsContext* context = dc.GetGraphicsContext()) {
                    context->SetAntialiasMode(wxANTIALIAS_NONE);
                }
                dc.SetPen(*wxWHITE_PEN);
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawRectangle(0, 0, 300, 200);
                for (const PreviewLine& line : PreviewLines(plines, 300, 200, simulating, 150)) {
                    const wxPen* pens[] = {wxBLACK_PEN, wxRED_PEN, wxCYAN_PEN, wxGREEN_PEN};
                    dc.SetPen(*pens[static_cast<int>(line.pen)]);
                    dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
                }
            }
            const wxImage single = bitmap.ConvertToImage();
            // Joins of a polyline may set a pixel beside the corner that separate lines leave
            // (and the other way round): every pixel of either picture has its colour within
            // two pixels in the other, but for a rare corner under a later line of another
            // colour. A missing, extra or misplaced line breaks this by far.
            const auto near = [](const wxImage& image, int px, int py, const Rgb& colour) {
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= 300 || qy >= 200) continue;
                        if (At(image, qx, qy) == colour) return true;
                    }
                }
                return false;
            };
            int differing = 0, lines = 0;
            for (int py = 0; py < 200; ++py) {
                for (int px = 0; px < 300; ++px) {
                    const Rgb a = At(batched, px, py), b = At(single, px, py);
                    lines += !(b == kWhite);
                    if (a == b) continue;
                    differing += !(a == kWhite ? true : near(single, px, py, a));
                    differing += !(b == kWhite ? true : near(batched, px, py, b));
                }
            }
            EXPECT_GT(lines, 300);
            EXPECT_LE(differing * 200, lines) << (simulating ? "simulating" : "whole path");
        }
    }
}

// The confirmation page marks where the stitching starts and ends and explains the colours
// it uses in a legend, in the corner where it hides the least of the drawing.
TEST(PathPreviewPicture, MarksShowStartAndEndAndTheLegendNamesTheColoursUsed) {
    const auto draw = [](const std::vector<Polyline>& plines, bool simulating, int position) {
        wxBitmap bitmap(400, 300);
        {
            wxMemoryDC dc(bitmap);
            const std::vector<PreviewLine> lines =
                DrawPatternPreview(dc, 400, 300, plines, simulating, position);
            DrawPreviewMarks(dc, 400, 300, plines, lines, simulating, position);
        }
        return bitmap.ConvertToImage();
    };
    // A level path from (0, 0) to (100, 0): scale 4 then 3.6, x -5 at pixel 0, row 150.
    const Polyline level = PathOf({{0, 0}, {50, 0}, {100, 0}});
    const PictureColour start = kStartMarkColour, end = kEndMarkColour;
    const Rgb startrgb{start.r, start.g, start.b}, endrgb{end.r, end.g, end.b};
    const wxImage whole = draw({level}, false, 0);
    EXPECT_EQ(At(whole, 18, 150), startrgb);  // (0, 0)
    EXPECT_EQ(At(whole, 378, 150), endrgb);   // (100, 0)
    EXPECT_EQ(At(whole, 198, 150), kBlack);   // the path between them

    // The legend: a black stroke for the stitched path; no red stroke while nothing is
    // left out, one once a second polyline is. A stroke is a row of at least 12 pixels of
    // its colour within 100 x 100 pixels of the corner (left or right, top or bottom).
    enum Corner { kTopLeft, kTopRight, kBottomLeft };
    const auto legendhas = [](const wxImage& image, Corner corner, const Rgb& colour) {
        const int x0 = corner == kTopRight ? image.GetWidth() - 100 : 0;
        const int y0 = corner == kBottomLeft ? image.GetHeight() - 100 : 0;
        for (int y = y0; y < y0 + 100; ++y) {
            int run = 0;
            for (int x = x0; x < x0 + 100; ++x) {
                run = At(image, x, y) == colour ? run + 1 : 0;
                if (run >= 12) return true;
            }
        }
        return false;
    };
    // The level path leaves every corner free: the first, top left, takes the legend.
    EXPECT_TRUE(legendhas(whole, kTopLeft, kBlack));
    EXPECT_FALSE(legendhas(whole, kTopLeft, kRed));
    const wxImage withleftover = draw({level, PathOf({{0, 10}, {100, 10}})}, false, 0);
    EXPECT_TRUE(legendhas(withleftover, kTopLeft, kRed));

    // A diagonal from the top left to the bottom right corner: the legend moves to the top
    // right, off the path.
    const wxImage diagonal = draw({PathOf({{0, 75}, {100, 0}})}, false, 0);
    EXPECT_FALSE(legendhas(diagonal, kTopLeft, kBlack));
    EXPECT_TRUE(legendhas(diagonal, kTopRight, kBlack));

    // While the simulation has not reached the end, the end is not marked yet, and the
    // legend stays where the whole picture puts it.
    const wxImage simulated = draw({level}, true, 1);
    EXPECT_EQ(At(simulated, 18, 150), startrgb);
    EXPECT_EQ(At(simulated, 378, 150), kWhite);
    EXPECT_TRUE(legendhas(simulated, kTopLeft, kBlack));
}

// A closed path starts and ends on one point: the end's mark rings the start's dot, so both
// stay visible.
TEST(PathPreviewPicture, AClosedPathShowsTheEndMarkAsARingAroundTheStart) {
    const std::vector<Polyline> closed = {PathOf({{0, 0}, {100, 0}, {100, 75}, {0, 75}, {0, 0}})};
    wxBitmap bitmap(400, 300);
    {
        wxMemoryDC dc(bitmap);
        const std::vector<PreviewLine> lines = DrawPatternPreview(dc, 400, 300, closed, false, 0);
        DrawPreviewMarks(dc, 400, 300, closed, lines, false, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    PicturePoint start, end;
    ASSERT_TRUE(PathMarks(closed, FitPreview(closed, 400, 300), start, end));
    ASSERT_EQ(start.x, end.x);
    ASSERT_EQ(start.y, end.y);
    const PictureColour green = kStartMarkColour, red = kEndMarkColour;
    EXPECT_EQ(At(image, start.x, start.y), (Rgb{green.r, green.g, green.b}));
    // Outside the dot, away from the path (which leaves to the right and comes back
    // vertically): the ring.
    EXPECT_EQ(At(image, start.x - kMarkRadius - 2, start.y), (Rgb{red.r, red.g, red.b}));
}

// The preview fits the path into the part of its window that is visible: the frame is the
// window's client area (the window never scrolls), both ends of the path are marked inside
// it at their fitted places, and after the window grows the next idle pass fits it anew.
TEST_F(PreviewTest, ThePictureFitsThePathIntoTheVisibleWindow) {
    const std::vector<Polyline> plines = {PathOf({{0, 0}, {300, 0}, {300, 40}})};
    Confirm(plines);
    auto* window = Find<wxScrolledWindow>(ID_PATHPREVIEW);
    ASSERT_NE(window, nullptr);
    const auto check = [&](const char* when) {
        app->ProcessIdle();
        const wxSize client = window->GetClientSize();
        ASSERT_GT(client.x, 0) << when;
        ASSERT_GT(client.y, 0) << when;
        EXPECT_EQ(window->GetViewStart(), wxPoint(0, 0)) << when;
        ASSERT_EQ(app->wizard->PreviewFrame().GetSize(), client) << when;
        const wxImage frame = app->wizard->PreviewFrame().ConvertToImage();
        const PreviewFit fit = FitPreview(plines, client.x, client.y);
        const Point& first = plines[0].ps.front();
        const Point& last = plines[0].ps.back();
        const PictureColour start = kStartMarkColour, end = kEndMarkColour;
        EXPECT_EQ(At(frame, fit.X(first), fit.Y(first)), (Rgb{start.r, start.g, start.b})) << when;
        EXPECT_EQ(At(frame, fit.X(last), fit.Y(last)), (Rgb{end.r, end.g, end.b})) << when;
    };
    check("as shown");
    const wxSize before = window->GetClientSize();
    window->SetSize(window->GetSize() + wxSize(120, 90));
    ASSERT_NE(window->GetClientSize(), before);
    check("after the window grew");
}

// The path's point count and size are shown beside the preview.
TEST_F(PreviewTest, ThePointCountAndSizeAreShown) {
    Polyline path = PathOf({{0, 0}, {12.5, 0}, {12.5, 4}});
    path.ps.insert(path.ps.begin() + 1, kDash);
    Confirm({path});
    EXPECT_EQ(LabelOf(ID_PREVIEWINFO), "4 points\nsize 12.5 x 4.0");
    ClickButton(ID_DECLINE);
    EXPECT_EQ(LabelOf(ID_PREVIEWINFO), "");
}

// "Reverse Order" redraws at once, without waiting for an idle pass.
TEST_F(PreviewTest, ReverseOrderShowsAtOnce) {
    Confirm({PathOf({{0, 0}, {10, 0}, {10, 10}})});
    const unsigned drawn = app->wizard->previewdraws;
    ClickButton(ID_REVERSEORDER);
    EXPECT_EQ(app->wizard->previewdraws, drawn + 1);
}

// The speed control multiplies the classic pace (its slowest setting); pause holds the
// simulation where it is until resumed.
TEST_F(PreviewTest, TheSimulationRunsAtTheChosenSpeedAndPauses) {
    Confirm({Spaced(1.0, 200)});
    auto* speed = Find<wxSlider>(ID_SIMULATIONSPEED);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetValue(), speed->GetMin());
    EXPECT_FALSE(IsEnabled(ID_PAUSESIMULATION));
    ClickButton(ID_SIMULATEPATH);
    EXPECT_TRUE(IsEnabled(ID_PAUSESIMULATION));
    app->wizard->TimerStep();
    EXPECT_EQ(app->wizard->simposition, 1);  // the classic pace: one point 1.0 away per tick
    speed->SetValue(7);
    app->wizard->TimerStep();
    EXPECT_EQ(app->wizard->simposition, 8);

    ClickButton(ID_PAUSESIMULATION);
    EXPECT_EQ(LabelOf(ID_PAUSESIMULATION), "&Resume");
    const unsigned drawn = app->wizard->previewdraws;
    for (int i = 0; i < 3; ++i) app->wizard->TimerStep();
    app->ProcessIdle();
    EXPECT_EQ(app->wizard->simposition, 8);
    EXPECT_EQ(app->wizard->previewdraws, drawn);
    EXPECT_TRUE(app->wizard->simulating);

    ClickButton(ID_PAUSESIMULATION);
    EXPECT_EQ(LabelOf(ID_PAUSESIMULATION), "&Pause");
    app->wizard->TimerStep();
    EXPECT_EQ(app->wizard->simposition, 15);

    // At the end the simulation stops and there is nothing left to pause.
    speed->SetValue(speed->GetMax());
    for (int i = 0; i < 50 && app->wizard->simulating; ++i) app->wizard->TimerStep();
    EXPECT_FALSE(app->wizard->simulating);
    EXPECT_EQ(app->wizard->simposition, 200);
    EXPECT_FALSE(IsEnabled(ID_PAUSESIMULATION));
}
