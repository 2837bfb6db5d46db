#include "dxf/line_chainer.h"

#include <utility>

#include "dxf/segment_append.h"

namespace {

constexpr std::uint32_t kNoLine = 0xFFFFFFFFu;

// A chain seen through the interface AttachSegment works on, its ends taken from a copy kept
// up to date here instead of from the chain's points: on a large drawing those sit far
// apart in memory, and looking at them is most of the cost of attaching a segment.
class KnownEndsChain {
public:
    KnownEndsChain(PointChain& chain, const LineEnds& ends) : chain_(chain), ends_(ends) {}

    bool Empty() const { return chain_.Empty(); }
    const Point& Front() const { return ends_.front; }
    const Point& Back() const { return ends_.back; }
    void Reverse() {
        chain_.Reverse();
        std::swap(ends_.front, ends_.back);
    }
    // Polyline::Push: p is left out when it equals the last point.
    void Push(const Point& p) {
        if (PointsEqual(ends_.back, p)) return;
        chain_.PushBackRaw(p);
        ends_.back = p;
    }
    const LineEnds& ends() const { return ends_; }

private:
    PointChain& chain_;
    LineEnds ends_;
};

}  // namespace

void LineChainer::IndexEnds(std::uint32_t line) {
    const LineEnds& ends = lines_[line].ends;
    if (IsFinitePoint(ends.front)) grid_.Insert(ends.front, line);
    if (IsFinitePoint(ends.back)) grid_.Insert(ends.back, line);
}

void LineChainer::Register(std::vector<Polyline>& plines) {
    for (std::size_t i = lines_.size(); i < plines.size(); ++i) {
        lines_.emplace_back();
        const std::vector<Point>& ps = plines[i].ps;
        const auto line = static_cast<std::uint32_t>(i);
        if (ps.empty()) {
            empties_.push_back(line);
        } else {
            lines_.back().ends = LineEnds{ps.front(), ps.back()};
            IndexEnds(line);
        }
    }
}

void LineChainer::Add(std::vector<Polyline>& plines, const Segment& segment) {
    Flush(plines);
    Place(plines, segment.start, segment.end);
}

void LineChainer::Queue(std::vector<Polyline>& plines, const Segment& segment) {
    queued_.push_back(Ends{segment.start, segment.end});
    if (queued_.size() >= 256) Flush(plines);
}

void LineChainer::Flush(std::vector<Polyline>& plines) {
    const std::size_t n = queued_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Ahead of time: the table slots of the segment 8 places on, and the polyline that
        // the first entry of the slot 4 places on names. Only hints; they change nothing.
        if (i + 8 < n) {
            grid_.Prefetch(queued_[i + 8].start);
            grid_.Prefetch(queued_[i + 8].end);
        }
        if (i + 4 < n) {
            const std::uint32_t line = grid_.FirstAt(queued_[i + 4].start);
            if (line < lines_.size()) __builtin_prefetch(&lines_[line]);
        }
        Place(plines, queued_[i].start, queued_[i].end);
    }
    queued_.clear();
}

void LineChainer::Place(std::vector<Polyline>& plines, const Point& start, const Point& end) {
    Register(plines);
    const bool startfinite = IsFinitePoint(start);
    const bool endfinite = IsFinitePoint(end);

    // The first polyline in list order that accepts the segment (see the header).
    std::uint32_t best = emptyhead_ < empties_.size() ? empties_[emptyhead_] : kNoLine;
    // A polyline accepts when its front or back equals the start or the end; each end has
    // its own entry, found near the segment end it equals.
    auto consider = [&](std::uint32_t line) {
        if (line >= best) return;
        const LineEnds& ends = lines_[line].ends;
        if (PointsEqual(ends.front, start) || PointsEqual(ends.front, end) ||
            PointsEqual(ends.back, start) || PointsEqual(ends.back, end)) {
            best = line;
        }
    };
    if (startfinite) grid_.Near(start, 2 * kPointTolerance, consider);
    if (endfinite) grid_.Near(end, 2 * kPointTolerance, consider);

    if (best == kNoLine) {
        // A polyline of its own at the end of the list.
        best = static_cast<std::uint32_t>(plines.size());
        plines.emplace_back();
        lines_.emplace_back();
        lines_.back().inchain = true;
        lines_.back().chain.ReserveBack(2);
    }
    Line& line = lines_[best];
    if (!line.inchain) {
        // First segment for this polyline: its points move into a chain.
        if (plines[best].ps.empty()) ++emptyhead_;  // it was empties_[emptyhead_]
        line.chain = PointChain(std::move(plines[best].ps));
        plines[best].ps.clear();
        line.inchain = true;
    }
    if (line.chain.Empty()) {
        AttachSegment(line.chain, start, end, nullptr);
        line.ends = LineEnds{line.chain.Front(), line.chain.Back()};
        IndexEnds(best);
        return;
    }

    // One end usually stays an end: only the entries of ends that changed are updated.
    // line.ends are the chain's first and last point (kept so after every change).
    const LineEnds oldends = line.ends;
    KnownEndsChain known(line.chain, line.ends);
    AttachSegment(known, start, end, nullptr);
    line.ends = known.ends();
    grid_.MoveEnds(oldends, line.ends, best);
}

bool LineChainer::Finish(std::vector<Polyline>& plines, EndpointGrid* ends) {
    Flush(plines);
    const bool handover = ends != nullptr && !lines_.empty();
    if (handover) Register(plines);
    // Chains handed on to consolidation are copied again when it joins them: they keep their
    // buffers as they are rather than get a copy of exact size first.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].inchain) plines[i].ps = lines_[i].chain.Release(!handover);
    }
    if (handover) {
        *ends = std::move(grid_);
        grid_ = EndpointGrid(kChainCellExponent);
    }
    Reset();
    return handover;
}

void LineChainer::Reset() {
    lines_.clear();
    grid_.Clear();
    empties_.clear();
    emptyhead_ = 0;
    queued_.clear();
}
