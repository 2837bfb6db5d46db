#include "dxf/consolidator.h"

#include <algorithm>
#include <iterator>

#include "base/processors.h"

namespace {

constexpr double kInitialSlack = 1e-7;
constexpr double kSlackLimit = 0.25;
constexpr int kFailedPassLimit = 5;
constexpr int kPassLimit = 10000;

bool IsClean(const std::vector<Point>& ps) {
    for (std::size_t i = 1; i < ps.size(); ++i) {
        if (PointsEqual(ps[i - 1], ps[i])) return false;
    }
    return true;
}

}  // namespace

Consolidator::Consolidator(std::vector<Polyline>& plines, std::vector<Polyline>& combinelastlines,
                           EndpointGrid* ends, const std::vector<OutlinedArc>* arcs)
    // Three grids: levels 0-6 in cells of 2^-15, 7-13 in 2^-8, 14-21 in 1; each cell is
    // wider than four times the top curslack it serves (see endpoint_index.h).
    : plines_(plines),
      combinelastlines_(combinelastlines),
      tiers_{Tier{6, EndpointGrid(kChainCellExponent), false}, Tier{13, EndpointGrid(-8), false},
             Tier{21, EndpointGrid(0), false}} {
    // The exact values the plain loop's curslack takes.
    slack_[0] = kInitialSlack;
    for (int m = 1; m <= kLevels; ++m) slack_[m] = 2 * slack_[m - 1];

    next_.reserve(plines_.size() + 1);
    next_.push_back(0);  // sentinel
    lines_.reserve(plines_.size());
    sources_.reserve(plines_.size());
    pieces_.reserve(plines_.size());
    // The entries BuildTier would file for the finest grid now: the candidates' finite ends.
    std::size_t finiteends = 0;
    std::size_t nextarc = 0;
    if (arcs) arcs_.reserve(arcs->size());
    for (std::size_t slot = 0; slot < plines_.size(); ++slot) {
        Polyline& polyline = plines_[slot];
        const bool arc = arcs && nextarc < arcs->size() && (*arcs)[nextarc].slot == slot;
        const std::uint32_t id =
            arc ? AddArc((*arcs)[nextarc++]) : AddPolyline(std::move(polyline.ps), polyline.clean);
        if (IsCandidate(id)) {
            finiteends += IsFinitePoint(lines_[id].ends.front) ? 1 : 0;
            finiteends += IsFinitePoint(lines_[id].ends.back) ? 1 : 0;
        }
    }
    std::vector<Polyline>().swap(plines_);
    if (ends && ends->cellexponent() == kChainCellExponent && ends->Count() == finiteends) {
        tiers_[0].grid = std::move(*ends);
        tiers_[0].built = true;
    }
    // Level 0 is a lower bound for every polyline; the first pass (at level 0) sorts out
    // which ones really meet another, without a nearest-level search for those that do.
    for (std::uint32_t id = 0; id < lines_.size(); ++id) {
        if (IsCandidate(id)) PushEntry(id, 0);
    }
}

std::uint32_t Consolidator::AddPolyline(std::vector<Point>&& points, bool clean) {
    const auto id = static_cast<std::uint32_t>(lines_.size());
    lines_.emplace_back();
    Line& line = lines_.back();
    line.clean = clean || IsClean(points);
    line.count = static_cast<std::uint32_t>(points.size());
    if (!points.empty()) {
        line.ends = LineEnds{points.front(), points.back()};
        if (points.size() >= 2) {
            line.frontapart = ClearlyApart(points[0], points[1]);
            line.backapart = ClearlyApart(points[points.size() - 1], points[points.size() - 2]);
        }
        line.head = line.tail = NewPiece(std::move(points), kNone, line.count);
    }
    Enlist(id);
    return id;
}

