/*
 * Reads a DXF stream of group pairs section by section and fills a DrawingContext with the header
 * units, hidden layers and block definitions, passing each model-space entity to a callback as
 * soon as it is complete. Run looks for SECTION/name pairs and hands control to one section
 * reader. Each section reader stops at ENDSEC, or puts a code 0 pair back through PairStream's
 * single pair of look-ahead so that the next reader sees it. ReadEntity, ApplyPair and
 * ReadVertices build one entity from its pairs and check the DrawingLimits as lists grow. The
 * atend_ flag and error_ together tell a clean end of input from a failure.
 */
#include "drawing/drawing_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Coordinate `axis` (0: x, 1: y, 2: z) of a point.
double& Axis(Point& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Matches the trimmed type name exactly and with case kept; MINSERT shares kInsert, and any
// unknown name becomes kOther, for which ApplyPair keeps only the common codes.
EntityKind KindOf(const std::string& type) {
    if (type == "LINE") return EntityKind::kLine;
    if (type == "LWPOLYLINE") return EntityKind::kLwPolyline;
    if (type == "POLYLINE") return EntityKind::kPolyline;
    if (type == "ARC") return EntityKind::kArc;
    if (type == "CIRCLE") return EntityKind::kCircle;
    if (type == "ELLIPSE") return EntityKind::kEllipse;
    if (type == "SPLINE") return EntityKind::kSpline;
    if (type == "INSERT" || type == "MINSERT") return EntityKind::kInsert;
    return EntityKind::kOther;
}

// Pairs with one pair of look-ahead: an entity ends at the next code 0, which belongs to
// whatever follows.
class PairStream {
public:
    explicit PairStream(std::FILE* file) : reader_(file) {}

    // 1, 0 or -1 as GroupReader::Next.
    int Next(GroupPair& pair) {
        // A held pair is returned without calling reader_.Next, so its value view into the
        // reader's block stays valid; that view lasts only until the reader's next read.
        if (held_) {
            held_ = false;
            pair = std::move(heldpair_);
            return 1;
        }
        return reader_.Next(pair);
    }
    // Holds one pair only: a second PutBack before Next replaces the first.
    void PutBack(GroupPair pair) {
        heldpair_ = std::move(pair);
        held_ = true;
    }
    const DrawingError& error() const { return reader_.error(); }

private:
    GroupReader reader_;
    GroupPair heldpair_;
    bool held_ = false;
};

// Keeps references to the limits, context, callback and error it is given, so all of them must
// outlive the parser, as they do in ReadDrawing.
class DrawingParser {
public:
    DrawingParser(std::FILE* file, const DrawingLimits& limits, DrawingContext& context,
                  const EntityCallback& onentity, DrawingError& error)
        : pairs_(file), limits_(limits), context_(context), onentity_(onentity), error_(error) {}

    int Run();

private:
    // Always returns false, so a caller can write `return Fail(...)` and stop in one step.
    bool Fail(const std::string& message, long line) {
        error_.message = message;
        error_.line = line;
        return false;
    }
    // Reads the next pair; false on a read error (error_ set) or at the end (atend_ set).
    bool Read(GroupPair& pair);
    bool SkipToCodeZero();
    bool ReadHeader();
    bool ReadTables();
    bool ReadBlocks();
    bool ReadEntities();
    // Reads one entity whose type pair has been read; leaves the next code 0 unread.
    // Vertices of a POLYLINE are read into it.
    bool ReadEntity(const GroupPair& typepair, Entity& entity);
    bool ApplyPair(Entity& entity, const GroupPair& pair);
    bool Number(const GroupPair& pair, double& value);
    bool Integer(const GroupPair& pair, long& value);
    bool Coordinate(const GroupPair& pair, double& value) { return Number(pair, value); }
    bool ReadVertices(Entity& polyline);
    bool Limit(std::size_t count, std::size_t limit, const char* what, long line);

    PairStream pairs_;
    const DrawingLimits& limits_;
    DrawingContext& context_;
    const EntityCallback& onentity_;
    DrawingError& error_;
    // Set only when the input ends cleanly; Run reads it together with error_ to choose between 0
    // and -1.
    bool atend_ = false;
    // Counted across all blocks of the drawing, not per block, against maxblockentities.
    std::size_t blockentities_ = 0;
};

// The value is trimmed and the code must match exactly, so " ENDSEC" on code 0 matches but ENDSEC
// on code 2 does not.
bool IsPair(const GroupPair& pair, int code, const char* value) {
    return pair.code == code && Trimmed(pair.value) == value;
}

// Has three outcomes: true with a pair, false with atend_ set, or false with error_ copied from
// the stream. An EOF marker sets eofline whichever section reader happens to read it.
bool DrawingParser::Read(GroupPair& pair) {
    const int got = pairs_.Next(pair);
    if (got < 0) {
        error_ = pairs_.error();
        return false;
    }
    if (got == 0) {
        atend_ = true;
        return false;
    }
    if (pair.code == 0 && Trimmed(pair.value) == "EOF") context_.eofline = true;
    return true;
}

// Infinity and NaN, which ParseNumber accepts, are rejected here. The error names pair.line + 1,
// the line of the value, and quotes at most 40 characters of it.
bool DrawingParser::Number(const GroupPair& pair, double& value) {
    if (ParseNumber(pair.value, value) && std::isfinite(value)) return true;
    return Fail("group code " + std::to_string(pair.code) + " needs a number, found \"" +
                    std::string(pair.value.substr(0, 40)) + "\"",
                pair.line + 1);
}

// ParseInteger also takes "1.0"-style values (truncated) and refuses anything outside the 32-bit
// range.
bool DrawingParser::Integer(const GroupPair& pair, long& value) {
    if (ParseInteger(pair.value, value)) return true;
    return Fail("group code " + std::to_string(pair.code) + " needs an integer, found \"" +
                    std::string(pair.value.substr(0, 40)) + "\"",
                pair.line + 1);
}

// A count equal to the limit still passes: with a limit of 3, only the fourth item fails.
bool DrawingParser::Limit(std::size_t count, std::size_t limit, const char* what, long line) {
    if (count <= limit) return true;
    return Fail(std::string("too many ") + what + " (more than " + std::to_string(limit) + ")",
                line);
}

int DrawingParser::Run() {
    GroupPair pair;
    for (;;) {
        if (!Read(pair)) return atend_ ? 0 : -1;
        // The pairs of unknown sections, and anything between sections, are skipped here while the
        // loop looks for the next SECTION.
        if (pair.code != 0) continue;
        const std::string_view name = Trimmed(pair.value);
        if (name == "EOF") return 0;
        if (name != "SECTION") continue;
        if (!Read(pair)) return atend_ ? 0 : -1;
        if (pair.code != 2) {
            // The pair after SECTION is put back so that, if it is itself a code 0 such as another
            // SECTION, this loop still sees it.
            pairs_.PutBack(std::move(pair));
            continue;
        }
        const std::string section(Trimmed(pair.value));
        bool ok = true;
        if (section == "HEADER") {
            ok = ReadHeader();
        } else if (section == "TABLES") {
            ok = ReadTables();
        } else if (section == "BLOCKS") {
            ok = ReadBlocks();
        } else if (section == "ENTITIES") {
            ok = ReadEntities();
        }
        // A section reader that runs out of input without an error counts as a clean end; for
        // example, a file cut off before ENDSEC still returns 0.
        if (!ok) return atend_ && !error_.failed() ? 0 : -1;
    }
}

// Remembers the last code 9 variable name and reads only its code 70 value for $INSUNITS; an
// unparsable value leaves insunits as it was.
bool DrawingParser::ReadHeader() {
    GroupPair pair;
    std::string variable;
    while (Read(pair)) {
        if (IsPair(pair, 0, "ENDSEC")) return true;
        if (pair.code == 0) {
            // A code 0 other than ENDSEC ends the header and is put back, so a header without
            // ENDSEC still lets Run find the next SECTION.
            pairs_.PutBack(std::move(pair));
            return true;
        }
        if (pair.code == 9) {
            variable.assign(Trimmed(pair.value));
        } else if (variable == "$INSUNITS" && pair.code == 70) {
            long units = 0;
            if (ParseInteger(pair.value, units)) context_.insunits = static_cast<int>(units);
        }
    }
    return false;
}

// Reads only LAYER entries; the pairs of other tables are skipped. Colour 7 and flags 0 are the
// defaults, so a layer without those pairs is shown.
bool DrawingParser::ReadTables() {
    GroupPair pair;
    while (Read(pair)) {
        if (IsPair(pair, 0, "ENDSEC")) return true;
        if (!IsPair(pair, 0, "LAYER")) continue;
        std::string name;
        long colour = 7, flags = 0;
        while (Read(pair)) {
            if (pair.code == 0) break;
            if (pair.code == 2) name.assign(Trimmed(pair.value));
            // A damaged colour or flag value only means the layer is shown.
            if (pair.code == 62) ParseInteger(pair.value, colour);
            if (pair.code == 70) ParseInteger(pair.value, flags);
        }
        // A negative colour (for example -7) or the lowest flag bit hides the layer. Names are
        // stored in lower case to match LayerHidden.
        if (colour < 0 || (flags & 1) != 0) context_.hiddenlayers.insert(LowerCase(name));
        // The layer is recorded before this check, so a layer cut off by the end of input still
        // counts.
        if (atend_ || error_.failed()) return false;
        pairs_.PutBack(std::move(pair));
    }
    return false;
}

bool DrawingParser::ReadBlocks() {
    GroupPair pair;
    while (Read(pair)) {
        if (IsPair(pair, 0, "ENDSEC")) return true;
        if (!IsPair(pair, 0, "BLOCK")) continue;
        Block block;
        // The block's own pairs run until the first code 0, which is then the type pair of its
        // first entity, or ENDBLK.
        while (Read(pair) && pair.code != 0) {
            if (pair.code == 2) block.name.assign(Trimmed(pair.value));
            if (pair.code == 10 && !Coordinate(pair, block.base.x)) return false;
            if (pair.code == 20 && !Coordinate(pair, block.base.y)) return false;
            if (pair.code == 30 && !Coordinate(pair, block.base.z)) return false;
        }
        if (atend_ || error_.failed()) return false;
        // The block's entities up to ENDBLK.
        for (;;) {
            if (IsPair(pair, 0, "ENDBLK") || IsPair(pair, 0, "ENDSEC")) break;
            Entity entity;
            if (!ReadEntity(pair, entity)) return false;
            // Paper-space entities, whose type ReadEntity cleared, and SEQEND markers are dropped
            // from the block.
            if (!entity.type.empty() && entity.type != "SEQEND") {
                ++blockentities_;
                if (!Limit(blockentities_, limits_.maxblockentities, "entities in blocks",
                           entity.line)) {
                    return false;
                }
                block.entities.push_back(std::move(entity));
            }
            // ReadEntity has put the next code 0 back, so this reads it. Running out of input here
            // drops the unfinished block without storing it.
            if (!Read(pair)) return false;
        }
        const std::string key = LowerCase(block.name);
        // The first definition of a name counts, as CAD programs keep it.
        context_.blocks.emplace(key, std::move(block));
        if (IsPair(pair, 0, "ENDSEC")) return true;
    }
    return false;
}

bool DrawingParser::ReadEntities() {
    GroupPair pair;
    while (Read(pair)) {
        if (IsPair(pair, 0, "ENDSEC")) return true;
        // Stray non-zero pairs between entities are skipped.
        if (pair.code != 0) continue;
        Entity entity;
        if (!ReadEntity(pair, entity)) return false;
        // Paper-space entities are only counted; they never reach the callback.
        if (entity.type.empty()) ++context_.paperspace;
        if (entity.type.empty() || entity.type == "SEQEND") continue;
        if (!onentity_(entity, error_)) return false;
    }
    return false;
}

bool DrawingParser::ReadEntity(const GroupPair& typepair, Entity& entity) {
    entity.type.assign(Trimmed(typepair.value));
    entity.kind = KindOf(entity.type);
    // Points to the line that holds the type name, which is the code line plus one.
    entity.line = typepair.line + 1;
    // A full turn is the default end, so an ellipse without code 42 is closed.
    if (entity.kind == EntityKind::kEllipse) entity.end = 2.0 * M_PI;
    bool paperspace = false;
    GroupPair pair;
    while (Read(pair)) {
        if (pair.code == 0) {
            pairs_.PutBack(std::move(pair));
            break;
        }
        if (pair.code == 67) {
            long space = 0;
            // The last code 67 of the entity decides; a value that is not 1 or cannot be parsed
            // means model space.
            paperspace = ParseInteger(pair.value, space) && space == 1;
            continue;
        }
        if (!ApplyPair(entity, pair)) return false;
    }
    // The loop ends both at the end of input and on an error, so the error is checked here.
    if (error_.failed()) return false;
    if (entity.kind == EntityKind::kPolyline && !atend_ && !ReadVertices(entity)) return false;
    // The degree arrives already clamped by ApplyPair, so this cast and comparison stay within
    // range.
    if (entity.kind == EntityKind::kSpline &&
        !Limit(static_cast<std::size_t>(entity.degree), limits_.maxsplinedegree,
               "degrees of a spline", entity.line)) {
        return false;
    }
    // A grid is checked only when both counts are positive; for example, 100 columns by 100 rows
    // is 10000 cells, compared with maxgridcells.
    if (entity.kind == EntityKind::kInsert && entity.columns > 0 && entity.rows > 0 &&
        entity.columns * entity.rows > limits_.maxgridcells) {
        return Fail("too many cells in a block grid (more than " +
                        std::to_string(limits_.maxgridcells) + ")",
                    entity.line);
    }
    // The type is cleared after the limits are checked, so paper-space entities must also stay
    // within them.
    if (paperspace) entity.type.clear();  // left out, as the caller knows by the empty type
    return true;
}

// Non-zero pairs are skipped until a code 0. Each VERTEX reads its pairs up to the next code 0,
// which is put back so that this loop sees it. After SEQEND, the code 0 that follows is left for
// the caller.
bool DrawingParser::ReadVertices(Entity& polyline) {
    GroupPair pair;
    while (Read(pair)) {
        if (pair.code != 0) continue;
        const std::string_view name = Trimmed(pair.value);
        if (name == "SEQEND") {
            // Its own pairs (layer, handle) mean nothing here.
            while (Read(pair)) {
                if (pair.code == 0) {
                    pairs_.PutBack(std::move(pair));
                    return true;
                }
            }
            return !error_.failed();
        }
        if (name != "VERTEX") {
            // A writer that forgets SEQEND: the polyline ends at the next entity.
            pairs_.PutBack(std::move(pair));
            return true;
        }
        PolylineVertex vertex;
        long flags = 0;
        while (Read(pair) && pair.code != 0) {
            if (pair.code == 10 && !Coordinate(pair, vertex.position.x)) return false;
            if (pair.code == 20 && !Coordinate(pair, vertex.position.y)) return false;
            if (pair.code == 30 && !Coordinate(pair, vertex.position.z)) return false;
            if (pair.code == 42 && !Number(pair, vertex.bulge)) return false;
            if (pair.code == 70 && !Integer(pair, flags)) return false;
        }
        if (error_.failed()) return false;
        // Frame points of a spline-fit polyline steer the fit; the fitted vertices (and every
        // vertex of an ordinary polyline) are the curve.
        if ((flags & 16) == 0) polyline.vertices.push_back(vertex);
        // Only the vertices that are kept count toward maxvertices.
        if (!Limit(polyline.vertices.size(), limits_.maxvertices, "vertices in a polyline",
                   polyline.line)) {
            return false;
        }
        // At the end of input, pair holds no unread pair, so nothing is put back.
        if (atend_) return true;
        pairs_.PutBack(std::move(pair));
    }
    return !error_.failed();
}

// Returns false only when a number or integer fails to parse, when a limit is exceeded, or for a
// negative spline degree. Unknown codes are accepted and ignored. Codes from 1000 up are dropped
// before anything else.
bool DrawingParser::ApplyPair(Entity& e, const GroupPair& pair) {
    const int code = pair.code;
    if (code >= 1000) return true;  // extended data of applications
    switch (code) {
        case 8:
            e.layer.assign(Trimmed(pair.value));
            return true;
        case 6:
            e.linetype.assign(Trimmed(pair.value));
            return true;
        case 210:
            return Coordinate(pair, e.extrusion.x);
        case 220:
            return Coordinate(pair, e.extrusion.y);
        case 230:
            return Coordinate(pair, e.extrusion.z);
        default:
            break;
    }
    // For other kinds, code 70 falls through: an insert reads it as columns below, and lines, arcs
    // and circles ignore it.
    if (code == 70 && (e.kind == EntityKind::kLwPolyline || e.kind == EntityKind::kPolyline ||
                       e.kind == EntityKind::kSpline)) {
        long flags = 0;
        if (!Integer(pair, flags)) return false;
        e.flags = static_cast<int>(flags);
        return true;
    }
    // The first and second point of lines, arcs, circles, ellipses and block references.
    const bool points = e.kind == EntityKind::kLine || e.kind == EntityKind::kArc ||
                        e.kind == EntityKind::kCircle || e.kind == EntityKind::kEllipse ||
                        e.kind == EntityKind::kInsert;
    // Takes codes 10, 11, 20, 21, 30 and 31: for example, 21 goes to p1, on axis 21/10 - 1 = 1,
    // which is y. These codes are handled before the kind switch, so no later case sees them for
    // these kinds.
    if (points && code >= 10 && code <= 31 && code % 10 <= 1) {
        Point& p = code % 10 == 0 ? e.p0 : e.p1;
        return Coordinate(pair, Axis(p, code / 10 - 1));
    }
    switch (e.kind) {
        case EntityKind::kLine:
        case EntityKind::kArc:
        case EntityKind::kCircle:
        case EntityKind::kEllipse:
            switch (code) {
                case 40:
                    return Number(pair, e.kind == EntityKind::kEllipse ? e.ratio : e.radius);
                case 41:
                // Codes 41 and 50 both write start (and 42 and 51 both write end), so whichever of
                // the pair appears last wins.
                case 50:
                    return Number(pair, e.start);
                case 42:
                case 51:
                    return Number(pair, e.end);
                default:
                    return true;
            }
        case EntityKind::kLwPolyline:
            switch (code) {
                case 10:
                    // Each code 10 starts a new vertex. Codes 20 and 42 apply to the last vertex,
                    // and before the first code 10 they are ignored. The limit is checked before
                    // the coordinate is parsed.
                    e.vertices.emplace_back();
                    if (!Limit(e.vertices.size(), limits_.maxvertices, "vertices in a polyline",
                               e.line)) {
                        return false;
                    }
                    return Coordinate(pair, e.vertices.back().position.x);
                case 20:
                    if (e.vertices.empty()) return true;
                    return Coordinate(pair, e.vertices.back().position.y);
                case 42:
                    if (e.vertices.empty()) return true;
                    return Number(pair, e.vertices.back().bulge);
                case 38:
                    return Number(pair, e.elevation);
                default:
                    return true;
            }
        case EntityKind::kPolyline:
            switch (code) {
                case 30:
                    // A POLYLINE keeps only its elevation from code 30; its own 10 and 20 are
                    // ignored, and its points come from the VERTEX records.
                    return Coordinate(pair, e.elevation);
                default:
                    return true;
            }
        case EntityKind::kSpline: {
            // An x code appends a point; a y or z code sets the last point and is ignored before
            // any x. For example, 10, 20, 10 gives two points, and only the first has a y.
            auto point = [&](std::vector<Point>& list, int axis) {
                if (axis == 0) {
                    list.emplace_back();
                    if (!Limit(list.size(), limits_.maxsplinepoints, "points in a spline",
                               e.line)) {
                        return false;
                    }
                }
                if (list.empty()) return true;
                return Coordinate(pair, Axis(list.back(), axis));
            };
            switch (code) {
                case 10:
                case 20:
                case 30:
                    return point(e.controlpoints, code / 10 - 1);
                case 11:
                case 21:
                case 31:
                    return point(e.fitpoints, code / 10 - 1);
                case 12:
                case 22:
                case 32:
                    e.hasstarttangent = true;
                    return Coordinate(pair, Axis(e.starttangent, code / 10 - 1));
                case 13:
                case 23:
                case 33:
                    e.hasendtangent = true;
                    return Coordinate(pair, Axis(e.endtangent, code / 10 - 1));
                case 40:
                case 41: {
                    // Knots and weights are each limited by maxsplinepoints, just as the point
                    // lists are.
                    std::vector<double>& values = code == 40 ? e.knots : e.weights;
                    double value = 0;
                    if (!Number(pair, value)) return false;
                    values.push_back(value);
                    return Limit(values.size(), limits_.maxsplinepoints,
                                 code == 40 ? "knots in a spline" : "weights in a spline", e.line);
                }
                case 71: {
                    long value = 0;
                    if (!Integer(pair, value)) return false;
                    if (value < 0) return Fail("a spline of negative degree", pair.line);
                    // The clamp keeps a huge degree within int; ReadEntity then rejects it against
                    // maxsplinedegree.
                    e.degree = static_cast<int>(std::min<long>(value, 1 << 20));
                    return true;
                }
                default:
                    return true;
            }
        }
        case EntityKind::kInsert:
            switch (code) {
                case 2:
                    e.block.assign(Trimmed(pair.value));
                    return true;
                case 41:
                    return Number(pair, e.scale.x);
                case 42:
                    return Number(pair, e.scale.y);
                case 43:
                    return Number(pair, e.scale.z);
                case 50:
                    return Number(pair, e.rotation);
                case 44:
                    return Number(pair, e.columnspacing);
                case 45:
                    return Number(pair, e.rowspacing);
                case 70:
                    return Integer(pair, e.columns);
                case 71:
                    return Integer(pair, e.rows);
                default:
                    return true;
            }
        case EntityKind::kOther:
            return true;
    }
    return true;
}

}  // namespace

