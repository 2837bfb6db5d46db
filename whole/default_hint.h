// What the default conversion leaves out of a drawing that the whole-drawing mode would
// stitch: curve kinds it does not read, block references, the closing edges of closed
// polylines and the arcs of bulged ones. Read with the whole mode's drawing reader, without
// placing anything.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// Counts by what is left out ("SPLINE", "CIRCLE", "ELLIPSE", "INSERT", "closing edge",
// "bulged polyline"), for the visible model-space entities of the drawing at path. Empty when
// nothing is left out, the drawing cannot be read, or path is not a regular file.
std::map<std::string, std::size_t> LeftOutByDefault(const std::string& path);

// "3 SPLINE, 1 INSERT and 2 more paths" for the counts and the paths of the default result
// beyond the first; empty when both are empty.
std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths);
