#include "svg/svg_path.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "base/portable_math.h"

namespace {

bool IsSpace(char c) { return IsSvgSpace(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The arc flags are one character each, "0" or "1", with or without separators after them.
bool ScanFlag(const std::string& text, std::size_t& pos, bool& flag) {
    if (pos >= text.size() || (text[pos] != '0' && text[pos] != '1')) return false;
    flag = text[pos] == '1';
    ++pos;
    return true;
}

constexpr double kDegree = M_PI / 180.0;

}  // namespace

std::string TrimSvgSpace(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && IsSpace(text[a])) ++a;
    while (b > a && IsSpace(text[b - 1])) --b;
    return text.substr(a, b - a);
}

void SkipSvgSeparators(const std::string& text, std::size_t& pos, bool comma) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (comma && pos < text.size() && text[pos] == ',') {
        ++pos;
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
    }
}

bool ScanSvgNumber(const std::string& text, std::size_t& pos, double& value) {
    const char* const end = text.data() + text.size();
    const char* first = text.data() + pos;
    // fast_float reads the grammar of a number (an exponent counts only when digits follow
    // it: "2e" leaves the "e" to whatever follows) but not a leading '+'; what starts with
    // neither a digit nor a point after the sign ("inf", "nan") is no number here.
    const char* digits = first < end && (*first == '+' || *first == '-') ? first + 1 : first;
    if (digits >= end || !(IsDigit(*digits) || *digits == '.')) return false;
    if (*first == '+') ++first;
    // Most numbers of a drawing are short decimals without an exponent: their digits as a
    // whole number below 2^53 over a power of ten up to 10^22 are both exact doubles, so one
    // division rounds them correctly, as the full reader would. The rest go to fast_float.
    {
        const char* p = digits;
        std::uint64_t whole = 0;
        int count = 0, fraction = 0;
        for (; p < end && IsDigit(*p); ++p, ++count) whole = whole * 10 + std::uint64_t(*p - '0');
        if (p < end && *p == '.') {
            for (++p; p < end && IsDigit(*p); ++p, ++count, ++fraction)
                whole = whole * 10 + std::uint64_t(*p - '0');
        }
        const bool exponent = p < end && (*p == 'e' || *p == 'E');
        if (count > 0 && count <= 15 && fraction <= 22 && !exponent) {
            static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            const double magnitude = static_cast<double>(whole) / kTens[fraction];
            value = *first == '-' ? -magnitude : magnitude;
            pos = static_cast<std::size_t>(p - text.data());
            return true;
        }
    }
    double v = 0.0;
    const fast_float::from_chars_result result = fast_float::from_chars(first, end, v);
    if (result.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kLargestSvgNumber)
        return false;
    value = v;
    pos = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

PathDataError ReadPathData(const std::string& data, PathSink& sink) {
    PathDataError error;
    auto fail = [&error](std::size_t at, const char* why) {
        error.ok = false;
        error.offset = at;
        error.message = why;
        return error;
    };
    double x = 0, y = 0;            // the current point
    double startx = 0, starty = 0;  // the subpath's start
    double ctrlx = 0, ctrly = 0;    // the last control point of a C/S or Q/T, for reflection
    char previous = 0;              // the previous command, upper case
    std::size_t pos = 0;
    SkipSvgSeparators(data, pos, false);
    if (pos >= data.size()) return error;
    char command = 0;
    while (true) {
        SkipSvgSeparators(data, pos, false);
        if (pos >= data.size()) break;
        const std::size_t segment = pos;  // where the segment begins, its letter included
        const char c = data[pos];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            command = c;
            ++pos;
            SkipSvgSeparators(data, pos, false);
        } else if (command == 0) {
            return fail(segment, "path data must begin with a move");
        } else if (command == 'Z' || command == 'z') {
            return fail(segment, "a number after a close");
        }
        // else: the command repeats (a move repeats as a line).
        if (previous == 0 && command != 'M' && command != 'm')
            return fail(segment, "path data must begin with a move");
        const bool relative = command >= 'a';
        const char upper = static_cast<char>(relative ? command - 32 : command);
        const double ox = relative ? x : 0.0, oy = relative ? y : 0.0;
        double v[7] = {0, 0, 0, 0, 0, 0, 0};
        // Reads count numbers into v, separated as the grammar allows.
        auto numbers = [&data, &pos, &v](int from, int count) {
            for (int i = from; i < from + count; ++i) {
                if (i > 0) SkipSvgSeparators(data, pos, true);
                if (!ScanSvgNumber(data, pos, v[i])) return false;
            }
            return true;
        };
        switch (upper) {
            case 'Z':
                sink.Close();
                x = startx;
                y = starty;
                previous = 'Z';
                // The next command letter must follow; numbers here are a fault.
                SkipSvgSeparators(data, pos, false);
                continue;
            case 'M':
            case 'L':
            case 'T':
                if (!numbers(0, 2)) return fail(segment, "expected a coordinate pair");
                break;
            case 'H':
            case 'V':
                if (!numbers(0, 1)) return fail(segment, "expected a coordinate");
                break;
            case 'C':
                if (!numbers(0, 6)) return fail(segment, "expected three coordinate pairs");
                break;
            case 'S':
            case 'Q':
                if (!numbers(0, 4)) return fail(segment, "expected two coordinate pairs");
                break;
            case 'A': {
                bool ok = numbers(0, 3);
                bool large = false, sweep = false;
                if (ok) {
                    SkipSvgSeparators(data, pos, true);
                    ok = ScanFlag(data, pos, large);
                }
                if (ok) {
                    SkipSvgSeparators(data, pos, true);
                    ok = ScanFlag(data, pos, sweep);
                }
                if (ok) {
                    SkipSvgSeparators(data, pos, true);
                    ok = ScanSvgNumber(data, pos, v[5]);
                }
                if (ok) ok = numbers(6, 1);
                if (!ok) return fail(segment, "expected an arc");
                v[3] = large ? 1.0 : 0.0;
                v[4] = sweep ? 1.0 : 0.0;
                break;
            }
            default:
                return fail(segment, "unknown path command");
        }
        switch (upper) {
            case 'M':
                x = ox + v[0];
                y = oy + v[1];
                startx = x;
                starty = y;
                sink.MoveTo(x, y);
                // Further pairs after a move are lines.
                command = relative ? 'l' : 'L';
                break;
            case 'L':
                x = ox + v[0];
                y = oy + v[1];
                sink.LineTo(x, y);
                break;
            case 'H':
                x = ox + v[0];
                sink.LineTo(x, y);
                break;
            case 'V':
                y = (relative ? y : 0.0) + v[0];
                sink.LineTo(x, y);
                break;
            case 'C':
                ctrlx = ox + v[2];
                ctrly = oy + v[3];
                sink.CubicTo(ox + v[0], oy + v[1], ctrlx, ctrly, ox + v[4], oy + v[5]);
                x = ox + v[4];
                y = oy + v[5];
                break;
            case 'S': {
                // The first control point mirrors the previous curve's last one, or is the
                // current point when no cubic came before.
                const bool smooth = previous == 'C' || previous == 'S';
                const double x1 = smooth ? 2 * x - ctrlx : x, y1 = smooth ? 2 * y - ctrly : y;
                ctrlx = ox + v[0];
                ctrly = oy + v[1];
                sink.CubicTo(x1, y1, ctrlx, ctrly, ox + v[2], oy + v[3]);
                x = ox + v[2];
                y = oy + v[3];
                break;
            }
            case 'Q':
                ctrlx = ox + v[0];
                ctrly = oy + v[1];
                sink.QuadTo(ctrlx, ctrly, ox + v[2], oy + v[3]);
                x = ox + v[2];
                y = oy + v[3];
                break;
            case 'T': {
                const bool smooth = previous == 'Q' || previous == 'T';
                ctrlx = smooth ? 2 * x - ctrlx : x;
                ctrly = smooth ? 2 * y - ctrly : y;
                sink.QuadTo(ctrlx, ctrly, ox + v[0], oy + v[1]);
                x = ox + v[0];
                y = oy + v[1];
                break;
            }
            case 'A':
                sink.ArcTo(v[0], v[1], v[2], v[3] != 0.0, v[4] != 0.0, ox + v[5], oy + v[6]);
                x = ox + v[5];
                y = oy + v[6];
                break;
        }
        previous = upper;
        // A comma may separate a segment's numbers from the next segment's numbers, but not
        // from a command letter or the end.
        std::size_t after = pos;
        SkipSvgSeparators(data, after, true);
        const bool comma = std::find(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                     data.begin() + static_cast<std::ptrdiff_t>(after),
                                     ',') != data.begin() + static_cast<std::ptrdiff_t>(after);
        if (comma && (after >= data.size() || !(IsDigit(data[after]) || data[after] == '.' ||
                                                data[after] == '-' || data[after] == '+')))
            return fail(pos, "a comma without a number after it");
        pos = after;
    }
    return error;
}

