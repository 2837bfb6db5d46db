// What the default conversion leaves out of a drawing that the whole-drawing mode would
// stitch: curve kinds it does not read, block references, the closing edges of closed
// polylines and the arcs of bulged ones. Read with the whole mode's drawing reader, without
// placing anything.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

// Counts by what is left out ("SPLINE", "CIRCLE", "ELLIPSE", "INSERT", "closing edge",
// "bulged polyline"), for the visible model-space entities of the drawing at path. Empty when
// nothing is left out, the drawing cannot be read, or path is not a regular file. A drawing
// whose bytes name none of the entity types concerned is not read as a drawing at all.
std::map<std::string, std::size_t> LeftOutByDefault(const std::string& path);

// The same counts from a full reading of the open drawing, from where the stream stands.
std::map<std::string, std::size_t> CountLeftOut(std::FILE* file);

// False when the bytes from where file stands to its end cannot hold an entity that
// CountLeftOut counts (no type name of one of them occurs anywhere); true when they may, or
// when the stream could not be read to its end.
bool MayHoldLeftOut(std::FILE* file);

// "3 SPLINE, 1 INSERT and 2 more paths" for the counts and the paths of the default result
// beyond the first; empty when both are empty.
std::string DescribeLeftOut(const std::map<std::string, std::size_t>& counts,
                            std::size_t morepaths);
