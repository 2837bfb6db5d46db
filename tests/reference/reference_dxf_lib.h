// The reader as first written: segments are chained by trying every polyline in list order,
// and consolidation compares every pair of polylines in every pass, doubling the tolerance
// one failed pass at a time. Slow (quadratic per pass, up to 9,999 passes) but plainly
// correct, it is the model the indexed DxfLib must match result for result, point for
// point and trace line for trace line. Only the path building differs: scanning, trace
// lines and post-processing are the reader's own.
#pragma once

#include "dxf/dxf_lib.h"

// The literal routines for placing segments and consolidating.
const PathBuilder& LiteralPathBuilder();

// A reader that builds its path with LiteralPathBuilder().
class ReferenceDxfLib : public DxfLib {
public:
    // Flattens every arc as it reads it.
    ReferenceDxfLib() : DxfLib(LiteralPathBuilder()) { arcsaside = false; }
};
