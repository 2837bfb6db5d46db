// pvconv-cli info: what a pattern file holds, without its password.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/point.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "pattern/input_file.h"
#include "pattern/pattern_reader.h"

namespace {

struct Summary {
    std::size_t markers = 0;
    bool has_box = false;  // false when the path has no finite position
    float minx = 0.0f, miny = 0.0f, maxx = 0.0f, maxy = 0.0f;
};

Summary Summarize(const PatternContents& contents) {
    Summary summary;
    for (const PatternPoint& p : contents.points) {
        // Jump and tie-off markers, not positions.
        if (IsMarker(Point{p.x, p.y, 0.0})) {
            ++summary.markers;
            continue;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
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

// The shortest decimal text that reads back as the same float ("0.1", not the double
// 0.100000001490116...). to_chars never looks at the locale.
std::string FloatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The same number for JSON: the double nearest that text, which the JSON writer prints
// back as the same short text.
double JsonFloat(float value) {
    const std::string text = FloatText(value);
    double number = value;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// What a password chunk is: a 32-bit check value of the password that the machine compares
// with the one typed; the file itself is not encrypted.
constexpr char kPasswordCheckKind[] = "32-bit check, not encryption";

std::string MagicText(int generation) {
    return generation == 0 ? "unknown" : "StitchV" + std::to_string(generation);
}

void PrintHuman(const std::string& file, const PatternContents& contents, const Summary& summary,
                std::FILE* out) {
    std::fprintf(out, "%s:\n", file.c_str());
    std::fprintf(out, "  magic: %s (generation %d)\n", MagicText(contents.generation).c_str(),
                 contents.generation);
    std::fprintf(out, "  name: '%s'\n", contents.name.c_str());
    std::fprintf(out, "  points: %zu (%zu jump/tie-off markers)\n", contents.points.size(),
                 summary.markers);
    if (summary.has_box) {
        std::fprintf(out, "  bounding box: x %s to %s, y %s to %s\n",
                     FloatText(summary.minx).c_str(), FloatText(summary.maxx).c_str(),
                     FloatText(summary.miny).c_str(), FloatText(summary.maxy).c_str());
    } else {
        std::fprintf(out, "  bounding box: none\n");
    }
    if (contents.comments.empty()) {
        std::fprintf(out, "  comments: none\n");
    } else {
        std::fprintf(out, "  comments:\n");
        std::size_t begin = 0;
        while (begin < contents.comments.size()) {
            std::size_t end = contents.comments.find('\n', begin);
            if (end == std::string::npos) end = contents.comments.size();
            std::fprintf(out, "    %s\n", contents.comments.substr(begin, end - begin).c_str());
            begin = end + 1;
        }
    }
    if (contents.password_checks.empty()) {
        std::fprintf(out, "  password chunks: 0\n");
    } else {
        std::fprintf(out, "  password chunks: %zu (%s)\n", contents.password_checks.size(),
                     kPasswordCheckKind);
    }
    if (contents.well_formed) {
        std::fprintf(out, "  well formed: yes\n");
    } else {
        std::fprintf(out, "  well formed: no, %s\n", contents.problem.c_str());
    }
    std::fflush(out);
}

void PrintJson(const std::string& file, const PatternContents& contents, const Summary& summary,
               std::FILE* out) {
    nlohmann::ordered_json line;
    line["file"] = file;
    line["generation"] = contents.generation;
    line["name"] = contents.name;
    line["points"] = contents.points.size();
    line["markers"] = summary.markers;
    if (summary.has_box) {
        line["bbox"] = {{"minx", JsonFloat(summary.minx)},
                        {"miny", JsonFloat(summary.miny)},
                        {"maxx", JsonFloat(summary.maxx)},
                        {"maxy", JsonFloat(summary.maxy)}};
    } else {
        line["bbox"] = nullptr;
    }
    line["comments"] = contents.comments;
    line["passwordchunks"] = contents.password_checks.size();
    line["passwordcheck"] = contents.password_checks.empty()
                                ? nlohmann::ordered_json()
                                : nlohmann::ordered_json(kPasswordCheckKind);
    line["wellformed"] = contents.well_formed;
    line["problem"] =
        contents.well_formed ? nlohmann::ordered_json() : nlohmann::ordered_json(contents.problem);
    PrintJsonLine(out, line);
}

}  // namespace

int RunInfo(const InfoOptions& options, const CliIo& io) {
    bool all_good = true;
    for (const std::string& pattern : options.patterns) {
        PatternContents contents;
        // A named pipe or a device is refused unopened: reading it could wait for ever.
        const std::string refused = RefusedInputReason(pattern);
        const Failure failure = refused.empty() ? ReadPatternFile(pattern, contents)
                                                : MakeFailure(FailureCode::kCannotOpen, refused);
        if (failure.failed()) {
            ReportError(io.err, "cannot read '%s': %s", pattern.c_str(), failure.message.c_str());
            if (options.json)
                PrintJsonLine(io.out, {{"file", pattern}, {"error", failure.message}});
            all_good = false;
            continue;
        }
        const Summary summary = Summarize(contents);
        if (options.json) {
            PrintJson(pattern, contents, summary, io.out);
        } else {
            PrintHuman(pattern, contents, summary, io.out);
        }
        if (!contents.well_formed) all_good = false;
    }
    return all_good ? kExitOk : kExitSomeFailed;
}
