#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AsyncTaskPool.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/TestPaths.h"

using dk::AsyncTaskPool;

namespace {

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = dk::Director::getInstance()->getScheduler();
        engineThread = std::this_thread::get_id();
    }

    void TearDown() override {
        AsyncTaskPool::destroyInstance();
        update();  // nothing posted may outlive the test's locals
    }

    // One scheduler update, noting that it is in progress.
    void update() {
        inUpdate = true;
        scheduler->update(0.0f);
        inUpdate = false;
    }

    // Updates until the condition holds; gives up after a generous bound so a fault fails, not hangs.
    bool updateUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Checks that a callback runs where it must: on the engine thread, inside an update.
    void expectOnEngineThreadInUpdate() {
        EXPECT_EQ(std::this_thread::get_id(), engineThread);
        EXPECT_TRUE(inUpdate);
    }

    dk::Scheduler* scheduler = nullptr;
    std::thread::id engineThread;
    bool inUpdate = false;
};

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

TEST_F(AsyncTaskPoolTest, ReadsCallBackInIssueOrderOnTheEngineThread) {
    std::string dir = dk::test::makeTempDir("async-read");
    writeFile(dir + "/first.txt", "one");
    writeFile(dir + "/second.txt", "two");

    std::vector<std::string> results;
    dk::FileUtils* files = dk::FileUtils::getInstance();
    files->getStringFromFile(dir + "/first.txt", [&](std::string text) {
        expectOnEngineThreadInUpdate();
        results.push_back(text);
    });
    files->getDataFromFile(dir + "/second.txt", [&](dk::Data data) {
        expectOnEngineThreadInUpdate();
        results.emplace_back(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    });

    ASSERT_TRUE(updateUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<std::string>{"one", "two"}));
}

TEST_F(AsyncTaskPoolTest, CallbacksNeverRunOutsideAnUpdate) {
    std::promise<void> ran;
    bool calledBack = false;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::IO,
        [&](void* parameter) {
            expectOnEngineThreadInUpdate();
            EXPECT_EQ(parameter, &calledBack);
            calledBack = true;
        },
        &calledBack, [&] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_FALSE(calledBack);  // the task has run, but its callback waits for an update
    ASSERT_TRUE(updateUntil([&] { return calledBack; }));
}

// Counts the queued tasks that were destroyed without running.
struct DropCounter {
    std::atomic<int> dropped{0};
    std::promise<void> allDropped;
    int expected = 0;
    std::shared_ptr<int> token() {
        return std::shared_ptr<int>(new int(0), [this](int* p) {
            delete p;
            if (++dropped == expected) allDropped.set_value();
        });
    }
};

TEST_F(AsyncTaskPoolTest, DestroyDropsQueuedTasksButTheRunningOneCallsBack) {
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    ASSERT_NE(pool, nullptr);

    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> runningFinished{false};
    int runningCallbacks = 0;
    pool->enqueue(
        AsyncTaskPool::TaskType::IO,
        [&](void*) {
            expectOnEngineThreadInUpdate();
            ++runningCallbacks;
        },
        nullptr,
        [&, released] {
            started.set_value();
            released.wait();
            runningFinished = true;
        });
    started.get_future().wait();

    DropCounter drops;
    drops.expected = 3;
    std::atomic<int> queuedRuns{0};
    int queuedCallbacks = 0;
    for (int i = 0; i < 3; ++i) {
        pool->enqueue(
            AsyncTaskPool::TaskType::IO, [&](void*) { ++queuedCallbacks; }, nullptr,
            [&queuedRuns, token = drops.token()] { ++queuedRuns; });
    }

    // The destroyer blocks joining the busy worker; once it has dropped the three queued tasks, the
    // running one may finish.
    std::thread destroyer([] { AsyncTaskPool::destroyInstance(); });
    drops.allDropped.get_future().wait();
    release.set_value();
    destroyer.join();

    EXPECT_TRUE(runningFinished);
    EXPECT_EQ(runningCallbacks, 0);  // not yet: it waits for an update
    update();
    EXPECT_EQ(runningCallbacks, 1);
    EXPECT_EQ(queuedRuns, 0);
    EXPECT_EQ(queuedCallbacks, 0);
}

