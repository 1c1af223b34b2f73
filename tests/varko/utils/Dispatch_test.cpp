// The main queue (engine updates pumped by hand with a fixed step) and the background thread.
// Threaded: these run under ThreadSanitizer too.
#include "varko/utils/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {

void update(float seconds = 0.01f) { dk::Director::getInstance()->getScheduler()->update(seconds); }

// Enough updates for every zero-delay function posted so far to have run.
void settle() {
    for (int i = 0; i < 3; ++i) update();
}

TEST(VarkoDispatchMainQueue, ZeroDelayRunsAtALaterUpdateNeverInsideTheCall) {
    settle();
    std::vector<std::string> ran;
    varko::runOnMainQueue([&] { ran.push_back("first"); }, 0);
    EXPECT_TRUE(ran.empty());
    settle();
    ASSERT_EQ(ran, std::vector<std::string>{"first"});

    // Posted by a running function: not in the same pass, though already due.
    int updates = 0;
    int ranAt = -1;
    varko::runOnMainQueue(
        [&] {
            ran.push_back("outer");
            varko::runOnMainQueue([&] { ranAt = updates; }, 0);
            EXPECT_EQ(ranAt, -1);
        },
        0);
    int outerAt = -1;
    for (updates = 1; updates <= 4; ++updates) {
        update();
        if (outerAt < 0 && ran.back() == "outer") outerAt = updates;
    }
    ASSERT_GT(outerAt, 0);
    EXPECT_EQ(ranAt, outerAt + 1);
}

TEST(VarkoDispatchMainQueue, DueTimeThenPostingOrder) {
    settle();
    std::vector<std::string> ran;
    varko::runOnMainQueue([&] { ran.push_back("A 20"); }, 20);
    varko::runOnMainQueue([&] { ran.push_back("B 0"); }, 0);
    varko::runOnMainQueue([&] { ran.push_back("C 20"); }, 20);
    varko::runOnMainQueue([&] { ran.push_back("D 0"); }, 0);
    varko::runOnMainQueue([&] { ran.push_back("E 10"); }, 10);
    for (int i = 0; i < 5; ++i) update();
    EXPECT_EQ(ran, (std::vector<std::string>{"B 0", "D 0", "E 10", "A 20", "C 20"}));

    // Many with one delay keep their order.
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) varko::runOnMainQueue([&order, i] { order.push_back(i); }, 30);
    for (int i = 0; i < 6; ++i) update();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(VarkoDispatchMainQueue, DelayIsCountedInEngineTime) {
    settle();
    int ranAt = 0;
    int frame = 0;
    varko::runOnMainQueue([&] { ranAt = frame; }, 50);
    for (frame = 1; frame <= 10 && ranAt == 0; ++frame) update(0.01f);
    // 50 ms of 10 ms frames, and at most one more frame.
    EXPECT_GE(ranAt, 5);
    EXPECT_LE(ranAt, 6);

    // A huge delay does not wrap round into the past.
    bool far = false;
    varko::runOnMainQueue([&] { far = true; }, UINT64_MAX);
    for (int i = 0; i < 5; ++i) update(1000.0f);
    EXPECT_FALSE(far);
}

TEST(VarkoDispatchMainQueue, PostsFromAnotherThreadRunOnTheEngineThreadInOrder) {
    settle();
    const std::thread::id engineThread = std::this_thread::get_id();
    constexpr int kCount = 200;
    std::vector<int> order;  // touched on the engine thread only
    std::atomic<int> offThread{0};
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i) {
            varko::runOnMainQueue(
                [&, i, engineThread] {
                    if (std::this_thread::get_id() != engineThread) ++offThread;
                    order.push_back(i);
                },
                0);
        }
        posted = true;
    });
    // The engine thread keeps updating while the other thread posts.
    for (int i = 0; i < 10000 && (!posted || order.size() < kCount); ++i) {
        update();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    poster.join();
    settle();
    EXPECT_EQ(offThread.load(), 0);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
}

TEST(VarkoDispatchBackground, OneWorkerThreadInOrder) {
    constexpr int kCount = 50;
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < kCount; ++i) {
        varko::runInBackground([&, i] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (order.size() == kCount) done.notify_one();
        });
    }
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return order.size() == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], threads[0]);
    }
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

}  // namespace
