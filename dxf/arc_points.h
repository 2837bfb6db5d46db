// The points of ARC entities: stepping along an arc, and doing it for many arcs on a second
// thread while the reader goes on reading.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dxf/geometry.h"

// A CONTINUOUS arc as the reader found it: centre, radius, start and end angle in radians.
struct ArcShape {
    double cx;
    double cy;
    double radius;
    double s;
    double e;
};

// Stepping along arcs, with working room kept from one arc to the next: the points of the
// last arc, and the cosines and sines of the angles of the last few, which an arc takes over
// when it has the same start and end angles as one of them (drawings repeat them: fillets of a
// kind, copies of a figure, the halves of a wave), so that only its centre and radius are
// applied to them.
class ArcStepper {
public:
    // The arc's first point, each point stepped along it that lies at least 0.01 from the
    // last one kept, and its last point unless equal to the one before (Polyline::Push): no
    // two neighbours are equal. Left in points(). False when the angles are too large to
    // step along.
    bool Step(const ArcShape& arc);
    const std::vector<Point>& points() const { return points_; }
    // Room for arcs of up to n points, so that stepping along them allots no memory.
    void Reserve(std::size_t n);

private:
    // The angles from s to e (bit for bit) and their cosines and sines.
    struct Table {
        bool known = false;
        double s = 0.0;
        double e = 0.0;
        bool steps = false;  // adding the step always moved the angle
        // Of the start angle, of each angle stepped to, and of the end angle.
        std::vector<double> cos;
        std::vector<double> sin;
    };
    static constexpr std::size_t kTables = 4;
    // The table for the angles s to e, worked out anew in the oldest table unless known.
    const Table& TableFor(double s, double e);

    std::vector<Point> points_;
    Table tables_[kTables];
    std::size_t oldest_ = 0;
};

// The arc's points (ArcStepper::Step) in a list of their own size, out. False when the angles
// are too large to step along, out then left as it was.
bool ArcPoints(const ArcShape& arc, ArcStepper& stepper, std::vector<Point>& out);

// What joining needs to know of an arc's points before they are stepped along: how many
// ArcPoints gives, the first and the last, and whether each of those two lies clearly apart
// (ClearlyApart) from its neighbour.
struct ArcOutline {
    std::uint32_t count = 0;
    Point front;
    Point back;
    bool frontapart = false;
    bool backapart = false;
};

// True with the outline when it is known without stepping along the whole arc: centre and
// radius within a million units, angles within 10,000 radians and neighbouring steps at
// least 0.0102 apart (a step of at most one radian), so that every stepped point is kept.
// Works out five points at most, where stepping works out one every few degrees.
bool OutlineArc(const ArcShape& arc, ArcOutline& outline);

// True when ArcPoints can be told beforehand to succeed: every number finite and the angles
// far from where adding a step no longer moves them.
bool ArcSurelySteps(const ArcShape& arc);

// An arc whose points have not been stepped along yet: its place in a list of polylines
// (left empty meanwhile), its shape and its outline.
struct OutlinedArc {
    std::uint32_t slot;
    ArcShape arc;
    ArcOutline outline;
};

// Fills the point lists of arcs whose places in a list of polylines are given, in any order
// and, once enough of them come in a row, on a second thread: Deliver() puts every list in its
// place. The polylines given places must not be looked at before that. Without threads (a web
// build without them) everything is done in Deliver. Arcs with an outline (OutlineArc) are
// only outlined there: Deliver steps along them, or hands them on outlined.
class ArcFlattener {
public:
    ArcFlattener() = default;
    ~ArcFlattener();
    ArcFlattener(const ArcFlattener&) = delete;
    ArcFlattener& operator=(const ArcFlattener&) = delete;

    // The arc's points go to polyline slot (an empty placeholder until Deliver). Only arcs
    // that ArcSurelySteps.
    void Add(const ArcShape& arc, std::uint32_t slot);
    // True when arcs were added since the last Deliver.
    bool Pending() const { return pending_; }
    // Waits for every arc added, lending a hand with those not begun, and moves their points
    // into their places in plines. With outlined, the arcs with an outline are appended there
    // instead, in the order of their places, and their places stay empty.
    void Deliver(std::vector<Polyline>& plines, std::vector<OutlinedArc>* outlined = nullptr);

private:
    struct Job {
        ArcShape arc;
        std::uint32_t slot;
    };
    struct Batch {
        std::vector<Job> jobs;
        std::vector<std::vector<Point>> points;
        std::vector<ArcOutline> outlines;
        std::vector<std::uint8_t> outlined;  // per job: the outline stands for the points
    };
    static void Run(Batch& batch, ArcStepper& stepper);
    void Place(Batch& batch, std::vector<Polyline>& plines, std::vector<OutlinedArc>* outlined);
    void HandOver();
    void Work();

    std::unique_ptr<Batch> open_;  // filling on the reader's thread
    bool pending_ = false;
    ArcStepper stepper_;  // the reader's
    // Shared with the worker, under mutex_: batches handed over and not begun, batches done,
    // and how many the worker is on.
    std::mutex mutex_;
    std::condition_variable wake_;  // work or stop for the worker
    std::condition_variable done_;  // a batch done, for Deliver
    std::deque<std::unique_ptr<Batch>> todo_;
    std::vector<std::unique_ptr<Batch>> finished_;
    int busy_ = 0;
    bool stop_ = false;
    std::thread worker_;
};
