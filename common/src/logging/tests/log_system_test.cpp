// The dispatcher: lines kept before a sink, replayed in order, and silence after teardown.
#include "logging/log_system.h"

#include "logging/log_stream.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace logging {
namespace {

TEST(LogSystemTest, LinesBeforeASinkAreReplayedInOrderThenLaterLinesFollow) {
    // The dispatcher and the pending lines are shared by the whole test program, so the buffer is
    // installed first and then emptied of what earlier tests left.
    logSystem->setSink(bufferLogLine);
    pendingLogLines.clear();
    logSystem->log("one");
    makeLogStream(Info, "f", 1, 2) << "two";
    logSystem->log("three");
    ASSERT_EQ(pendingLogLines.size(), 3u);

    std::vector<std::string> received;
    // Replay happens inside setSink: the three kept lines have reached received and left the
    // buffer when it returns.
    logSystem->setSink([&](std::string_view line) { received.emplace_back(line); });
    EXPECT_TRUE(pendingLogLines.empty());
    logSystem->log("four");

    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], "one");
    // This line has a header with the current time, so only its end is compared.
    EXPECT_NE(received[1].find("f(2)] two"), std::string::npos);
    EXPECT_EQ(received[2], "three");
    EXPECT_EQ(received[3], "four");
    // The sink above refers to the local received, so it must be replaced before the test returns.
    logSystem->setSink(bufferLogLine);
    EXPECT_TRUE(pendingLogLines.empty());
}

TEST(LogSystemTest, ReinstallingTheBufferKeepsTheLinesInOrder) {
    logSystem->setSink(bufferLogLine);
    pendingLogLines.clear();
    for (int i = 0; i < 100; ++i) {
        logSystem->log(std::to_string(i));
    }
    // The replay now feeds the same buffer the lines come from. They must be neither lost, doubled
    // nor reordered.
    logSystem->setSink(bufferLogLine);
    ASSERT_EQ(pendingLogLines.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pendingLogLines[static_cast<size_t>(i)], std::to_string(i));
    }
    pendingLogLines.clear();
}

TEST(LogSystemTest, AfterTeardownBeginsNothingIsWrittenAndNoLockIsTaken) {
    std::vector<std::string> received;
    logSystem->setSink([&](std::string_view line) { received.emplace_back(line); });

    // With the mutex held elsewhere, a statement that took the lock would never finish.
    std::unique_lock<std::mutex> held(logSystem->mutex);
    loggingAlive = false;
    auto done = std::async(std::launch::async, [] {
        makeLogStream(Error, "f", 1, 1) << "after teardown";
        logSystem->log("direct");
    });
    // The wait is bounded so that a worker stuck on the lock makes the test fail instead of hang.
    const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    loggingAlive = true;
    // Unlocking comes before the unbounded wait. A worker blocked on the mutex could not finish
    // otherwise, and the future of std::async would block in its destructor as well.
    held.unlock();
    done.wait();

    EXPECT_TRUE(finished);
    EXPECT_TRUE(received.empty());
    logSystem->setSink(bufferLogLine);
}

TEST(LogSystemTest, ASinkThatThrowsLeavesTheDispatcherUsable) {
    logSystem->setSink([](std::string_view) { throw std::runtime_error("sink failed"); });
    EXPECT_THROW(logSystem->log("x"), std::runtime_error);
    std::vector<std::string> received;
    logSystem->setSink([&](std::string_view line) { received.emplace_back(line); });
    logSystem->log("y");
    // Only "y" arrives: the line the first sink refused is not kept and replayed to the next one.
    EXPECT_EQ(received, std::vector<std::string>{"y"});
    logSystem->setSink(bufferLogLine);
}

} // namespace
} // namespace logging