bool ReadPointList(const std::string& text, std::vector<double>& coordinates) {
    std::size_t pos = 0;
    SkipSvgSeparators(text, pos, false);
    while (pos < text.size()) {
        double px = 0, py = 0;
        if (!ScanSvgNumber(text, pos, px)) return false;
        SkipSvgSeparators(text, pos, true);
        if (!ScanSvgNumber(text, pos, py)) return false;
        coordinates.push_back(px);
        coordinates.push_back(py);
        SkipSvgSeparators(text, pos, true);
    }
    return true;
}

Affine PlaneAffine(double a, double b, double c, double d, double e, double f) {
    Affine m;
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
            if (count == 6 || !ScanSvgNumber(text, pos, v[count])) return false;
            // A style sheet's transform may give its units: degrees and pixels are the
            // attribute's own.
            if (text.compare(pos, 3, "deg") == 0) pos += 3;
            if (text.compare(pos, 2, "px") == 0) pos += 2;
            ++count;
            SkipSvgSeparators(text, pos, true);
        }
        if (pos >= text.size()) return false;
        ++pos;  // ')'
        Affine step;
        if (kind == "matrix" && count == 6) {
            step = PlaneAffine(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (kind == "translate" && (count == 1 || count == 2)) {
            step = PlaneAffine(1, 0, 0, 1, v[0], count == 2 ? v[1] : 0.0);
        } else if (kind == "scale" && (count == 1 || count == 2)) {
            step = PlaneAffine(v[0], 0, 0, count == 2 ? v[1] : v[0], 0, 0);
        } else if (kind == "rotate" && (count == 1 || count == 3)) {
            const double c = portable::Cos(v[0] * kDegree), s = portable::Sin(v[0] * kDegree);
            // About (cx, cy): translate(cx, cy) rotate(a) translate(-cx, -cy).
            const double cx = v[1], cy = v[2];
            step = PlaneAffine(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy);
        } else if (kind == "skewX" && count == 1) {
            step = PlaneAffine(1, 0, portable::Tan(v[0] * kDegree), 1, 0, 0);
        } else if (kind == "skewY" && count == 1) {
            step = PlaneAffine(1, portable::Tan(v[0] * kDegree), 0, 1, 0, 0);
        } else {
            return false;
        }
        total = total.After(step);
        SkipSvgSeparators(text, pos, true);
    }
    affine = total;
    return true;
}
