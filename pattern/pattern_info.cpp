/*
 * Builds the text that describes a decoded pattern. SummarizePattern walks the points once,
 * counting stored markers and widening a bounding box over finite positions only. DescribePattern
 * then writes a fixed sequence of lines from the contents and that summary, with each text field
 * cut at its first NUL byte.
 */
#include "pattern/pattern_info.h"

#include <algorithm>
#include <cmath>

#include "base/c_locale.h"
#include "base/point.h"

namespace {

// Generation 0 prints as "unknown"; any other generation n prints as StitchV followed by n, so 2
// gives StitchV2.
std::string MagicText(int generation) {
    return generation == 0 ? "unknown" : "StitchV" + std::to_string(generation);
}

// The text up to its first NUL byte, as printf's %s writes it: a name or a comment may hold
// any byte.
std::string CText(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

PatternSummary SummarizePattern(const PatternContents& contents) {
    PatternSummary summary;
    for (const PatternPoint& p : contents.points) {
        // Jump and tie-off markers, not positions.
        if (IsStoredMarker(p.x)) {
            ++summary.markers;
            continue;
        }
        // NaN or infinite coordinates are skipped without being counted as markers, so a path made
        // only of such points leaves has_box false.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // The first finite point sets all four bounds. Starting from the 0.0f defaults instead
        // would stretch a box that lies wholly at positive x to include 0.
        if (!summary.has_box) {
            summary.minx = summary.maxx = p.x;
            summary.miny = summary.maxy = p.y;
            summary.has_box = true;
            continue;
        }
        summary.minx = std::min(summary.minx, p.x);
        summary.maxx = std::max(summary.maxx, p.x);
        summary.miny = std::min(summary.miny, p.y);
        summary.maxy = std::max(summary.maxy, p.y);
    }
    return summary;
}

std::string DescribePattern(const std::string& file, const PatternContents& contents,
                            const PatternSummary& summary) {
    std::string text = CText(file) + ":\n";
    text += "  magic: " + MagicText(contents.generation) + " (generation " +
            std::to_string(contents.generation) + ")\n";
    text += "  name: '" + CText(contents.name) + "'\n";
    text += "  points: " + std::to_string(contents.points.size()) + " (" +
            std::to_string(summary.markers) + " jump/tie-off markers)\n";
    if (summary.has_box) {
        text += "  bounding box: x " + ShortestFloatText(summary.minx) + " to " +
                ShortestFloatText(summary.maxx) + ", y " + ShortestFloatText(summary.miny) +
                " to " + ShortestFloatText(summary.maxy) + "\n";
    } else {
        text += "  bounding box: none\n";
    }
    if (contents.comments.empty()) {
        text += "  comments: none\n";
    } else {
        text += "  comments:\n";
        // Each comment line is printed on its own indented line, and a trailing line feed adds no
        // empty line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the empty middle line.
        std::size_t begin = 0;
        while (begin < contents.comments.size()) {
            std::size_t end = contents.comments.find('\n', begin);
            if (end == std::string::npos) end = contents.comments.size();
            text += "    " + CText(contents.comments.substr(begin, end - begin)) + "\n";
            begin = end + 1;
        }
    }
    // Only the number of check values is printed, together with kPasswordCheckKind; the values
    // themselves never appear.
    if (contents.password_checks.empty()) {
        text += "  password chunks: 0\n";
    } else {
        text += "  password chunks: " + std::to_string(contents.password_checks.size()) + " (" +
                kPasswordCheckKind + ")\n";
    }
    if (contents.well_formed) {
        text += "  well formed: yes\n";
    } else {
        text += "  well formed: no, " + CText(contents.problem) + "\n";
    }
    return text;
}
