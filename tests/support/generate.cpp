/*
 * Writes DXF text and the benchmark drawings. DxfText appends group-code pairs to a string that
 * starts with the ENTITIES section header, and Finish appends ENDSEC and EOF and moves the string
 * out, so it must be the last call. MakeWorkload builds segments along a spiral or in a grid, may
 * shuffle and reverse them with a SplitMix seeded from seed, and writes them as LINEs with 6
 * decimals; the arc workload writes ARCs directly. All random draws come in a fixed order, so one
 * seed gives one drawing.
 */
#include "support/generate.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "support/split_mix.h"

DxfText::DxfText() { text_ = "0\nSECTION\n2\nENTITIES\n"; }

std::string DxfText::Number(double value) const {
    char buffer[400];
    // General format with 17 digits writes 0.1 as "0.10000000000000001"; fixed format with 6
    // decimals writes "0.100000". The error result of to_chars is not checked.
    const auto result = decimals_ < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                      std::chars_format::general, 17)
                                      : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                      std::chars_format::fixed, decimals_);
    return std::string(buffer, result.ptr);
}

void DxfText::Pair(const char* code, const std::string& value) {
    text_ += code;
    text_ += '\n';
    text_ += value;
    text_ += '\n';
}

void DxfText::Raw(const std::string& line) {
    text_ += line;
    text_ += '\n';
}

// Unlike LineEntity, the points' own z values are written.
void DxfText::Line(const Point& a, const Point& b, const std::string& linetype) {
    Pair("0", "LINE");
    Pair("8", "0");
    if (!linetype.empty()) Pair("6", linetype);
    Pair("10", a.x);
    Pair("20", a.y);
    Pair("30", a.z);
    Pair("11", b.x);
    Pair("21", b.y);
    Pair("31", b.z);
}

void DxfText::Arc(const Point& centre, double radius, double startdegrees, double enddegrees,
                  const std::string& linetype) {
    Pair("0", "ARC");
    Pair("8", "0");
    if (!linetype.empty()) Pair("6", linetype);
    Pair("10", centre.x);
    Pair("20", centre.y);
    Pair("30", centre.z);
    Pair("40", radius);
    Pair("50", startdegrees);
    Pair("51", enddegrees);
}

// Vertex z values are dropped, since only groups 10 and 20 are written.
void DxfText::LwPolyline(const std::vector<Point>& vertices) {
    Pair("0", "LWPOLYLINE");
    Pair("8", "0");
    Pair("90", std::to_string(vertices.size()));
    Pair("70", "0");
    for (const Point& v : vertices) {
        Pair("10", v.x);
        Pair("20", v.y);
    }
}

void DxfText::Polyline(const std::vector<Point>& vertices) {
    Pair("0", "POLYLINE");
    Pair("8", "0");
    Pair("66", "1");
    Pair("10", "0.0");
    Pair("20", "0.0");
    Pair("30", "0.0");
    // Without any VERTEX the reader would look for one in the entities that follow; a
    // vertex without coordinates gives the empty polyline.
    if (vertices.empty()) {
        Pair("0", "VERTEX");
        Pair("8", "0");
    }
    for (const Point& v : vertices) {
        Pair("0", "VERTEX");
        Pair("8", "0");
        Pair("10", v.x);
        Pair("20", v.y);
        Pair("30", v.z);
    }
    Pair("0", "SEQEND");
}

void DxfText::Spline() {
    // Only the header groups go out, with no control or fit points.
    Pair("0", "SPLINE");
    Pair("8", "0");
    Pair("70", "8");
}

void DxfText::Comment(const std::string& text) { Raw("\"No Info:" + text + "\""); }

// text_ is moved out, so the writer must not be used again.
std::string DxfText::Finish() {
    Pair("0", "ENDSEC");
    Pair("0", "EOF");
    return std::move(text_);
}

