// The reader as first written: segments are chained by trying every polyline in list order,
// and consolidation compares every pair of polylines in every pass, doubling the tolerance
// one failed pass at a time. Slow (quadratic per pass, up to 9,999 passes) but plainly
// correct, it is the model the indexed DxfLib must match result for result, point for
// point and trace line for trace line.
#pragma once

#include "dxf/dxf_lib.h"

class ReferenceDxfLib : public DxfLib {
public:
    int AddLine(Segment segment) override;

protected:
    void Consolidate() override;
};
