// Work on several threads, results handed over in input order: a batch converts drawings on
// worker threads while its results are reported one after the other, each in its turn,
// whichever worker finished first.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "convert/convert.h"

// Runs work(i) for every i below count on workers threads (at least one; workers below 2 run
// everything on the calling thread) and calls report(i) on the calling thread for each i in
// increasing order, once work(i) has returned. work must keep its result where report finds
// it; the hand-over orders report(i) after work(i). A worker waits while ahead results
// (at least one per worker) are finished but not yet reported, so a slow report does not pile
// up results. When stop is set (by any thread), no further work is started; what was started
// is finished and reported. Returns how many were reported: count, or fewer after a stop.
std::size_t RunInOrder(std::size_t count, unsigned workers, std::size_t ahead,
                       const std::function<void(std::size_t)>& work,
                       const std::function<void(std::size_t)>& report,
                       const std::atomic<bool>* stop = nullptr);

// RunInOrder for work that returns its result: report(i, result) gets each in order.
template <typename Result>
std::size_t RunInOrderOf(std::size_t count, unsigned workers, std::size_t ahead,
                         const std::function<Result(std::size_t)>& work,
                         const std::function<void(std::size_t, Result&&)>& report,
                         const std::atomic<bool>* stop = nullptr) {
    std::vector<std::optional<Result>> slots(count);
    return RunInOrder(
        count, workers, ahead, [&](std::size_t i) { slots[i].emplace(work(i)); },
        [&](std::size_t i) {
            report(i, std::move(*slots[i]));
            slots[i].reset();
        },
        stop);
}

// Converts each input with options on workers threads and hands every Conversion to
// on_result(index, conversion) on the calling thread, in input order. The trace of
// options.trace is kept for each drawing and given to that sink on the calling thread just
// before its result, so traces never mix. stop as for RunInOrder; returns how many results
// were handed over. It returns when every result was handed over: a program whose window must
// stay responsive calls it from a thread of its own and passes each result on to the window.
std::size_t ConvertInOrder(const std::vector<ConvertInput>& inputs,
                           const ConversionOptions& options, unsigned workers,
                           const std::function<void(std::size_t, Conversion&&)>& on_result,
                           const std::atomic<bool>* stop = nullptr);
