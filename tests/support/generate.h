// Drawings written as DXF text: a small writer for the entities the reader understands, and
// the deterministic workloads of the benchmarks. The same seed always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/geometry.h"

// Writes an ENTITIES section and the EOF line. Numbers go out with "%.17g" by default (they
// read back as the same double; nan and inf as "nan", "inf", "-inf"), or with a fixed
// number of decimals as CAD programs write them.
class DxfText {
public:
    DxfText();
    // Numbers from now on with this many decimals ("%.Nf"); negative: "%.17g".
    void SetDecimals(int decimals) { decimals_ = decimals; }

    // linetype: the group 6 value, or empty for none.
    void Line(const Point& a, const Point& b, const std::string& linetype = std::string());
    void Arc(const Point& centre, double radius, double startdegrees, double enddegrees,
             const std::string& linetype = std::string());
    void LwPolyline(const std::vector<Point>& vertices);
    // POLYLINE, VERTEXes, SEQEND; with no vertices the empty polyline.
    void Polyline(const std::vector<Point>& vertices);
    void Spline();
    void Comment(const std::string& text);  // a "No Info:..." comment line
    // One line of text as it is (keywords, group codes, broken entities).
    void Raw(const std::string& line);

    // The whole drawing, with ENDSEC and EOF appended.
    std::string Finish();

    std::string Number(double value) const;

private:
    void Pair(const char* code, const std::string& value);
    void Pair(const char* code, double value) { Pair(code, Number(value)); }

    std::string text_;
    int decimals_ = -1;
};

// A table of drawings for a test, each named by what it shows.
struct NamedDrawing {
    const char* what;
    std::string drawing;
};
class NamedDrawings : public std::vector<NamedDrawing> {
public:
    // The drawing that build(DxfText&) writes, under what.
    template <typename Build>
    void Add(const char* what, Build build) {
        DxfText text;
        build(text);
        push_back(NamedDrawing{what, text.Finish()});
    }
};

enum class Workload {
    kChain,       // one path of LINEs, in shuffled order, each drawn in either direction
    kScattered,   // LINEs that touch nothing
    kDashedPath,  // one path of LINEs in order, every 10th with line type DASHED
    kGaps,        // a path in pieces of 10 LINEs with gaps of 0.01 to 0.2 between pieces
    kArcs,        // a wave of half-circle ARCs end to end, in shuffled order
};

inline constexpr Workload kAllWorkloads[] = {Workload::kChain, Workload::kScattered,
                                             Workload::kDashedPath, Workload::kGaps,
                                             Workload::kArcs};

const char* WorkloadName(Workload workload);
// -1 when the name is none of the WorkloadName()s.
int WorkloadFromName(const std::string& name, Workload& workload);

// The drawing with n segments (n arcs for kArcs), numbers with 6 decimals.
std::string MakeWorkload(Workload workload, int n, std::uint64_t seed = 1);
