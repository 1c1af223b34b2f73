#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>

#include "engine/core/base/RefPtr.h"

namespace dk {

class Scheduler;

// Three worker threads, one per task type, each draining its own queue in order. A finished task's
// completion callback is posted to the engine thread through the scheduler of the director that
// existed when the pool was made; the pool holds that scheduler, so workers never look up the
// director (which could make one on a worker). The IO queue serves FileUtils' asynchronous
// operations, the picture queue the decoding of downloaded pictures, so a slow picture never holds up
// a file. The pool belongs to the director: its reset and its destruction destroy the pool.
class AsyncTaskPool {
public:
    enum class TaskType : int { IO = 0, Pictures = 1, Spare = 2 };
    static constexpr int kTaskTypeCount = 3;

    using CompletionCallback = std::function<void(void*)>;

    // Created on first use, on the engine thread (null when it cannot be allocated); its three
    // workers start at once.
    static AsyncTaskPool* getInstance();
    // Stops and joins the workers (types 2, 1, 0): waiting tasks are dropped without a callback; a
    // task already running finishes and its callback still reaches the engine thread. Does nothing
    // when no pool exists.
    static void destroyInstance();

    // Queues the task on the type's worker; once it has run, callback(parameter) is posted to the
    // engine thread. Dropped silently when that worker is stopping.
    void enqueue(TaskType type, CompletionCallback callback, void* parameter, std::function<void()> task);

    // Hands a function to the engine thread's queue; safe from any thread, for tasks that report a
    // result of their own. It runs at the end of a later scheduler update.
    void postToEngineThread(std::function<void()> function) const;

    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

private:
    class ThreadTasks {
    public:
        explicit ThreadTasks(const AsyncTaskPool& pool);
        ~ThreadTasks();
        void enqueue(CompletionCallback callback, void* parameter, std::function<void()> task);
        // Drops the waiting tasks and joins the worker once the running one (if any) has finished.
        void stop();

    private:
        void run();

        const AsyncTaskPool& _pool;

        std::thread _worker;
        std::queue<std::function<void()>> _tasks;
        std::queue<std::pair<CompletionCallback, void*>> _callbacks;  // one per task, same order
        std::mutex _queueLock;
        std::condition_variable _wakeUp;
        bool _stop = false;
    };

    explicit AsyncTaskPool(Scheduler* scheduler);
    ~AsyncTaskPool();

    // Set before any worker starts and let go (after the workers, declared below it) only once every
    // worker has been joined.
    const RefPtr<Scheduler> _scheduler;
    // Declared in type order, so they are built 0, 1, 2; the destructor stops them 2, 1, 0.
    ThreadTasks _threadTasks[kTaskTypeCount];
};

}  // namespace dk