TEST_F(AsyncTaskPoolTest, DestroyWithoutAPoolDoesNothingAndANewPoolWorks) {
    AsyncTaskPool::destroyInstance();
    AsyncTaskPool::destroyInstance();
    bool calledBack = false;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::IO, [&](void*) { calledBack = true; }, nullptr, [] {});
    ASSERT_TRUE(updateUntil([&] { return calledBack; }));
}

TEST_F(AsyncTaskPoolTest, AsyncFileSizeOfAMissingFileAnswersAsTheSynchronousCall) {
    std::string dir = dk::test::makeTempDir("async-size");
    dk::FileUtils* files = dk::FileUtils::getInstance();
    for (const std::string& name : {dir + "/missing.bin", std::string("no/such/resource.bin")}) {
        SCOPED_TRACE(name);
        const int64_t expected = files->getFileSize(name);
        bool calledBack = false;
        int64_t answered = 12345;
        files->getFileSize(name, [&](int64_t size) {
            expectOnEngineThreadInUpdate();
            answered = size;
            calledBack = true;
        });
        ASSERT_TRUE(updateUntil([&] { return calledBack; }));
        EXPECT_EQ(answered, expected);
    }
}

TEST_F(AsyncTaskPoolTest, WritesAndFileQuestionsRunOffThread) {
    std::string dir = dk::test::makeTempDir("async-write");
    dk::FileUtils* files = dk::FileUtils::getInstance();
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };

    std::string text = "written off thread";
    files->writeStringToFile(text, dir + "/a.txt", record);
    text.clear();  // the operation holds its own copy
    files->isFileExist(dir + "/a.txt", record);
    files->renameFile(dir + "/", "a.txt", "b.txt", record);
    files->isFileExist(dir + "/a.txt", record);
    files->createDirectory(dir + "/sub/deeper", record);
    files->isDirectoryExist(dir + "/sub/deeper", record);
    files->removeFile(dir + "/b.txt", record);
    files->removeFile(dir + "/b.txt", record);

    ASSERT_TRUE(updateUntil([&] { return answers.size() == 8; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false, true, true, true, false}));
}

// Paths resolved on the engine thread while the worker resolves the same names: the cache and the
// lookup dictionary are shared, so this is the case the sanitizer build watches.
TEST_F(AsyncTaskPoolTest, PathCacheIsSharedSafelyWithTheWorker) {
    std::string dir = dk::test::makeTempDir("async-cache");
    writeFile(dir + "/real.txt", "x");
    dk::FileUtils* files = dk::FileUtils::getInstance();
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir + "/"});

    int answered = 0;
    for (int i = 0; i < 50; ++i) {
        files->isFileExist("alias.txt", [&](bool) { ++answered; });
    }
    for (int i = 0; i < 50; ++i) {
        dk::ValueMap lookup;
        lookup["alias.txt"] = dk::Value("real.txt");
        files->setFilenameLookup(lookup);
        EXPECT_FALSE(files->resolveFullPath("alias.txt").empty());
        files->clearPathCache();
    }
    ASSERT_TRUE(updateUntil([&] { return answered == 50; }));
    EXPECT_EQ(files->resolveFullPath("alias.txt"), dir + "/real.txt");
    EXPECT_EQ(files->getFullPathCache().at("alias.txt"), dir + "/real.txt");
    files->setFilenameLookup(dk::ValueMap());
    files->setSearchPaths(saved);
}

// A gate a worker task waits at until the test opens it; opening twice is harmless.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

// File access whose existence check of one name waits at a gate before it does the real lookup (which
// reads the object's search paths and cache), and which notes being destroyed in the middle of it.
class GatedFileUtils : public dk::FileUtilsLinux {
public:
    using dk::FileUtilsLinux::isFileExist;

    static GatedFileUtils* install(const std::string& gatedName, const std::string& realPath, Gate* gate) {
        dk::FileUtils::destroyInstance();
        auto* files = new GatedFileUtils(gatedName, realPath, gate);
        files->init();
        s_sharedFileUtils = files;
        return files;
    }
    ~GatedFileUtils() override { destroyedDuringCall = inCall.load(); }

