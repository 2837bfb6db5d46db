#include "dxf/arc_points.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/processors.h"
#include "dxf/endpoint_index.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFiveDegrees = 0.08726646259971647;  // kPi / 36
constexpr double kFinestStep = 0.005235987755982988;  // 0.3 degree
constexpr double kMinimumSpacing = 0.01;              // drawing units between kept points
constexpr double kFarInside = 1e300;  // sums and products of two such values stay finite
// Angles (radians) up to here step on: the smallest step (0.3 degree) is far above half the
// spacing of doubles there (about 6e-5), so adding it always moves the angle.
constexpr double kSteppableAngle = 1e12;

// Arcs gathered on the reader's thread before a second thread is worth starting (a drawing of
// a few arcs never starts one), and how many go over at a time after that.
constexpr std::size_t kFirstHandOver = 4096;
constexpr std::size_t kHandOver = 512;

// The point of the arc at angle a: the outline works points out as the stepping does.
inline Point ArcPointAt(const ArcShape& arc, double a) {
    return Point{arc.cx + arc.radius * std::cos(a), arc.cy + arc.radius * std::sin(a), 0.0};
}

// True when a and b are the same bit pattern.
bool SameDouble(double a, double b) {
    std::uint64_t u, v;
    std::memcpy(&u, &a, sizeof u);
    std::memcpy(&v, &b, sizeof v);
    return u == v;
}

// The angle between stepped points for a sweep: five degrees, unless that makes more than 72
// steps (then 72) or fewer than 20 (then 20, but no finer than 0.3 degree).
double StepFor(double sweep) {
    double step = kFiveDegrees;
    const double steps = sweep / step;
    if (steps > 72) {
        step = sweep / 72;
    } else if (steps < 20) {
        step = sweep / 20;
        if (step < kFinestStep) step = kFinestStep;
    }
    return step;
}

// The angles stepping takes along the arc from s to e: from s on by step while below end (e,
// or e + 2 pi where the arc passes the angle 0). The outline and the stepping both take them
// from here, so that they agree to the bit.
struct StepAngles {
    double end;
    double step;
};
StepAngles StepAnglesOf(double s, double e) {
    const double end = s > e ? e + kTwoPi : e;
    return {end, StepFor(end - s)};
}

// Where the outline is told without stepping: coordinates and angles small enough that the
// points worked out lie within 1e-8 of the true ones and the angles move by whole steps to
// within 1e-11, and steps long enough that neighbouring points are far over 0.01 apart.
constexpr double kOutlineCoordinates = 1e6;
constexpr double kOutlineAngle = 1e4;
constexpr double kOutlineStep = 1.0;
constexpr double kOutlineChord = 0.0102;

}  // namespace

bool ArcPoints(const ArcShape& shape, ArcStepper& stepper, std::vector<Point>& out) {
    if (!stepper.Step(shape)) return false;
    out.assign(stepper.points().begin(), stepper.points().end());
    return true;
}

void ArcStepper::Reserve(std::size_t n) {
    points_.reserve(n);
    for (Table& table : tables_) {
        table.cos.reserve(n);
        table.sin.reserve(n);
    }
}

const ArcStepper::Table& ArcStepper::TableFor(double s, double e) {
    for (const Table& table : tables_) {
        if (table.known && SameDouble(table.s, s) && SameDouble(table.e, e)) return table;
    }
    Table& table = tables_[oldest_];
    oldest_ = (oldest_ + 1) % kTables;
    table.known = true;
    table.s = s;
    table.e = e;
    table.cos.clear();
    table.sin.clear();
    table.cos.push_back(std::cos(s));
    table.sin.push_back(std::sin(s));
    const StepAngles angles = StepAnglesOf(s, e);
    const double step = angles.step;
    table.steps = true;
    for (double a = s + step; a < angles.end; a = a + step) {
        // From about 1e15 degrees on, adding the step no longer moves the angle.
        if (a + step == a) {
            table.steps = false;
            break;
        }
        table.cos.push_back(std::cos(a));
        table.sin.push_back(std::sin(a));
    }
    table.cos.push_back(std::cos(e));
    table.sin.push_back(std::sin(e));
    return table;
}

