// What the whole-drawing mode reads from a DXF drawing: the entities that carry geometry,
// each with the few values that decide where it lies, and the layers and blocks they refer
// to. Coordinates are as the file states them (object coordinates for 2-D entities); the
// curves library places them in the world.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/point.h"

enum class EntityKind {
    kLine,
    kLwPolyline,
    kPolyline,
    kArc,
    kCircle,
    kEllipse,
    kSpline,
    kInsert,
    kOther,  // anything without stitchable geometry: counted by its type name
};

struct PolylineVertex {
    Point position;
    double bulge = 0.0;  // tan(sweep / 4) of the arc to the next vertex; negative: clockwise
};

// Flags of POLYLINE (group 70) and of LWPOLYLINE (only kClosed).
constexpr int kPolylineClosed = 1;
constexpr int kPolyline3d = 8;
constexpr int kPolygonMesh = 16;
constexpr int kPolyfaceMesh = 64;

// Flags of SPLINE (group 70).
constexpr int kSplineClosed = 1;
constexpr int kSplinePeriodic = 2;
constexpr int kSplineRational = 4;

struct Entity {
    EntityKind kind = EntityKind::kOther;
    std::string type;      // the type name as written ("LINE", "TEXT", ...)
    std::string layer;     // as written; compared without case
    std::string linetype;  // the entity's own line type (group 6); empty: from the layer
    Point extrusion{0.0, 0.0, 1.0};
    long line = 0;  // line of the entity's type name, for messages

    // LINE: start, end. ARC, CIRCLE, ELLIPSE: centre. INSERT: insertion point.
    Point p0;
    // LINE: end. ELLIPSE: end of the major axis, relative to the centre.
    Point p1;
    double radius = 0.0;  // ARC, CIRCLE
    // ARC: degrees. ELLIPSE: parameters in radians (defaults: the full ellipse).
    double start = 0.0;
    double end = 0.0;
    double ratio = 1.0;  // ELLIPSE: minor axis / major axis

    // LWPOLYLINE, POLYLINE.
    int flags = 0;  // also SPLINE flags
    double elevation = 0.0;
    std::vector<PolylineVertex> vertices;

    // SPLINE.
    int degree = 0;
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Point> controlpoints;
    std::vector<Point> fitpoints;
    // Directions of the curve at its first and last fit point, when the drawing gives them.
    bool hasstarttangent = false;
    bool hasendtangent = false;
    Point starttangent;
    Point endtangent;

    // INSERT, MINSERT.
    std::string block;
    Point scale{1.0, 1.0, 1.0};
    double rotation = 0.0;  // degrees
    long columns = 1;
    long rows = 1;
    double columnspacing = 0.0;
    double rowspacing = 0.0;
};

struct Block {
    std::string name;
    Point base;
    std::vector<Entity> entities;
};

// Bounds the reader puts on untrusted input; each has its own message when exceeded.
struct DrawingLimits {
    std::size_t maxsplinedegree = 25;
    std::size_t maxsplinepoints = 100000;    // control points, knots or fit points of one spline
    std::size_t maxvertices = 10000000;      // vertices of one polyline
    std::size_t maxblockentities = 2000000;  // entities kept in all block definitions together
    long maxgridcells = 1000000;             // rows x columns of one MINSERT
};

// The drawing's tables and blocks: what model-space entities refer to.
struct DrawingContext {
    int insunits = 0;  // $INSUNITS, 0 when absent
    // Lower-case names of the layers that are off (negative colour) or frozen (flag 1).
    std::unordered_set<std::string> hiddenlayers;
    // Blocks by lower-case name.
    std::unordered_map<std::string, Block> blocks;
    // Entities of paper space (group 67 = 1) in the entities section, left out.
    std::size_t paperspace = 0;
    // Set once the reading met the drawing's EOF pair (code 0, "EOF"); a drawing read to the
    // end of its data without one may have been cut short.
    bool eofline = false;

    bool LayerHidden(const std::string& layer) const;
    const Block* FindBlock(const std::string& name) const;
};

std::string LowerCase(std::string text);