std::uint32_t Consolidator::AddArc(const OutlinedArc& arc) {
    const auto id = static_cast<std::uint32_t>(lines_.size());
    lines_.emplace_back();
    Line& line = lines_.back();
    line.clean = true;  // no two neighbours are equal (ArcPoints)
    line.count = arc.outline.count;
    line.ends = LineEnds{arc.outline.front, arc.outline.back};
    line.frontapart = arc.outline.frontapart;
    line.backapart = arc.outline.backapart;
    arcs_.push_back(arc.arc);
    line.head = line.tail =
        NewPiece(std::vector<Point>(), static_cast<std::uint32_t>(arcs_.size() - 1), line.count);
    Enlist(id);
    return id;
}

std::uint32_t Consolidator::NewPiece(std::vector<Point>&& points, std::uint32_t arc,
                                     std::uint32_t count) {
    const auto piece = static_cast<std::uint32_t>(pieces_.size());
    pieces_.push_back(Piece{static_cast<std::uint32_t>(sources_.size()), 0, count, {kNone, kNone}});
    sources_.push_back(std::move(points));
    arcof_.push_back(arc);
    return piece;
}

std::vector<Point>& Consolidator::SourcePoints(std::uint32_t source) {
    if (arcof_[source] != kNone) {
        // Only arcs that surely step are handed in outlined (ArcFlattener): this never fails.
        ArcPoints(arcs_[arcof_[source]], stepper_, sources_[source]);
        arcof_[source] = kNone;
    }
    return sources_[source];
}

void Consolidator::Enlist(std::uint32_t id) {
    ++alivecount_;
    // The sentinel slot becomes this id's slot; a new sentinel follows.
    const bool candidate = IsCandidate(id);
    next_[id] = candidate ? id : id + 1;
    next_.push_back(id + 1);
    if (candidate) {
        ++candidatecount_;
        IndexEnds(id);
        if (IsWild(id)) wild_.insert(id);
    }
}

void Consolidator::Feed() {
    const std::uint32_t id =
        AddPolyline(std::move(combinelastlines_[fed_].ps), combinelastlines_[fed_].clean);
    ++fed_;
    if (IsCandidate(id)) PushEntry(id, 0);  // a lower bound, settled by the next pass
}

bool Consolidator::IsWild(std::uint32_t id) const {
    return HasNaN(lines_[id].ends.front) || HasNaN(lines_[id].ends.back);
}

std::uint32_t Consolidator::NextCandidate(std::uint32_t from) {
    std::uint32_t x = from;
    while (next_[x] != x) {
        next_[x] = next_[next_[x]];  // path halving
        x = next_[x];
    }
    return x < lines_.size() ? x : kNone;
}

Consolidator::Tier& Consolidator::TierFor(int level) {
    for (Tier& tier : tiers_) {
        if (level <= tier.toplevel) {
            if (!tier.built) BuildTier(tier);
            return tier;
        }
    }
    return tiers_.back();  // not reached: levels stop at 21
}

void Consolidator::BuildTier(Tier& tier) {
    // Grids are filled when first needed: most drawings never leave the finest one.
    tier.built = true;
    tier.grid.ReserveStaged(2 * candidatecount_);
    for (std::uint32_t id = 0; id < lines_.size(); ++id) {
        if (!IsCandidate(id)) continue;
        const LineEnds& ends = lines_[id].ends;
        if (IsFinitePoint(ends.front)) tier.grid.Stage(ends.front, id);
        if (IsFinitePoint(ends.back)) tier.grid.Stage(ends.back, id);
    }
    tier.grid.PlaceStaged();
}

void Consolidator::IndexEndsIn(Tier& tier, std::uint32_t id) {
    const LineEnds& ends = lines_[id].ends;
    if (IsFinitePoint(ends.front)) tier.grid.Insert(ends.front, id);
    if (IsFinitePoint(ends.back)) tier.grid.Insert(ends.back, id);
}

void Consolidator::IndexEnds(std::uint32_t id) {
    for (Tier& tier : tiers_) {
        if (tier.built) IndexEndsIn(tier, id);
    }
}