std::string LowerCase(std::string text) {
    // Folds case byte by byte, through unsigned char so that bytes above 127 are never passed to
    // tolower as negative values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool DrawingContext::LayerHidden(const std::string& layer) const {
    // With no hidden layers, this returns at once without making a lower-case copy.
    if (hiddenlayers.empty()) return false;
    return hiddenlayers.count(LowerCase(layer)) != 0;
}

const Block* DrawingContext::FindBlock(const std::string& name) const {
    // The lower-case lookup matches the keys that ReadBlocks stores.
    const auto it = blocks.find(LowerCase(name));
    return it == blocks.end() ? nullptr : &it->second;
}

int ReadDrawing(std::FILE* file, const DrawingLimits& limits, DrawingContext& context,
                const EntityCallback& onentity, DrawingError& error) {
    // Clears the error because Run treats any message already present as a failure. The context is
    // not cleared, so a reused context keeps whatever it already holds.
    error = DrawingError();
    DrawingParser parser(file, limits, context, onentity, error);
    return parser.Run();
}

int ReadDrawingMemory(const void* data, std::size_t size, const DrawingLimits& limits,
                      DrawingContext& context, const EntityCallback& onentity,
                      DrawingError& error) {
    // The stream is closed here after reading, whatever the result.
    std::FILE* file = OpenMemoryStream(data, size);
    if (!file) {
        error = DrawingError{"cannot read the drawing from memory", 0};
        return -1;
    }
    const int result = ReadDrawing(file, limits, context, onentity, error);
    std::fclose(file);
    return result;
}
