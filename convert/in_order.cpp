/*
 * RunInOrder runs work on a pool of threads that claim indexes in increasing order from a shared
 * counter. Meanwhile the calling thread reports each index in turn as soon as its done flag is
 * set. One mutex guards next, reported and done; ready wakes the reporter, and room wakes workers
 * held back by the ahead window. ConvertInOrder wraps Convert in RunInOrderOf and buffers each
 * drawing's trace, so the trace reaches the sink on the calling thread together with its result.
 */
#include "convert/in_order.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

std::size_t RunInOrder(std::size_t count, unsigned workers, std::size_t ahead,
                       const std::function<void(std::size_t)>& work,
                       const std::function<void(std::size_t)>& report,
                       const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    // With one worker or at most one item, everything runs inline and in order. The stop is
    // checked before each item, so the returned count is the number of items done.
    if (workers < 2 || count < 2) {
        std::size_t i = 0;
        for (; i < count && !stopped(); ++i) {
            work(i);
            report(i);
        }
        return i;
    }
    // Threads beyond the item count would only idle, so 3 items with 8 workers start 3 threads.
    // ahead is raised to workers so each thread can hold one unreported result.
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, count));
    ahead = std::max<std::size_t>(ahead, workers);

    std::vector<char> done(count, 0);
    std::mutex mutex;
    std::condition_variable ready;  // a result is done, or a worker has left
    std::condition_variable room;   // a result was reported
    std::size_t next = 0;           // the first index no worker has taken
    std::size_t reported = 0;

    auto run = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (next == count || stopped()) {
                    // The reporter may be waiting for a result that will never be started.
                    ready.notify_all();
                    return;
                }
                index = next++;
                // The index is claimed before the wait, so indexes are taken in order. A worker
                // holding index 7, with reported 2 and ahead 4, waits until reported reaches 4. A
                // claimed index is still worked after the wait, even if stop was set meanwhile.
                room.wait(lock, [&] { return index < reported + ahead; });
            }
            work(index);
            std::lock_guard<std::mutex> lock(mutex);
            done[index] = 1;
            ready.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) threads.emplace_back(run);

    std::size_t i = 0;
    for (; i < count; ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Once stopped, a worker takes nothing more: the started ones are all below next.
            ready.wait(lock, [&] { return i < next ? done[i] != 0 : next == count || stopped(); });
            if (i >= next) break;
        }
        report(i);
        {
            std::lock_guard<std::mutex> lock(mutex);
            reported = i + 1;
        }
        room.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    return i;
}

std::size_t ConvertInOrder(const std::vector<ConvertInput>& inputs,
                           const ConversionOptions& options, unsigned workers,
                           const std::function<void(std::size_t, Conversion&&)>& on_result,
                           const std::atomic<bool>* stop) {
    struct Traced {
        Conversion conversion;
        std::string trace;
    };
    // A kept trace can be long and a result holds a whole path: a narrow window.
    const std::size_t ahead = 4 * static_cast<std::size_t>(std::max(workers, 1u));
    return RunInOrderOf<Traced>(
        inputs.size(), workers, ahead,
        [&](std::size_t i) {
            Traced traced;
            // Each conversion gets its own copy of options, so its trace lands in its own Traced
            // string instead of calling the shared sink from a worker thread.
            ConversionOptions own = options;
            if (options.trace) {
                own.trace = [&traced](const std::string& text) { traced.trace += text; };
            }
            traced.conversion = Convert(inputs[i], own);
            return traced;
        },
        [&](std::size_t i, Traced&& traced) {
            // The buffered trace goes out just before its result, on the calling thread; an empty
            // trace is not passed on.
            if (options.trace && !traced.trace.empty()) options.trace(traced.trace);
            on_result(i, std::move(traced.conversion));
        },
        stop);
}