void Consolidator::UnindexEnds(std::uint32_t id) {
    const LineEnds& ends = lines_[id].ends;
    for (Tier& tier : tiers_) {
        if (!tier.built) continue;
        if (IsFinitePoint(ends.front)) tier.grid.Remove(ends.front, id);
        if (IsFinitePoint(ends.back)) tier.grid.Remove(ends.back, id);
    }
}

// With no piece left to feed, curslack never goes back down: grids for levels below the
// current one are of no more use (a pass uses the grid of its own level, and a polyline
// that meets nothing at this level has its nearest level above it), and keeping them up
// to date would only cost time.
void Consolidator::DropFinerTiers(int level) {
    if (Waiting() > 0) return;
    for (Tier& tier : tiers_) {
        if (tier.built && tier.toplevel < level) {
            tier.grid.Clear();
            tier.built = false;
        }
    }
}

int Consolidator::LevelOf(double distance) const {
    for (int m = 0; m < kLevels; ++m) {
        if (distance < slack_[m]) return m;
    }
    return kNoLevel;  // also for a NaN distance
}

// The lowest level at which the ends a and b meet.
int Consolidator::EndLevel(const Point& a, const Point& b) const {
    if (!WithinSlack(a, b, slack_[kLevels - 1])) return kNoLevel;
    return LevelOf(Distance(a, b));
}

// The lowest level at which some other polyline meets this one through a finite end of
// this one (pairs with a wild polyline are handled through the wild set).
int Consolidator::NearestLevel(std::uint32_t id, int above) {
    const Point& front = lines_[id].ends.front;
    const Point& back = lines_[id].ends.back;
    const bool frontfinite = IsFinitePoint(front);
    const bool backfinite = IsFinitePoint(back);
    if (!frontfinite && !backfinite) return kNoLevel;
    // The search of one grid: every pair meeting at or below the grid's top level lies
    // within its reach. Gives up (false) after `limit` ends looked at.
    auto search = [&](Tier& tier, std::size_t limit, int& best) {
        if (!tier.built) BuildTier(tier);
        best = kNoLevel;
        std::size_t seen = 0;
        auto consider = [&](std::uint32_t q) {
            ++seen;
            if (q == id || best == 0 || seen > limit) return;
            for (const Point* end : {&lines_[q].ends.front, &lines_[q].ends.back}) {
                if (frontfinite) best = std::min(best, EndLevel(front, *end));
                if (backfinite) best = std::min(best, EndLevel(back, *end));
            }
        };
        const double reach = 2 * slack_[tier.toplevel];
        if (frontfinite) tier.grid.Near(front, reach, consider);
        if (backfinite) tier.grid.Near(back, reach, consider);
        return seen <= limit;
    };
    int best = kNoLevel;
    // Where ends are sparse, the coarsest grid answers at once (most polylines that reach
    // this point meet nothing nearby); where they crowd, the finer grids go first.
    if (search(tiers_.back(), 32, best)) return best;
    for (Tier& tier : tiers_) {
        if (tier.toplevel <= above) continue;  // cannot hold the answer
        search(tier, static_cast<std::size_t>(-1), best);
        if (best <= tier.toplevel) return best;
    }
    return kNoLevel;
}

void Consolidator::PushEntry(std::uint32_t id, int level) {
    ++lines_[id].version;
    if (level >= kNoLevel) return;
    queue_[level].push_back(Entry{id, lines_[id].version});
}

int Consolidator::LevelBound() {
    if (!wild_.empty() && candidatecount_ >= 2) return 0;
    for (int level = 0; level < kLevels; ++level) {
        BigArray<Entry>& entries = queue_[level];
        while (!entries.empty()) {
            const Entry& last = entries.back();
            if (lines_[last.id].alive && lines_[last.id].version == last.version) return level;
            entries.pop_back();
        }
    }
    return kNoLevel;
}

