// Builds small DXF drawings for the tests of the whole-drawing mode, pair by pair.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace drawingtest {

using Pairs = std::vector<std::pair<int, std::string>>;

// Each pair becomes two lines, the code and then the value, and each line ends in "\n". For
// example, {{0, "LINE"}, {8, "0"}} gives "0\nLINE\n8\n0\n", and an empty list gives an empty
// string.
inline std::string Text(const Pairs& pairs) {
    std::string text;
    for (const auto& [code, value] : pairs) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    return text;
}

inline std::string Section(const std::string& name, const std::string& body) {
    // The body goes between the 0/SECTION and 2/name pairs and the closing 0/ENDSEC pair.
    return Text({{0, "SECTION"}, {2, name}}) + body + Text({{0, "ENDSEC"}});
}

// A drawing of the given sections' bodies, closed by EOF.
inline std::string Drawing(const std::string& entities, const std::string& blocks = "",
                           const std::string& tables = "") {
    std::string text;
    // An empty body leaves its section out. The order is TABLES, then BLOCKS, then ENTITIES, and
    // ENTITIES is written even when it is empty.
    if (!tables.empty()) text += Section("TABLES", tables);
    if (!blocks.empty()) text += Section("BLOCKS", blocks);
    text += Section("ENTITIES", entities);
    return text + Text({{0, "EOF"}});
}

inline std::string Num(double v) {
    char buffer[64];
    // "%.17g" gives enough significant digits for the double to read back bit for bit. For
    // example, 0.1 is written as "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

inline std::string LineText(double x0, double y0, double x1, double y1,
                            const std::string& layer = "0", const std::string& linetype = "") {
    Pairs pairs{{0, "LINE"}, {8, layer}};
    // Group 6 is written only for a non-empty linetype, so by default the line has none. Both z
    // values are always "0".
    if (!linetype.empty()) pairs.push_back({6, linetype});
    Pairs rest{{10, Num(x0)}, {20, Num(y0)}, {30, "0"}, {11, Num(x1)}, {21, Num(y1)}, {31, "0"}};
    pairs.insert(pairs.end(), rest.begin(), rest.end());
    return Text(pairs);
}

inline std::string BlockText(const std::string& name, double bx, double by,
                             const std::string& entities) {
    // The base point goes in groups 10/20/30 and the flags in 70. The entities follow, and then
    // the ENDBLK pair.
    return Text({{0, "BLOCK"},
                 {8, "0"},
                 {2, name},
                 {70, "0"},
                 {10, Num(bx)},
                 {20, Num(by)},
                 {30, "0"}}) +
           entities + Text({{0, "ENDBLK"}, {8, "0"}});
}

inline std::string InsertText(const std::string& name, double x, double y, double sx = 1,
                              double sy = 1, double rotation = 0) {
    // Scales 41/42 and rotation 50 are always written, even at their defaults of 1, 1 and 0.
    return Text({{0, "INSERT"},
                 {8, "0"},
                 {2, name},
                 {10, Num(x)},
                 {20, Num(y)},
                 {30, "0"},
                 {41, Num(sx)},
                 {42, Num(sy)},
                 {50, Num(rotation)}});
}

inline std::string LayerText(const std::string& name, int colour, int flags) {
    // The flags in 70 come before the colour in 62, and the linetype is always CONTINUOUS.
    return Text({{0, "LAYER"},
                 {2, name},
                 {70, std::to_string(flags)},
                 {62, std::to_string(colour)},
                 {6, "CONTINUOUS"}});
}

}  // namespace drawingtest
