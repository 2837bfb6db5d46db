// Random DXF drawings aimed at the places where an indexed reader could part from the
// literal one: ends exactly at and just around the tolerance steps 1e-7 x 2^k, DOT and
// DASH pieces (none, one, two, many), ties in "longest first", marker points at ends,
// zero-length segments, POLYLINE (empty, one vertex, more) and ARC pieces, shuffled and
// reversed input, and now and then NaN or infinite numbers.
#pragma once

#include <cstdint>
#include <string>

// The drawing for a seed: the same text for the same seed, on every platform.
std::string RandomDrawing(std::uint64_t seed);
