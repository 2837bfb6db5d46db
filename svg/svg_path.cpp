/*
 * Implements the SVG number grammars on the svg_scan scanner. The string-based helpers run the
 * pointer scanner and turn the moved pointer back into an index. The path readers choose between
 * the checked and the terminated form of ReadPath. ReadPointList and ReadTransformList are built
 * from ScanSvgNumber and SkipSvgSeparators. A transform list is folded step by step into one
 * Affine. It is handed back only when the whole list parsed.
 */
#include "svg/svg_path.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"
#include "svg/svg_path_reader.h"

using svg_scan::ReadPath;
using svg_scan::ScanNumber;
using svg_scan::SkipSeparators;
using svg_scan::SkipSpaces;
using svg_scan::Text;

namespace {

bool IsSpace(char c) { return IsSvgSpace(c); }

constexpr double kDegree = M_PI / 180.0;

}  // namespace

std::string TrimSvgSpace(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && IsSpace(text[a])) ++a;
    while (b > a && IsSpace(text[b - 1])) --b;
    return text.substr(a, b - a);
}

void SkipSvgSeparators(const std::string& text, std::size_t& pos, bool comma) {
    const char* p = text.data() + pos;
    // The bound is the string's end, where std::string guarantees a '\0'.
    const Text<true> all{text.data() + text.size()};
    if (comma) {
        SkipSeparators(p, all);
    } else {
        SkipSpaces(p, all);
    }
    // pos advances by exactly as far as the scanner moved the pointer.
    pos = static_cast<std::size_t>(p - text.data());
}

bool ScanSvgNumber(const std::string& text, std::size_t& pos, double& value) {
    const char* p = text.data() + pos;
    if (!ScanNumber(p, Text<true>{text.data() + text.size()}, value)) return false;
    // pos is written only on success, so a failed scan leaves it where it was.
    pos = static_cast<std::size_t>(p - text.data());
    return true;
}

PathDataError ReadPathData(const char* data, std::size_t size, PathSink& sink) {
    return ReadPath<false>(data, size, sink);
}

PathDataError ReadPathData(const std::string& data, PathSink& sink) {
    // A std::string's buffer ends in '\0', so the terminated reader can be used here, while raw
    // data takes the checked one.
    return ReadPath<true>(data.data(), data.size(), sink);
}

PathDataError ReadTerminatedPathData(const char* data, std::size_t size, PathSink& sink) {
    return ReadPath<true>(data, size, sink);
}

bool ReadPointList(const std::string& text, std::vector<double>& coordinates) {
    std::size_t pos = 0;
    // Only spaces are skipped here, so a leading comma fails the first number: ",1 2" gives false
    // with nothing read.
    SkipSvgSeparators(text, pos, false);
    while (pos < text.size()) {
        double px = 0, py = 0;
        if (!ScanSvgNumber(text, pos, px)) return false;
        SkipSvgSeparators(text, pos, true);
        // "1 2 3" stores 1 and 2, then fails at the missing partner of 3 and returns false.
        if (!ScanSvgNumber(text, pos, py)) return false;
        // Both numbers are pushed only after both have parsed, so a half pair is never stored.
        coordinates.push_back(px);
        coordinates.push_back(py);
        SkipSvgSeparators(text, pos, true);
    }
    return true;
}

Affine PlaneAffine(double a, double b, double c, double d, double e, double f) {
    Affine m;
    // (a,b) is where the x unit vector goes and (c,d) where the y unit vector goes, stored as the
    // columns of m.
    m.m[0][0] = a;
    m.m[1][0] = b;
    m.m[0][1] = c;
    m.m[1][1] = d;
    m.t[0] = e;
    m.t[1] = f;
    return m;
}

bool ReadTransformList(const std::string& text, Affine& affine) {
    Affine total;
    std::size_t pos = 0;
    SkipSvgSeparators(text, pos, true);
    while (pos < text.size()) {
        std::size_t name = pos;
        // A name is letters only; an empty or unknown name fails at the kind tests below.
        while (pos < text.size() &&
               ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z')))
            ++pos;
        const std::string kind = text.substr(name, pos - name);
        SkipSvgSeparators(text, pos, false);
        if (pos >= text.size() || text[pos] != '(') return false;
        ++pos;
        double v[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        SkipSvgSeparators(text, pos, false);
        while (pos < text.size() && text[pos] != ')') {
            // More than six numbers in one step makes the list malformed.
            if (count == 6 || !ScanSvgNumber(text, pos, v[count])) return false;
            // A style sheet's transform may give its units: degrees and pixels are the
            // attribute's own.
            if (text.compare(pos, 3, "deg") == 0) pos += 3;
            if (text.compare(pos, 2, "px") == 0) pos += 2;
            ++count;
            SkipSvgSeparators(text, pos, true);
        }
        // Text that ends before ')' is malformed.
        if (pos >= text.size()) return false;
        ++pos;  // ')'
        Affine step;
        if (kind == "matrix" && count == 6) {
            step = PlaneAffine(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (kind == "translate" && (count == 1 || count == 2)) {
            // translate(10) moves by (10, 0).
            step = PlaneAffine(1, 0, 0, 1, v[0], count == 2 ? v[1] : 0.0);
        } else if (kind == "scale" && (count == 1 || count == 2)) {
            // scale(2) scales both axes by 2.
            step = PlaneAffine(v[0], 0, 0, count == 2 ? v[1] : v[0], 0, 0);
        } else if (kind == "rotate" && (count == 1 || count == 3)) {
            const double c = portable::Cos(v[0] * kDegree), s = portable::Sin(v[0] * kDegree);
            // About (cx, cy): translate(cx, cy) rotate(a) translate(-cx, -cy).
            const double cx = v[1], cy = v[2];
            // With one argument, cx and cy stay 0 and the offset vanishes. For rotate(90 5 5), c
            // is about 0 and s about 1, giving e=10 and f=0, and the point (5,5) maps to itself.
            step = PlaneAffine(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy);
        } else if (kind == "skewX" && count == 1) {
            step = PlaneAffine(1, 0, portable::Tan(v[0] * kDegree), 1, 0, 0);
        } else if (kind == "skewY" && count == 1) {
            step = PlaneAffine(1, portable::Tan(v[0] * kDegree), 0, 1, 0, 0);
        } else {
            return false;
        }
        // Each step is folded into total with After, in the order the steps are written.
        total = total.After(step);
        SkipSvgSeparators(text, pos, true);
    }
    // affine is assigned only here, so any earlier return leaves the caller's map untouched.
    affine = total;
    return true;
}
