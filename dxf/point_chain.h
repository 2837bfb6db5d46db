// Sequences that grow at either end and reverse in constant time, for polylines under
// construction. Chaining segments keeps "the matching end becomes the last point" by
// reversing: on a plain vector that copies the whole polyline every
// time, which makes long chains quadratic. Here reversal only flips a flag and the elements
// sit in the middle of a buffer with room on both sides; Release() hands back an ordinary
// vector in the order the sequence has at that moment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dxf/geometry.h"

template <class T>
class FlipDeque {
public:
    FlipDeque() = default;
    // Takes over the elements of a vector, first element first.
    explicit FlipDeque(std::vector<T>&& items) : buf_(std::move(items)), lo_(0), hi_(buf_.size()) {}

    bool Empty() const { return lo_ == hi_; }
    std::size_t Size() const { return hi_ - lo_; }
    const T& Front() const { return reversed_ ? buf_[hi_ - 1] : buf_[lo_]; }
    const T& Back() const { return reversed_ ? buf_[lo_] : buf_[hi_ - 1]; }

    void Reverse() { reversed_ = !reversed_; }
    void PushBackRaw(const T& item) {
        if (reversed_) {
            PhysicalPushFront(item);
        } else {
            PhysicalPushBack(item);
        }
    }
    // Room for at least n more elements at the back without moving the buffer.
    void ReserveBack(std::size_t n) {
        // Grows by at least the current size, like the pushes, so that many appends to one
        // sequence stay linear.
        const std::size_t room = std::max(n, Size());
        if (reversed_) {
            if (lo_ < n) Regrow(room, buf_.size() - hi_);
        } else if (buf_.size() - hi_ < n) {
            Regrow(lo_, room);
        }
    }

    // The elements in the current order; the sequence is left empty. Without exact, the
    // vector keeps the buffer as it is (room to spare included) instead of a copy of its size.
    std::vector<T> Release(bool exact = true) {
        auto first = buf_.begin() + static_cast<std::ptrdiff_t>(lo_);
        auto last = buf_.begin() + static_cast<std::ptrdiff_t>(hi_);
        if (reversed_) std::reverse(first, last);
        if (lo_ > 0) std::move(first, last, buf_.begin());
        buf_.resize(Size());
        // A buffer that grew in steps may hold up to twice the elements (and room at the
        // front); when the result lives on in the caller, it gets exactly its size (exact).
        if (exact) buf_.shrink_to_fit();
        std::vector<T> out;
        out.swap(buf_);
        lo_ = hi_ = 0;
        reversed_ = false;
        return out;
    }

private:
    void Regrow(std::size_t frontroom, std::size_t backroom) {
        std::vector<T> grown(frontroom + Size() + backroom);
        std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(lo_),
                  buf_.begin() + static_cast<std::ptrdiff_t>(hi_),
                  grown.begin() + static_cast<std::ptrdiff_t>(frontroom));
        hi_ = frontroom + Size();
        lo_ = frontroom;
        buf_.swap(grown);
    }
    // Growing by the current size at the full end keeps pushes at either end amortised O(1);
    // the other end keeps the room it had.
    void PhysicalPushBack(const T& item) {
        if (hi_ == buf_.size()) Regrow(lo_, std::max<std::size_t>(Size(), 2));
        buf_[hi_++] = item;
    }
    void PhysicalPushFront(const T& item) {
        if (lo_ == 0) Regrow(std::max<std::size_t>(Size(), 2), buf_.size() - hi_);
        buf_[--lo_] = item;
    }

    // Elements live in buf_[lo_, hi_); read backwards when reversed_.
    std::vector<T> buf_;
    std::size_t lo_ = 0;
    std::size_t hi_ = 0;
    bool reversed_ = false;
};

// A polyline as a FlipDeque of points, with the reader's push.
class PointChain : public FlipDeque<Point> {
public:
    using FlipDeque<Point>::FlipDeque;
    // Appends p unless it equals the current last point (Polyline::Push).
    void Push(const Point& p) {
        if (!Empty() && PointsEqual(Back(), p)) return;
        PushBackRaw(p);
    }
};
