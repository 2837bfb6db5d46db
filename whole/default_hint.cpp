#include "whole/default_hint.h"

#include <cstdio>

#include "drawing/drawing_reader.h"
#include "pattern/input_file.h"
#include "whole/whole_conversion.h"

std::map<std::string, std::size_t> LeftOutByDefault(const std::string& path) {
    std::map<std::string, std::size_t> counts;
    // A second reading is only for regular files: a pipe was drained by the conversion, and
    // opening it again would wait for a writer that never comes.
    if (KindOfInput(path) != InputKind::kRegular) return counts;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return counts;
    DrawingContext context;
    DrawingError error;
    ReadDrawing(
        file, DrawingLimits(), context,
        [&counts, &context](Entity& e, DrawingError&) {
            if (context.LayerHidden(e.layer)) return true;
            switch (e.kind) {
                case EntityKind::kSpline:
                case EntityKind::kCircle:
                case EntityKind::kEllipse:
                case EntityKind::kInsert:
                    ++counts[e.type];
                    break;
                case EntityKind::kLwPolyline:
                case EntityKind::kPolyline: {
                    if ((e.flags & (kPolygonMesh | kPolyfaceMesh)) != 0) break;
                    if ((e.flags & kPolylineClosed) != 0 && e.vertices.size() > 2) {
                        ++counts["closing edge"];
                    }
                    for (const PolylineVertex& v : e.vertices) {
                        if (v.bulge != 0.0) {
                            ++counts["bulged polyline"];
                            break;
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            return true;
        },
        error);
    std::fclose(file);
    if (error.failed()) counts.clear();
    return counts;
}

std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths) {
    std::string text = DescribeSkipped(counts);
    if (morepaths == 0) return text;
    const std::string paths =
        std::to_string(morepaths) + (morepaths == 1 ? " more path" : " more paths");
    return text.empty() ? paths : text + " and " + paths;
}
