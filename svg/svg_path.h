// The text grammars of SVG drawings that carry numbers: numbers themselves, path data, point
// lists and transform lists. Each reads as far as its text is well formed and says where it
// stopped, so that a caller can keep what came before a fault, as browsers do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "curves/transform.h"

// The largest magnitude a number of a drawing may have; anything beyond is refused as absurd
// (its squares and products would leave the range of doubles).
constexpr double kLargestSvgNumber = 1e15;

// White space as XML and CSS know it.
inline bool IsSvgSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// The text without white space at either end.
std::string TrimSvgSpace(const std::string& text);

// Reads one number at text[pos] (sign, digits, a fraction, an exponent; "1.5.5" is 1.5 then
// .5) and moves pos past it. False, pos unchanged, when no number starts there or it is
// beyond kLargestSvgNumber.
bool ScanSvgNumber(const std::string& text, std::size_t& pos, double& value);
// Moves pos past white space, and past one comma with white space around it when comma is
// true.
void SkipSvgSeparators(const std::string& text, std::size_t& pos, bool comma);

// What a path's data draws, in absolute coordinates: H and V become lines, S and T get their
// reflected control points, relative coordinates are resolved.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CubicTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
    virtual void QuadTo(double x1, double y1, double x, double y) = 0;
    // The arc as written (radii, x-axis rotation in degrees, flags) from the current point.
    virtual void ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x,
                       double y) = 0;
    // Z: back to the subpath's start.
    virtual void Close() = 0;
};

struct PathDataError {
    bool ok = true;
    std::size_t offset = 0;  // where the data stopped being well formed
    std::string message;     // "expected a number", ...
};

// Reads path data, calling sink for each complete segment up to the first fault, in one pass
// over its bytes.
PathDataError ReadPathData(const char* data, std::size_t size, PathSink& sink);
PathDataError ReadPathData(const std::string& data, PathSink& sink);
// The same for data that ends in a '\0' at data[size] (an attribute's value as the document
// holds it), read without a test against its end at every character.
PathDataError ReadTerminatedPathData(const char* data, std::size_t size, PathSink& sink);

// The number pairs of a polyline's or polygon's points; an odd number or a fault ends the
// list (what came before is kept). False when the list ended at a fault.
bool ReadPointList(const std::string& text, std::vector<double>& coordinates);

// A transform list ("translate(10) rotate(45 5 5) matrix(...)") as one affine map in the
// plane. False (affine untouched) when the list is not well formed: the attribute is then
// left aside.
bool ReadTransformList(const std::string& text, Affine& affine);
// The affine map of the plane x' = a x + c y + e, y' = b x + d y + f.
Affine PlaneAffine(double a, double b, double c, double d, double e, double f);