// The first live polyline after position `after` that meets plines[j] at this level.
std::uint32_t Consolidator::FirstMeeting(std::uint32_t j, std::uint32_t after, int level) {
    // A wild plines[j] meets every non-empty polyline.
    if (IsWild(j)) return NextCandidate(after + 1);
    std::uint32_t best = kNone;
    // A wild polyline meets every non-empty plines[j].
    const auto wild = wild_.upper_bound(after);
    if (wild != wild_.end()) best = *wild;

    // Otherwise a polyline meets plines[j] when one of its (finite) ends lies within slack
    // of plines[j]'s front or back; each such end has an entry near that front or back.
    const double slack = slack_[level];
    const Point& front = lines_[j].ends.front;
    const Point& back = lines_[j].ends.back;
    Tier& tier = TierFor(level);
    auto consider = [&](std::uint32_t q) {
        if (q > after && q < best &&
            FirstMeetingEnds(front, back, lines_[q].ends.front, lines_[q].ends.back, slack) >= 0) {
            best = q;
        }
    };
    if (IsFinitePoint(front)) tier.grid.Near(front, 2 * slack, consider);
    if (IsFinitePoint(back)) tier.grid.Near(back, 2 * slack, consider);
    return best;
}

void Consolidator::ReverseLine(std::uint32_t id) {
    Line& line = lines_[id];
    std::swap(line.head, line.tail);
    std::swap(line.headside, line.tailside);
    std::swap(line.ends.front, line.ends.back);
    std::swap(line.frontapart, line.backapart);
}

template <class F>
void Consolidator::ForEachPiece(std::uint32_t id, F&& f) const {
    std::uint32_t at = lines_[id].head;
    std::uint8_t in = lines_[id].headside;  // the side the walk enters the piece from
    while (at != kNone) {
        const Piece& piece = pieces_[at];
        if (!f(piece, in)) return;
        const std::uint32_t next = piece.link[1 - in];
        if (next != kNone) in = pieces_[next].link[0] == at ? 0 : 1;
        at = next;
    }
}

template <class F>
void Consolidator::ForEachPoint(std::uint32_t id, F&& f) {
    ForEachPiece(id, [&](const Piece& piece, std::uint8_t in) {
        const std::vector<Point>& points = SourcePoints(piece.source);
        if (in == 0) {
            for (std::uint32_t k = piece.begin; k < piece.end; ++k) {
                if (!f(points[k])) return false;
            }
        } else {
            for (std::uint32_t k = piece.end; k-- > piece.begin;) {
                if (!f(points[k])) return false;
            }
        }
        return true;
    });
}

// Removes the first n points, n less than the count (the ends stay as they were).
void Consolidator::DropFront(std::uint32_t id, std::size_t n) {
    Line& line = lines_[id];
    line.count -= static_cast<std::uint32_t>(n);
    while (n > 0) {
        Piece& piece = pieces_[line.head];
        const std::size_t length = piece.end - piece.begin;
        if (n >= length) {
            // The whole piece goes; the next one becomes the head.
            const std::uint32_t next = piece.link[1 - line.headside];
            const std::uint8_t side = pieces_[next].link[0] == line.head ? 0 : 1;
            pieces_[next].link[side] = kNone;
            line.head = next;
            line.headside = side;
            n -= length;
        } else {
            if (line.headside == 0) {
                piece.begin += static_cast<std::uint32_t>(n);
            } else {
                piece.end -= static_cast<std::uint32_t>(n);
            }
            n = 0;
        }
    }
}

// Links a piece (with its side `side` facing the polyline) after the polyline's tail.
void Consolidator::LinkAfter(std::uint32_t id, std::uint32_t piece, std::uint8_t side) {
    Line& line = lines_[id];
    pieces_[line.tail].link[line.tailside] = piece;
    pieces_[piece].link[side] = line.tail;
}

