// Work on several threads, results in input order: the runner the command-line tool's -j and
// the program's batch convert on.
#include "convert/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/dxf_fixtures.h"
#include "support/temp_dir.h"

using dxftest::Contains;
using dxftest::Drawing;
using dxftest::LineEntity;

namespace {

// Early items take longest, so that with several workers later ones finish first.
void SlowerForEarlier(std::size_t i, std::size_t count) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i)));
}

TEST(RunInOrder, ReportsEveryResultInInputOrderWhateverOrderTheyFinishIn) {
    for (const unsigned workers : {1u, 2u, 4u, 7u}) {
        SCOPED_TRACE(workers);
        const std::size_t count = 40;
        std::vector<std::size_t> results(count, 0);
        std::vector<std::size_t> reported;
        std::mutex finishing;
        std::vector<std::size_t> finished;
        const std::size_t n = RunInOrder(
            count, workers, 2,
            [&](std::size_t i) {
                SlowerForEarlier(i, count);
                results[i] = i * i + 1;
                std::lock_guard<std::mutex> lock(finishing);
                finished.push_back(i);
            },
            [&](std::size_t i) {
                // The result is there when it is reported.
                EXPECT_EQ(results[i], i * i + 1);
                reported.push_back(i);
            });
        EXPECT_EQ(n, count);
        ASSERT_EQ(reported.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(reported[i], i);
        ASSERT_EQ(finished.size(), count);
        if (workers > 1) {
            EXPECT_NE(finished, reported) << "the workers never overtook";
        }
    }
}

TEST(RunInOrder, AStopStartsNothingMoreAndReportsWhatWasStarted) {
    for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        const std::size_t count = 200, ahead = 3;
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> started{0};
        std::vector<std::size_t> reported;
        const std::size_t n = RunInOrder(
            count, workers, ahead,
            [&](std::size_t) {
                ++started;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            },
            [&](std::size_t i) {
                reported.push_back(i);
                if (i == 5) stop = true;
            },
            &stop);
        // Everything started was reported, in order, and nothing more was started than the
        // workers held and the window allowed when the stop came.
        EXPECT_EQ(n, started.load());
        ASSERT_EQ(reported.size(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(reported[i], i);
        if (workers == 1) {
            EXPECT_EQ(n, 6u);
        } else {
            EXPECT_GE(n, 6u);
            EXPECT_LE(n, 6u + ahead + workers);
        }
    }
    // A stop set before the start runs nothing.
    std::atomic<bool> stopped{true};
    std::size_t ran = 0;
    EXPECT_EQ(RunInOrder(
                  10, 4, 4, [&](std::size_t) { ++ran; }, [](std::size_t) {}, &stopped),
              0u);
    EXPECT_EQ(ran, 0u);
}

TEST(ConvertInOrder, ConvertsOnWorkersAndHandsOverInInputOrderWithTheirTraces) {
    TempDir dir;
    std::vector<ConvertInput> inputs;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "d" + std::to_string(i) + ".dxf";
        if (i % 5 == 3) {
            inputs.push_back(ConvertInput::File(dir / name));  // missing
            continue;
        }
        std::string lines;
        for (int k = 0; k <= i; ++k) lines += LineEntity(k, 0, k + 1, 0);
        WriteFileBytes(dir / name, Drawing(lines));
        inputs.push_back(ConvertInput::File(dir / name));
    }
    std::string trace;
    ConversionOptions options;
    options.trace = [&trace](const std::string& text) { trace += text; };
    std::vector<Conversion> results;
    const std::size_t n = ConvertInOrder(inputs, options, 3, [&](std::size_t i, Conversion&& c) {
        EXPECT_EQ(i, results.size());
        // The drawing's trace came just before its result: its own reason or point count.
        const std::string own = i % 5 == 3 ? c.file + ") Unable to open file"
                                           : "plines[0].size() " + std::to_string(i + 2) + "\n";
        EXPECT_TRUE(Contains(trace, own)) << trace;
        trace.clear();
        results.push_back(std::move(c));
    });
    ASSERT_EQ(n, inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(results[i].file, inputs[i].path);
        if (i % 5 == 3) {
            EXPECT_EQ(results[i].failure.code, FailureCode::kCannotOpen);
        } else {
            EXPECT_EQ(results[i].outcome, ConversionOutcome::kSuccess);
            EXPECT_EQ(results[i].path.size(), i + 2);
        }
    }
}

}  // namespace