bool ArcStepper::Step(const ArcShape& shape) {
    const double cx = shape.cx, cy = shape.cy, radius = shape.radius, s = shape.s;
    const Table& table = TableFor(s, shape.e);
    if (!table.steps) return false;
    const std::vector<double>& cosines = table.cos;
    const std::vector<double>& sines = table.sin;
    const double e = shape.e;
    // The points at the angles of the table, as ArcPointAt works them out.
    const auto at = [&](std::size_t k) {
        return Point{cx + radius * cosines[k], cy + radius * sines[k], 0.0};
    };
    const std::size_t lastk = cosines.size() - 1;
    const Point first = at(0);
    const Point last = at(lastk);

    // At most one point per angle of the table: the list gets that room first and is cut to
    // the points kept at the end, so that keeping a point is a plain store.
    points_.resize(cosines.size());
    Point* const out = points_.data();
    std::size_t n = 0;
    out[n++] = first;
    // Where centre and radius are far inside the range of doubles, every point is finite
    // and a point far enough from the last kept one is never equal to it: the spacing test
    // is WithinSlack without its NaN tests, and a point that passes it is appended as it is.
    const bool finite = std::fabs(cx) <= kFarInside && std::fabs(cy) <= kFarInside &&
                        std::fabs(radius) <= kFarInside && std::isfinite(s) && std::isfinite(e) &&
                        IsFinitePoint(first);
    if (finite) {
        Point kept = first;
        for (std::size_t k = 1; k < lastk; ++k) {
            const Point p = at(k);
            // Distance >= 0.01, as WithinSlack tells it for finite points (on copies, so
            // that the last point kept stays in registers).
            bool far = std::fabs(kept.x - p.x) >= 2 * kMinimumSpacing ||
                       std::fabs(kept.y - p.y) >= 2 * kMinimumSpacing ||
                       std::fabs(kept.z - p.z) >= 2 * kMinimumSpacing;
            if (!far) {
                const Point a = kept, b = p;
                far = !(Distance(a, b) < kMinimumSpacing);
            }
            if (far) {
                out[n++] = p;
                kept = p;
            }
        }
    } else {
        for (std::size_t k = 1; k < lastk; ++k) {
            const Point p = at(k);
            // Distance >= 0.01, then Polyline::Push.
            if (!WithinSlack(out[n - 1], p, kMinimumSpacing) && !PointsEqual(out[n - 1], p)) {
                out[n++] = p;
            }
        }
    }
    // Polyline::Push.
    if (!PointsEqual(out[n - 1], last)) out[n++] = last;
    // Each point went in through Push or at least 0.01 from the last one kept: no two
    // neighbours are equal.
    points_.resize(n);
    return true;
}

bool OutlineArc(const ArcShape& shape, ArcOutline& outline) {
    const double s = shape.s;
    const double e = shape.e;
    // (A NaN fails every one of these.)
    if (!(std::fabs(shape.cx) <= kOutlineCoordinates &&
          std::fabs(shape.cy) <= kOutlineCoordinates &&
          std::fabs(shape.radius) <= kOutlineCoordinates && std::fabs(s) <= kOutlineAngle &&
          std::fabs(e) <= kOutlineAngle)) {
        return false;
    }
    const Point first = ArcPointAt(shape, s);
    const Point last = ArcPointAt(shape, e);
    const StepAngles angles = StepAnglesOf(s, e);
    const double step = angles.step;
    // Angles below 2^14 are doubles 4e-12 apart at most: each stepped angle lies within 2e-12
    // of the one before plus step, and the chord of two neighbours, 2 r sin(angle / 2), is at
    // least the one below (sin rises up to a step of one radian). Every point worked out lies
    // within 1e-8 of the true one, so neighbours are more than 0.0101 apart and their
    // Distance is no less than 0.01: ArcStepper::Step keeps every one.
    if (!(step <= kOutlineStep &&
          2 * std::fabs(shape.radius) * std::sin((step - 1e-11) / 2) >= kOutlineChord)) {
        return false;
    }
    // The stepped angles, as ArcStepper::Step takes them: the first, the last and the one before
    // it.
    std::uint32_t steps = 0;
    double firstangle = s, lastangle = s, beforelast = s;
    for (double a = s + step; a < angles.end; a = a + step) {
        if (steps == 0) firstangle = a;
        beforelast = lastangle;
        lastangle = a;
        ++steps;
    }
    const Point laststep = steps > 0 ? ArcPointAt(shape, lastangle) : first;
    // The arc's last point goes in unless it equals the last point stepped (Push).
    const bool lastkept = !PointsEqual(laststep, last);
    outline.count = 1 + steps + (lastkept ? 1 : 0);
    outline.front = first;
    outline.back = lastkept ? last : laststep;
    outline.frontapart = false;
    outline.backapart = false;
    if (outline.count >= 2) {
        const Point second = steps > 0 ? ArcPointAt(shape, firstangle) : last;
        Point nexttoback = laststep;
        if (!lastkept) nexttoback = steps >= 2 ? ArcPointAt(shape, beforelast) : first;
        outline.frontapart = ClearlyApart(outline.front, second);
        outline.backapart = ClearlyApart(outline.back, nexttoback);
    }
    return true;
}