// JoinPolylines(plines[j], plines[k], slack), then the erasure of plines[k].
void Consolidator::Join(std::uint32_t j, std::uint32_t k, double slack) {
    Line& p = lines_[j];
    Line& q = lines_[k];
    const int ends = FirstMeetingEnds(p.ends.front, p.ends.back, q.ends.front, q.ends.back, slack);
    const LineEnds before = p.ends;
    UnindexEnds(k);
    if (!wild_.empty()) {
        wild_.erase(j);
        wild_.erase(k);
    }

    // front-front: reverse p; front-back: reverse both; back-front: as they are;
    // back-back: reverse q. Then every point of q is pushed onto p.
    if (ends <= 1) ReverseLine(j);
    if (ends == 1 || ends == 3) ReverseLine(k);
    const Point last = p.ends.back;
    // A polyline of one point gets a new neighbour for its front too.
    const bool single = p.count == 1;
    if (q.clean) {
        // Pushing skips q's leading points while they equal p's last point; once one is
        // appended, each next point of q differs from its predecessor, so all follow. Where
        // q's first point is an end apart from its neighbour (or q's only point), the ends
        // alone tell how many are skipped.
        std::size_t skipped = 0;
        if (!PointsEqual(last, q.ends.front)) {
            // Nothing of q is skipped.
        } else if (q.count == 1 || q.frontapart) {
            skipped = 1;
        } else {
            ForEachPoint(k, [&](const Point& point) {
                if (!PointsEqual(last, point)) return false;
                ++skipped;
                return true;
            });
        }
        if (skipped < q.count) {
            const std::size_t kept = q.count - skipped;
            if (single) p.frontapart = skipped == 0 && ClearlyApart(p.ends.front, q.ends.front);
            // The new last point's neighbour is q's, unless only that point of q is kept.
            p.backapart = kept >= 2 ? q.backapart : ClearlyApart(q.ends.back, last);
            DropFront(k, skipped);
            LinkAfter(j, q.head, q.headside);
            p.tail = q.tail;
            p.tailside = q.tailside;
            p.ends.back = q.ends.back;
            p.count += static_cast<std::uint32_t>(kept);
        }
    } else {
        // The point by point push, into a piece of its own.
        std::vector<Point> pushed;
        Point previous = last;
        ForEachPoint(k, [&](const Point& point) {
            if (!PointsEqual(previous, point)) {
                pushed.push_back(point);
                previous = point;
            }
            return true;
        });
        if (!pushed.empty()) {
            if (single) p.frontapart = ClearlyApart(p.ends.front, pushed.front());
            p.backapart =
                ClearlyApart(pushed.back(), pushed.size() >= 2 ? pushed[pushed.size() - 2] : last);
            p.ends.back = pushed.back();
            const auto count = static_cast<std::uint32_t>(pushed.size());
            p.count += count;
            const std::uint32_t piece = NewPiece(std::move(pushed), kNone, count);
            LinkAfter(j, piece, 0);
            p.tail = piece;
            p.tailside = 1;
        }
    }
    // p.clean stays: the appended part and the joint are free of equal neighbours.
    q.count = 0;
    q.head = q.tail = kNone;
    q.alive = false;
    next_[k] = k + 1;
    --alivecount_;
    --candidatecount_;
    // One of p's ends is still an end; only the other one moves in the grids.
    for (Tier& tier : tiers_) {
        if (tier.built) tier.grid.MoveEnds(before, p.ends, j);
    }
    if (IsWild(j)) wild_.insert(j);
}

