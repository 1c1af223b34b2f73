#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>

namespace dk {

// Three worker threads, one per task type, each draining its own queue in order. A finished task's
// completion callback is posted to the engine thread through the director's scheduler, so callbacks
// never run on a worker. Only the IO queue is used (by FileUtils' asynchronous operations).
class AsyncTaskPool {
public:
    enum class TaskType : int { IO = 0, Spare1 = 1, Spare2 = 2 };
    static constexpr int kTaskTypeCount = 3;

    using CompletionCallback = std::function<void(void*)>;

    // Created on first use (null when it cannot be allocated); its three workers start at once.
    static AsyncTaskPool* getInstance();
    // Stops and joins the workers (types 2, 1, 0): waiting tasks are dropped without a callback; a
    // task already running finishes and its callback still reaches the engine thread. Does nothing
    // when no pool exists.
    static void destroyInstance();

    // Queues the task on the type's worker; once it has run, callback(parameter) is posted to the
    // engine thread. Dropped silently when that worker is stopping.
    void enqueue(TaskType type, CompletionCallback callback, void* parameter, std::function<void()> task);

    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

private:
    class ThreadTasks {
    public:
        ThreadTasks();
        ~ThreadTasks();
        void enqueue(CompletionCallback callback, void* parameter, std::function<void()> task);

    private:
        void run();

        std::thread _worker;
        std::queue<std::function<void()>> _tasks;
        std::queue<std::pair<CompletionCallback, void*>> _callbacks;  // one per task, same order
        std::mutex _queueLock;
        std::condition_variable _wakeUp;
        bool _stop = false;
    };

    AsyncTaskPool();
    ~AsyncTaskPool();

    // Declared in type order, so they are built 0, 1, 2 and destroyed 2, 1, 0.
    ThreadTasks _threadTasks[kTaskTypeCount];
};

}  // namespace dk
