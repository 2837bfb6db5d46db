// Drawing the confirmation page's preview of a 100,000-point path into an 800 x 600 memory
// bitmap, as the wizard does for every new frame (target: 30 ms). Needs a display (run
// under xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "dxf/geometry.h"
#include "support/split_mix.h"
#include "wizard/path_preview.h"

namespace {

class HostApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A wandering path of n points with a DASH and a DOT marker now and then, and a second
// polyline, so that every pen is used.
std::vector<Polyline> Pattern(int n) {
    SplitMix random(5);
    Polyline path;
    double x = 0, y = 0, angle = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 1000 == 999) {
            path.ps.push_back(i % 2000 == 999 ? Point{11000, 11000, 11000}
                                              : Point{12000, 12000, 12000});
            continue;
        }
        angle += (random.Unit() - 0.5) * 0.6;
        x += std::cos(angle);
        y += std::sin(angle);
        path.ps.push_back(Point{x, y, 0});
    }
    Polyline other;
    for (int i = 0; i < 100; ++i) other.ps.push_back(Point{x + i, y - i, 0});
    return {path, other};
}

void DrawPreview(benchmark::State& state) {
    const std::vector<Polyline> plines = Pattern(static_cast<int>(state.range(0)));
    wxBitmap bitmap(800, 600);
    wxMemoryDC dc(bitmap);
    // One whole frame as the confirmation page draws it: the lines, then the marks and the
    // legend on top.
    for (auto _ : state) {
        const std::vector<PreviewLine> lines = DrawPatternPreview(dc, 800, 600, plines, false, 0);
        DrawPreviewMarks(dc, 800, 600, plines, lines, false, 0);
    }
}
BENCHMARK(DrawPreview)->Name("Preview/draw_800x600")->Arg(100000)->Unit(benchmark::kMillisecond);

// A frame of a running simulation halfway along the path: the legend is still placed for the
// whole picture, so these frames work out the whole picture's lines as well.
void DrawSimulationFrame(benchmark::State& state) {
    const std::vector<Polyline> plines = Pattern(static_cast<int>(state.range(0)));
    const int halfway = static_cast<int>(state.range(0) / 2);
    wxBitmap bitmap(800, 600);
    wxMemoryDC dc(bitmap);
    for (auto _ : state) {
        const std::vector<PreviewLine> lines =
            DrawPatternPreview(dc, 800, 600, plines, true, halfway);
        DrawPreviewMarks(dc, 800, 600, plines, lines, true, halfway);
    }
}
BENCHMARK(DrawSimulationFrame)
    ->Name("Preview/simulate_800x600")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new HostApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set? run under xvfb-run)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