// The points of polyline id in order, copied once (or the original list itself when the
// polyline is still one whole original list).
std::vector<Point> Consolidator::Points(std::uint32_t id) {
    const Line& line = lines_[id];
    if (line.count == 0) return {};
    if (line.head == line.tail && line.headside == 0) {
        const Piece& piece = pieces_[line.head];
        std::vector<Point>& source = SourcePoints(piece.source);
        if (piece.begin == 0 && piece.end == source.size()) return std::move(source);
    }
    // Without arcs to step along, each piece is copied as the pieces are walked, with no list
    // of stretches first (a drawing of 100,000 lines joins 100,000 pieces).
    if (arcs_.empty()) {
        std::vector<Point> out;
        out.reserve(line.count);
        ForEachPiece(id, [&](const Piece& piece, std::uint8_t in) {
            AppendStretch(Stretch{piece.source, piece.begin, piece.end, in, out.size()}, out);
            return true;
        });
        return out;
    }
    // The pieces in order, each with the place of its first point in the result.
    stretches_.clear();
    std::size_t at = 0;
    std::size_t arcpoints = 0;
    ForEachPiece(id, [&](const Piece& piece, std::uint8_t in) {
        stretches_.push_back(Stretch{piece.source, piece.begin, piece.end, in, at});
        const std::size_t length = piece.end - piece.begin;
        at += length;
        if (arcof_[piece.source] != kNone) arcpoints += length;
        return true;
    });
    // The copy is filled once, in ordinary pages: a huge page must first be found whole and
    // cleared in one go, which on a busy or virtual machine now and then stalls for seconds
    // (measured: 86 MB in 40-60 ms most times, in 2-6 s one time in four, against 100-190 ms
    // every time in ordinary pages).
    std::vector<Point> out;
    if (arcpoints < kArcPointsAside) {
        out.reserve(line.count);
        for (const Stretch& stretch : stretches_) AppendStretch(stretch, out);
        return out;
    }
    // Stepping along the arcs takes longer than the rest: the second half of the result is
    // written on a second thread, with working room of its own, allotted beforehand as the
    // thread must not fail. Both read what nobody changes meanwhile and write their own part.
    out.resize(line.count);
    std::size_t half = 0;
    while (half < stretches_.size() && stretches_[half].at < line.count / 2) ++half;
    ArcStepper asidestepper;
    asidestepper.Reserve(kMostArcPoints);
    stepper_.Reserve(kMostArcPoints);
    RunBeside([&] { WriteStretches(half, stretches_.size(), out.data(), asidestepper); },
              [&] { WriteStretches(0, half, out.data(), stepper_); });
    for (const Stretch& stretch : stretches_) ReleaseStretch(stretch);
    return out;
}

void Consolidator::AppendStretch(const Stretch& stretch, std::vector<Point>& out) {
    const std::vector<Point>& points = StretchPoints(stretch, stepper_);
    const auto first = points.begin() + stretch.begin;
    const auto last = points.begin() + stretch.end;
    if (stretch.in == 0) {
        out.insert(out.end(), first, last);
    } else {
        out.insert(out.end(), std::make_reverse_iterator(last), std::make_reverse_iterator(first));
    }
    ReleaseStretch(stretch);
}

const std::vector<Point>& Consolidator::StretchPoints(const Stretch& stretch,
                                                      ArcStepper& stepper) const {
    // An arc's points are stepped along into working room and read from there (only arcs
    // that surely step are handed in outlined).
    const std::uint32_t arc = arcof_[stretch.source];
    if (arc == kNone) return sources_[stretch.source];
    stepper.Step(arcs_[arc]);
    return stepper.points();
}

void Consolidator::WriteStretches(std::size_t first, std::size_t last, Point* out,
                                  ArcStepper& stepper) const {
    for (std::size_t r = first; r < last; ++r) {
        // The arcs lie anywhere in their table: asked for ahead of time.
        if (r + 16 < last) __builtin_prefetch(&arcof_[stretches_[r + 16].source]);
        if (r + 8 < last) {
            const std::uint32_t arc = arcof_[stretches_[r + 8].source];
            if (arc != kNone) __builtin_prefetch(&arcs_[arc]);
        }
        const Stretch& stretch = stretches_[r];
        const std::vector<Point>& points = StretchPoints(stretch, stepper);
        Point* to = out + stretch.at;
        if (stretch.in == 0) {
            std::copy(points.begin() + stretch.begin, points.begin() + stretch.end, to);
        } else {
            std::reverse_copy(points.begin() + stretch.begin, points.begin() + stretch.end, to);
        }
    }
}