const char* WorkloadName(Workload workload) {
    switch (workload) {
        case Workload::kChain:
            return "chain";
        case Workload::kScattered:
            return "scattered";
        case Workload::kDashedPath:
            return "dashed";
        case Workload::kGaps:
            return "gaps";
        case Workload::kArcs:
            return "arcs";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// On -1, workload is left as it was.
int WorkloadFromName(const std::string& name, Workload& workload) {
    for (Workload w : kAllWorkloads) {
        if (name == WorkloadName(w)) {
            workload = w;
            return 0;
        }
    }
    return -1;
}

namespace {

// Points one unit of arc length apart along a spiral whose turns lie 3 units apart, so
// that no two points of different places on the path come anywhere near each other.
class Spiral {
public:
    Point Here() const {
        // Polar form r = b_ * theta_, so each turn adds 2π * b_ = 3 to the radius.
        return Point{b_ * theta_ * std::cos(theta_), b_ * theta_ * std::sin(theta_), 0.0};
    }
    void Advance(double length) {
        const double r = b_ * theta_;
        // On this spiral ds = sqrt(r² + b²) dθ, so one step turns by length / sqrt(r² + b²); at
        // the start r = 3, b ≈ 0.477 and 1 unit turns by about 0.329 radians.
        theta_ += length / std::sqrt(r * r + b_ * b_);
    }

private:
    double b_ = 3.0 / 6.283185307179586;
    // Starting at one full turn puts the first point at radius 3 rather than at the centre.
    double theta_ = 6.283185307179586;
};

struct Piece {
    Point a, b;
    std::string linetype;
};

void Shuffle(std::vector<Piece>& pieces, SplitMix& random) {
    // Fisher–Yates: each slot from the end swaps with a random slot not after it, and then each
    // piece flips direction with chance one half.
    for (std::size_t i = pieces.size(); i > 1; --i)
        std::swap(pieces[i - 1], pieces[random.Below(i)]);
    for (Piece& piece : pieces) {
        if (random.Below(2)) std::swap(piece.a, piece.b);
    }
}

// Gives n pieces, each about 1 unit long. With piecelength 10, a gap of 0.01 up to but not
// including 0.2 is skipped after pieces 10, 20 and so on.
std::vector<Piece> SpiralPath(int n, int piecelength, SplitMix& random, const DxfText& text) {
    Spiral spiral;
    std::vector<Piece> pieces;
    pieces.reserve(static_cast<std::size_t>(n));
    // Points go through the file's number format first, so that a shared end is the same
    // number in both segments.
    auto reread = [&](double v) {
        const std::string s = text.Number(v);
        double out = 0.0;
        std::from_chars(s.data(), s.data() + s.size(), out);
        return out;
    };
    auto written = [&](const Point& p) { return Point{reread(p.x), reread(p.y), 0.0}; };
    Point previous = written(spiral.Here());
    for (int i = 0; i < n; ++i) {
        spiral.Advance(1.0);
        const Point next = written(spiral.Here());
        pieces.push_back(Piece{previous, next, std::string()});
        previous = next;
        if (piecelength > 0 && (i + 1) % piecelength == 0) {
            spiral.Advance(0.01 + 0.19 * random.Unit());
            previous = written(spiral.Here());
        }
    }
    return pieces;
}

}  // namespace

std::string MakeWorkload(Workload workload, int n, std::uint64_t seed) {
    SplitMix random(seed);
    DxfText text;
    // Set before SpiralPath, so that reread rounds points to the same 6 decimals the LINEs are
    // written with.
    text.SetDecimals(6);
    std::vector<Piece> pieces;
    switch (workload) {
        case Workload::kChain:
            pieces = SpiralPath(n, 0, random, text);
            Shuffle(pieces, random);
            break;
        case Workload::kScattered: {
            // One segment of length 1 near the middle of each 4 x 4 cell of a square.
            const int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            for (int i = 0; i < n; ++i) {
                const double cx = 4.0 * (i % width) + 1.5 + random.Unit();
                const double cy = 4.0 * (i / width) + 1.5 + random.Unit();
                const double angle = 6.283185307179586 * random.Unit();
                const double dx = 0.5 * std::cos(angle), dy = 0.5 * std::sin(angle);
                pieces.push_back(
                    Piece{{cx - dx, cy - dy, 0.0}, {cx + dx, cy + dy, 0.0}, std::string()});
            }
            break;
        }
        case Workload::kDashedPath:
            pieces = SpiralPath(n, 0, random, text);
            // Pieces 9, 19, 29 and so on, i.e. every 10th in path order; this path is not
            // shuffled.
            for (std::size_t i = 9; i < pieces.size(); i += 10) pieces[i].linetype = "DASHED";
            break;
        case Workload::kGaps:
            pieces = SpiralPath(n, 10, random, text);
            Shuffle(pieces, random);
            break;
        // Row arcs have centres x = 2 * place + 1, so arc place spans 2 * place to 2 * place + 2.
        // Even places run 0 to 180 degrees over the top, odd ones 180 to 360 underneath, and
        // neighbours meet at shared ends. After 1000 arcs, a link of radius 2 centred at (2000, y
        // + 2) runs from 270 degrees at (2000, y) to 90 degrees at (2000, y + 4), where the
        // reversed odd row begins. Links count toward n, so arc 1000 is the first link.
        case Workload::kArcs: {
            // A serpentine of half circles of radius 1, 1000 per row, rows 4 apart and
            // linked by half circles of radius 2; in shuffled order.
            struct ArcShape {
                Point centre;
                double radius, start, end;
            };
            std::vector<ArcShape> arcs;
            const int perrow = 1000;
            int row = 0, column = 0;
            for (int i = 0; i < n; ++i) {
                const double y = 4.0 * row;
                if (column < perrow) {
                    // Even rows run to the right, odd rows back to the left.
                    const int place = row % 2 == 0 ? column : perrow - 1 - column;
                    const double x = 2.0 * place + 1.0;
                    const bool upper = place % 2 == 0;
                    arcs.push_back(
                        ArcShape{{x, y, 0.0}, 1.0, upper ? 0.0 : 180.0, upper ? 180.0 : 360.0});
                    ++column;
                } else {
                    const bool right = row % 2 == 0;
                    arcs.push_back(ArcShape{{right ? 2.0 * perrow : 0.0, y + 2.0, 0.0},
                                            2.0,
                                            right ? 270.0 : 90.0,
                                            right ? 90.0 : 270.0});
                    column = 0;
                    ++row;
                }
            }
            // Only the order is shuffled; each arc's direction stays fixed by its angles.
            for (std::size_t i = arcs.size(); i > 1; --i)
                std::swap(arcs[i - 1], arcs[random.Below(i)]);
            for (const ArcShape& arc : arcs) text.Arc(arc.centre, arc.radius, arc.start, arc.end);
            // Returns here because the arcs are already written and pieces is empty.
            return text.Finish();
        }
    }
    for (const Piece& piece : pieces) text.Line(piece.a, piece.b, piece.linetype);
    return text.Finish();
}
