#include "dxf/arc_points.h"

#include <cmath>
#include <system_error>
#include <utility>

#include "base/processors.h"
#include "dxf/endpoint_index.h"

// A web build without threads does every arc on the reader's thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PVCONV_ARC_THREAD 0
#else
#define PVCONV_ARC_THREAD 1
#endif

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

}  // namespace

bool ArcPoints(const ArcShape& shape, std::vector<Point>& scratch, std::vector<Point>& out) {
    const double cx = shape.cx, cy = shape.cy, radius = shape.radius, s = shape.s;
    double e = shape.e;
    const Point first{cx + radius * std::cos(s), cy + radius * std::sin(s), 0.0};
    const Point last{cx + radius * std::cos(e), cy + radius * std::sin(e), 0.0};

    Polyline arc{std::move(scratch), true};
    arc.ps.clear();
    arc.Push(first);
    if (s > e) e += kTwoPi;
    const double sweep = e - s;
    double step = kFiveDegrees;
    const double steps = sweep / step;
    if (steps > 72) {
        step = sweep / 72;
    } else if (steps < 20) {
        step = sweep / 20;
        if (step < kFinestStep) step = kFinestStep;
    }
    // Where centre and radius are far inside the range of doubles, every point is finite
    // and a point far enough from the last kept one is never equal to it: the spacing test
    // is WithinSlack without its NaN tests, and a point that passes it is appended as it is.
    const bool finite = std::fabs(cx) <= kFarInside && std::fabs(cy) <= kFarInside &&
                        std::fabs(radius) <= kFarInside && std::isfinite(s) && std::isfinite(e) &&
                        IsFinitePoint(arc.ps.back());
    Point kept = arc.ps.back();
    for (double a = s + step; a < e; a = a + step) {
        // From about 1e15 degrees on, adding the step no longer moves the angle.
        if (a + step == a) {
            scratch = std::move(arc.ps);
            return false;
        }
        const Point p{cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0};
        if (finite) {
            // Distance >= 0.01, as WithinSlack tells it for finite points.
            if (std::fabs(kept.x - p.x) >= 2 * kMinimumSpacing ||
                std::fabs(kept.y - p.y) >= 2 * kMinimumSpacing ||
                std::fabs(kept.z - p.z) >= 2 * kMinimumSpacing ||
                !(Distance(kept, p) < kMinimumSpacing)) {
                arc.ps.push_back(p);
                kept = p;
            }
        } else if (!WithinSlack(arc.ps.back(), p, kMinimumSpacing)) {
            arc.Push(p);  // Distance >= 0.01
        }
    }
    arc.Push(last);
    // Each point went in through Push or at least 0.01 from the last one kept: no two
    // neighbours are equal.
    out.assign(arc.ps.begin(), arc.ps.end());
    scratch = std::move(arc.ps);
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
#if PVCONV_ARC_THREAD
    if (open_->jobs.size() >= (worker_.joinable() ? kHandOver : kFirstHandOver) &&
        HasSecondProcessor()) {
        HandOver();
    }
#endif
}

void ArcFlattener::Run(Batch& batch, std::vector<Point>& scratch) {
    batch.points.resize(batch.jobs.size());
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        // Only arcs that surely step are added: this never fails.
        ArcPoints(batch.jobs[i].arc, scratch, batch.points[i]);
    }
}

void ArcFlattener::Place(Batch& batch, std::vector<Polyline>& plines) {
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        plines[batch.jobs[i].slot].ps = std::move(batch.points[i]);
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
    std::vector<Point> scratch;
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
            Run(*batch, scratch);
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

void ArcFlattener::Deliver(std::vector<Polyline>& plines) {
    if (!pending_) return;
    pending_ = false;
    if (open_) {
        Run(*open_, scratch_);
        Place(*open_, plines);
        open_.reset();
    }
    // The batches the worker has not begun are done here, the last first (the worker takes
    // the first); then the ones it did are put in place.
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!todo_.empty()) {
            std::unique_ptr<Batch> batch = std::move(todo_.back());
            todo_.pop_back();
            lock.unlock();
            Run(*batch, scratch_);
            Place(*batch, plines);
            lock.lock();
        } else if (busy_ > 0) {
            done_.wait(lock);
        } else {
            break;
        }
    }
    for (std::unique_ptr<Batch>& batch : finished_) Place(*batch, plines);
    finished_.clear();
}