// Each original list belongs to one piece only: it is freed as soon as it is copied.
void Consolidator::ReleaseStretch(const Stretch& stretch) {
    if (arcof_[stretch.source] == kNone) ReleaseSource(sources_[stretch.source]);
}

// Frees an original point list that was copied. The lists are small and freed one by one
// while the joined copies, large lists of their own, grow: a drawing whose pieces join into
// long paths would otherwise hold its points twice over.
void Consolidator::ReleaseSource(std::vector<Point>& points) {
    const std::size_t bytes = points.capacity() * sizeof(Point);
    std::vector<Point>().swap(points);
    freed_.Freed(bytes);
}

// While working through a list of polylines: asks memory ahead of time for the polyline
// eight places on and for the grid slots of the one four places on. Only hints.
void Consolidator::Prefetch(const std::vector<std::uint32_t>& ids, std::size_t at,
                            const Tier& tier) const {
    if (at + 8 < ids.size()) __builtin_prefetch(&lines_[ids[at + 8]]);
    if (at + 4 < ids.size()) {
        const LineEnds& ends = lines_[ids[at + 4]].ends;
        tier.grid.Prefetch(ends.front);
        tier.grid.Prefetch(ends.back);
    }
}

// Puts active_ (distinct ids) in increasing order. Where they are many for the number of ids
// (on a drawing whose pieces nearly all join, tens of thousands in a pass), they are marked
// in a bit per id and read back in order, in time linear in both; otherwise sorted.
void Consolidator::SortActive() {
    const std::size_t words = (lines_.size() + 63) / 64;
    if (active_.size() < 64 || active_.size() < words / 4) {
        std::sort(active_.begin(), active_.end());
        return;
    }
    activebits_.resize(words);
    for (std::uint32_t j : active_) activebits_[j / 64] |= std::uint64_t{1} << (j % 64);
    std::size_t at = 0;
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = activebits_[w]; bits != 0; bits &= bits - 1) {
            active_[at++] = static_cast<std::uint32_t>(64 * w + __builtin_ctzll(bits));
        }
        activebits_[w] = 0;
    }
}

