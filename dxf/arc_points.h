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

// The arc's first point, each point stepped along it that lies at least 0.01 from the last
// one kept, and its last point unless equal to the one before (Polyline::Push): no two
// neighbours are equal. scratch is working room, left holding the points; out receives them
// in a list of their own size. False when the angles are too large to step along, out then
// left as it was.
bool ArcPoints(const ArcShape& arc, std::vector<Point>& scratch, std::vector<Point>& out);

// True when ArcPoints can be told beforehand to succeed: every number finite and the angles
// far from where adding a step no longer moves them.
bool ArcSurelySteps(const ArcShape& arc);

// Fills the point lists of arcs whose places in a list of polylines are given, in any order
// and, once enough of them come in a row, on a second thread: Deliver() puts every list in its
// place. The polylines given places must not be looked at before that. Without threads (a web
// build without them) everything is done in Deliver.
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
    // into their places in plines.
    void Deliver(std::vector<Polyline>& plines);

private:
    struct Job {
        ArcShape arc;
        std::uint32_t slot;
    };
    struct Batch {
        std::vector<Job> jobs;
        std::vector<std::vector<Point>> points;
    };
    static void Run(Batch& batch, std::vector<Point>& scratch);
    static void Place(Batch& batch, std::vector<Polyline>& plines);
    void HandOver();
    void Work();

    std::unique_ptr<Batch> open_;  // filling on the reader's thread
    bool pending_ = false;
    std::vector<Point> scratch_;  // the reader's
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
