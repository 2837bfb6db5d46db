#include "cli/render.h"

#include <cstdio>
#include <cstring>

#include "dxf/dxf_lib.h"
#include "pattern/pattern_reader.h"

namespace {

bool StartsWithPatternMagic(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char magic[16];
    const bool got = std::fread(magic, 1, sizeof magic, file) == sizeof magic;
    std::fclose(file);
    return got && std::memcmp(magic, "StitchV", 7) == 0;
}

}  // namespace

int LoadRenderInput(const std::string& input, std::vector<Polyline>& plines, std::string& error) {
    plines.clear();
    if (StartsWithPatternMagic(input)) {
        PatternContents contents;
        if (ReadPatternFile(input, contents, error) != 0) return -1;
        if (contents.generation == 0) {
            error = "not a pattern file (" + contents.problem + ")";
            return -1;
        }
        Polyline path;
        for (const PatternPoint& p : contents.points) path.ps.push_back({p.x, p.y, 0.0});
        if (path.ps.empty()) {
            error = "the pattern holds no points";
            return -1;
        }
        plines.push_back(std::move(path));
        return 0;
    }
    DxfLib record;
    std::string lasttrace;
    record.trace = [&](const std::string& text) { lasttrace = text; };
    if (record.Parse(input) != 0) {
        while (!lasttrace.empty() && lasttrace.back() == '\n') lasttrace.pop_back();
        error = "cannot convert the drawing: " + lasttrace;
        return -1;
    }
    if (record.plines.empty()) {
        error = "the drawing holds no stitching path";
        return -1;
    }
    plines = std::move(record.plines);
    return 0;
}