bool Consolidator::RunPass(int level) {
    const double slack = slack_[level];
    Tier& tier = TierFor(level);

    // Every polyline whose entry is at or below this level; the earlier polyline of each
    // meeting pair is active. An entry without a partner at this level was too low (its
    // neighbours went): it goes back with the polyline's current nearest level. One with a
    // partner goes back as it was, still a lower bound for the pairs it stands for.
    taken_.clear();
    takenlevel_.clear();
    active_.clear();
    for (int m = 0; m <= level && m < kLevels; ++m) {
        for (const Entry& entry : queue_[m]) {
            if (!lines_[entry.id].alive || lines_[entry.id].version != entry.version) continue;
            taken_.push_back(entry.id);
            takenlevel_.push_back(m);
        }
        queue_[m].clear();
    }
    for (std::size_t t = 0; t < taken_.size(); ++t) {
        Prefetch(taken_, t, tier);
        const std::uint32_t id = taken_[t];
        bool partnered = false;
        const Point& front = lines_[id].ends.front;
        const Point& back = lines_[id].ends.back;
        auto consider = [&](std::uint32_t q) {
            if (q != id && FirstMeetingEnds(front, back, lines_[q].ends.front, lines_[q].ends.back,
                                            slack) >= 0) {
                partnered = true;
                const std::uint32_t j = std::min(id, q);
                if (!lines_[j].listed) {
                    lines_[j].listed = 1;
                    active_.push_back(j);
                }
            }
        };
        if (IsFinitePoint(front)) tier.grid.Near(front, 2 * slack, consider);
        if (IsFinitePoint(back)) tier.grid.Near(back, 2 * slack, consider);
        if (!partnered) takenlevel_[t] = NearestLevel(id, level);
    }
    SortActive();
    for (std::uint32_t j : active_) lines_[j].listed = 0;

    // The pass itself, visiting the active j in list order. While a wild polyline lies
    // ahead, every polyline before it meets it, so every one is visited.
    grown_.clear();
    std::size_t next = 0;
    std::uint32_t from = 0;  // the next j is at this position or later
    for (;;) {
        while (next < active_.size() && (active_[next] < from || !IsCandidate(active_[next])))
            ++next;
        if (next < active_.size()) Prefetch(active_, next, tier);
        std::uint32_t j = next < active_.size() ? active_[next] : kNone;
        if (wild_.lower_bound(from) != wild_.end()) j = std::min(j, NextCandidate(from));
        if (j == kNone) break;
        from = j + 1;

        bool grew = false;
        std::uint32_t after = j;
        for (std::uint32_t k; (k = FirstMeeting(j, after, level)) != kNone; after = k) {
            Join(j, k, slack);
            grew = true;
        }
        if (grew) {
            grown_.push_back(j);
            lines_[j].grew = 1;
        }
    }

    // New entries; the polylines taken but not grown as decided above (their neighbours can
    // only have gone since, and a grown neighbour has an entry of its own for the pair).
    // A grown polyline goes in at level 0 (always a lower bound): the next pass, at this
    // same level, finds out whether it meets anything, and only if not is its nearest
    // level searched.
    for (std::uint32_t j : grown_) PushEntry(j, 0);
    for (std::size_t t = 0; t < taken_.size(); ++t) {
        const std::uint32_t id = taken_[t];
        if (lines_[id].alive && !lines_[id].grew) PushEntry(id, takenlevel_[t]);
    }
    for (std::uint32_t j : grown_) lines_[j].grew = 0;
    return !grown_.empty();
}

Consolidator::Outcome Consolidator::Run() {
    Outcome outcome;
    int level = 0;  // curslack = slack_[level]
    int pass = 1;
    int failed = 0;
    for (;;) {
        if (pass == kPassLimit) {
            outcome = Outcome{true, pass, slack_[level]};
            break;
        }
        if (alivecount_ <= 1 && Waiting() <= 1) break;

        const int bound = LevelBound();
        if (level < bound) {
            // The passes at levels level .. bound-1 join nothing: count them off at once, up
            // to (not including) a pass that feeds a piece, doubles past the 0.25 limit or
            // would be pass 10000.
            int n = bound - level;
            n = std::min(n, kPassLimit - pass);
            n = std::min(n, kLevels - 1 - level);
            if (Waiting() > 0) n = std::min(n, kFailedPassLimit - failed);
            if (n > 0) {
                pass += n;
                level += n;
                failed += n;
                DropFinerTiers(level);
                continue;
            }
        }

        const bool joined = level >= bound && RunPass(level);
        if (joined) {
            failed = 0;
        } else {
            ++level;
            ++failed;
            if (failed > kFailedPassLimit && Waiting() > 0) {
                Feed();
                level = 0;
                failed = 0;
            }
            DropFinerTiers(level);
        }
        if (slack_[level] > kSlackLimit) {
            outcome = Outcome{true, pass, slack_[level]};
            break;
        }
        ++pass;
    }

    // The indexes are done with; give their memory back before the points are copied.
    for (Tier& tier : tiers_) tier.grid.Clear();
    for (BigArray<Entry>& entries : queue_) BigArray<Entry>().swap(entries);
    std::vector<std::uint32_t>().swap(next_);
    plines_.reserve(alivecount_);
    for (std::uint32_t id = 0; id < lines_.size(); ++id) {
        if (lines_[id].alive) plines_.push_back(Polyline{Points(id)});
    }
    combinelastlines_.erase(combinelastlines_.begin(),
                            combinelastlines_.begin() + static_cast<std::ptrdiff_t>(fed_));
    return outcome;
}