    bool isFileExist(const std::string& name) override {
        if (name != _gatedName) return dk::FileUtilsLinux::isFileExist(name);
        inCall = true;
        entered.set_value();
        _gate->wait();
        const bool found = dk::FileUtilsLinux::isFileExist(_realPath);
        inCall = false;
        return found;
    }

    std::promise<void> entered;
    std::atomic<bool> inCall{false};
    static inline std::atomic<bool> destroyedDuringCall{false};

private:
    GatedFileUtils(std::string gatedName, std::string realPath, Gate* gate)
        : _gatedName(std::move(gatedName)), _realPath(std::move(realPath)), _gate(gate) {}

    std::string _gatedName;
    std::string _realPath;
    Gate* _gate;
};

// The director's reset takes the file access away: a file operation running on the worker at that
// moment finishes on the access it started with, and its answer still reaches the engine thread.
TEST_F(AsyncTaskPoolTest, ResetWaitsForTheRunningFileOperationBeforeFileAccessGoes) {
    const std::string dir = dk::test::makeTempDir("async-reset");
    writeFile(dir + "/real.txt", "x");
    Gate gate;
    GatedFileUtils::destroyedDuringCall = false;
    GatedFileUtils* files = GatedFileUtils::install("gated.txt", dir + "/real.txt", &gate);
    std::future<void> entered = files->entered.get_future();

    bool calledBack = false;
    bool found = false;
    files->isFileExist("gated.txt", [&](bool answer) {
        expectOnEngineThreadInUpdate();
        found = answer;
        calledBack = true;
    });
    entered.wait();

    // Queued behind the running one, so dropped by the reset: its callback going away shows that the
    // reset has reached the pool, and only then may the running operation go on.
    DropCounter drops;
    drops.expected = 1;
    int queuedCallbacks = 0;
    files->isFileExist(dir + "/real.txt", [&queuedCallbacks, token = drops.token()](bool) { ++queuedCallbacks; });
    std::thread opener([&] {
        drops.allDropped.get_future().wait();
        gate.open();
    });

    dk::Director::getInstance()->reset();
    opener.join();
    EXPECT_FALSE(GatedFileUtils::destroyedDuringCall) << "the file access went while an operation ran on it";

    update();
    EXPECT_TRUE(calledBack);
    EXPECT_TRUE(found);
    EXPECT_EQ(queuedCallbacks, 0);

    // A reset director has no texture cache left: the tests after this one get a fresh director.
    AsyncTaskPool::destroyInstance();
    dk::Director::getInstance()->release();
    scheduler = dk::Director::getInstance()->getScheduler();
}

// Destroying the director takes its scheduler with it: the pool is destroyed first, the running task
// finishes before the director is gone, and nothing on the worker makes a director of its own (its
// callback would then run in the new director's updates).
TEST_F(AsyncTaskPoolTest, DestroyingTheDirectorWaitsForTheRunningTaskAndMakesNoOther) {
    Gate gate;
    std::promise<void> started;
    std::atomic<bool> runningFinished{false};
    int runningCallbacks = 0;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::IO, [&](void*) { ++runningCallbacks; }, nullptr,
        [&] {
            started.set_value();
            gate.wait();
            runningFinished = true;
        });
    started.get_future().wait();

    DropCounter drops;
    drops.expected = 1;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::IO, [](void*) {}, nullptr, [token = drops.token()] {});
    std::thread opener([&] {
        drops.allDropped.get_future().wait();
        gate.open();
    });

    dk::Director::getInstance()->release();
    EXPECT_TRUE(runningFinished) << "the director went while a task could still post to its scheduler";

    // Whatever happened, the worker is let go and joined before the next director is made here.
    gate.open();
    AsyncTaskPool::destroyInstance();
    opener.join();
    scheduler = dk::Director::getInstance()->getScheduler();
    update();
    EXPECT_EQ(runningCallbacks, 0);
}

}  // namespace