bool ArcSurelySteps(const ArcShape& arc) {
    return std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.radius) &&
           std::fabs(arc.s) <= kSteppableAngle && std::fabs(arc.e) <= kSteppableAngle;
}

ArcFlattener::~ArcFlattener() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void ArcFlattener::Add(const ArcShape& arc, std::uint32_t slot) {
    if (!open_) open_ = std::make_unique<Batch>();
    open_->jobs.push_back(Job{arc, slot});
    pending_ = true;
    // A web build without threads does every arc on the reader's thread.
#if PVCONV_THREADS
    if (open_->jobs.size() >= (worker_.joinable() ? kHandOver : kFirstHandOver) &&
        HasSecondProcessor()) {
        HandOver();
    }
#endif
}

void ArcFlattener::Run(Batch& batch, ArcStepper& stepper) {
    const std::size_t n = batch.jobs.size();
    batch.points.resize(n);
    batch.outlines.resize(n);
    batch.outlined.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (OutlineArc(batch.jobs[i].arc, batch.outlines[i])) {
            batch.outlined[i] = 1;
        } else {
            // Only arcs that surely step are added: this never fails.
            ArcPoints(batch.jobs[i].arc, stepper, batch.points[i]);
        }
    }
}

void ArcFlattener::Place(Batch& batch, std::vector<Polyline>& plines,
                         std::vector<OutlinedArc>* outlined) {
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        const Job& job = batch.jobs[i];
        if (!batch.outlined[i]) {
            plines[job.slot].ps = std::move(batch.points[i]);
        } else if (outlined) {
            outlined->push_back(OutlinedArc{job.slot, job.arc, batch.outlines[i]});
        } else {
            ArcPoints(job.arc, stepper_, plines[job.slot].ps);
        }
    }
}

void ArcFlattener::HandOver() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        todo_.push_back(std::move(open_));
    }
    if (worker_.joinable()) {
        wake_.notify_one();
        return;
    }
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: Deliver does the batches itself.
    }
}

void ArcFlattener::Work() {
    ArcStepper stepper;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        std::unique_ptr<Batch> batch = std::move(todo_.front());
        todo_.pop_front();
        ++busy_;
        lock.unlock();
        bool done = true;
        try {
            Run(*batch, stepper);
        } catch (...) {
            // Memory ran out here: the batch goes back, and the worker stops taking any, so
            // that Deliver does them on the reader's thread, where running out of memory is
            // handled as everywhere else (an exception leaving a thread would end the program).
            done = false;
        }
        lock.lock();
        --busy_;
        if (!done) {
            todo_.push_front(std::move(batch));
            done_.notify_one();
            return;
        }
        finished_.push_back(std::move(batch));
        done_.notify_one();
    }
}

void ArcFlattener::Deliver(std::vector<Polyline>& plines, std::vector<OutlinedArc>* outlined) {
    if (!pending_) return;
    pending_ = false;
    // Every batch comes back here: the open one, the ones the worker has not begun (done here,
    // the last first, as the worker takes the first) and the ones it did.
    std::vector<std::unique_ptr<Batch>> batches;
    if (open_) {
        Run(*open_, stepper_);
        batches.push_back(std::move(open_));
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!todo_.empty()) {
                std::unique_ptr<Batch> batch = std::move(todo_.back());
                todo_.pop_back();
                lock.unlock();
                Run(*batch, stepper_);
                batches.push_back(std::move(batch));
                lock.lock();
            } else if (busy_ > 0) {
                done_.wait(lock);
            } else {
                break;
            }
        }
        for (std::unique_ptr<Batch>& batch : finished_) batches.push_back(std::move(batch));
        finished_.clear();
    }
    // Each batch holds arcs in the order they were read, and batches do not overlap: in the
    // order of their first arcs, the outlined arcs come in the order of their places.
    std::sort(batches.begin(), batches.end(),
              [](const std::unique_ptr<Batch>& a, const std::unique_ptr<Batch>& b) {
                  return a->jobs.front().slot < b->jobs.front().slot;
              });
    if (outlined) {
        std::size_t count = outlined->size();
        for (const std::unique_ptr<Batch>& batch : batches) count += batch->jobs.size();
        outlined->reserve(count);
    }
    for (std::unique_ptr<Batch>& batch : batches) Place(*batch, plines, outlined);
}
