/*
 * Runs the engine's background work. A single pool, held in a file-local pointer, owns three
 * ThreadTasks, each with one worker thread, a task queue and a matching callback queue guarded by
 * one mutex and condition variable. enqueue picks the ThreadTasks by type. Its worker pops a task
 * and its callback together, runs the task outside the lock, then posts the callback to the engine
 * thread through the pool's scheduler.
 */
#include "engine/core/AsyncTaskPool.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace dk {

namespace {
AsyncTaskPool* s_pool = nullptr;
}  // namespace

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (s_pool == nullptr) {
        Director* director = Director::getInstance();
        Scheduler* scheduler = director != nullptr ? director->getScheduler() : nullptr;
        // Nothing is cached on this path, so a later call builds the pool once a scheduler exists.
        if (scheduler == nullptr) return nullptr;
        s_pool = new (std::nothrow) AsyncTaskPool(scheduler);
    }
    return s_pool;
}

void AsyncTaskPool::destroyInstance() {
    AsyncTaskPool* pool = s_pool;
    // Cleared before the delete, so no getInstance made in the meantime returns the pool being
    // torn down.
    s_pool = nullptr;
    delete pool;
}

AsyncTaskPool::AsyncTaskPool(Scheduler* scheduler)
    : _scheduler(scheduler), _threadTasks{ThreadTasks{*this}, ThreadTasks{*this}, ThreadTasks{*this}} {}

AsyncTaskPool::~AsyncTaskPool() {
    for (int type = kTaskTypeCount - 1; type >= 0; --type) _threadTasks[type].stop();
    // No worker runs any more: nothing can post through the scheduler once it is let go.
}

void AsyncTaskPool::enqueue(TaskType type, CompletionCallback callback, void* parameter, std::function<void()> task) {
    int index = static_cast<int>(type);
    if (index < 0 || index >= kTaskTypeCount) return;
    _threadTasks[index].enqueue(std::move(callback), parameter, std::move(task));
}

void AsyncTaskPool::postToEngineThread(std::function<void()> function) const {
    _scheduler->runOnEngineThread(std::move(function));
}

AsyncTaskPool::ThreadTasks::ThreadTasks(const AsyncTaskPool& pool) : _pool(pool) {
    // Started here, once the queues, lock and condition variable it uses exist.
    _worker = std::thread([this] { run(); });
}

// After the pool's destructor, this second stop finds empty queues and an unjoinable thread, so it
// only sets the flag and notifies.
AsyncTaskPool::ThreadTasks::~ThreadTasks() { stop(); }

void AsyncTaskPool::ThreadTasks::stop() {
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        _stop = true;
        while (!_tasks.empty()) _tasks.pop();
        while (!_callbacks.empty()) _callbacks.pop();
    }
    _wakeUp.notify_all();
    if (_worker.joinable()) _worker.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(CompletionCallback callback, void* parameter, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_stop) return;
        _tasks.push(std::move(task));
        // Pushed under the same lock as its task, so the two queues stay paired entry for entry.
        _callbacks.emplace(std::move(callback), parameter);
    }
    _wakeUp.notify_one();
}

void AsyncTaskPool::ThreadTasks::run() {
    for (;;) {
        std::function<void()> task;
        std::pair<CompletionCallback, void*> callback;
        {
            std::unique_lock<std::mutex> lock(_queueLock);
            _wakeUp.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // stop empties both queues under the lock, so a woken worker with no task returns
            // instead of draining them.
            if (_tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            callback = std::move(_callbacks.front());
            _callbacks.pop();
        }
        // Runs outside the lock so enqueue never waits on a task; an empty task is skipped, but
        // its callback is still posted.
        if (task) task();
        _pool.postToEngineThread([callback = std::move(callback)] {
            if (callback.first) callback.first(callback.second);
        });
    }
}

}  // namespace dk
