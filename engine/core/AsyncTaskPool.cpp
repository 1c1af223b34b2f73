#include "engine/core/AsyncTaskPool.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace dk {

namespace {
AsyncTaskPool* s_pool = nullptr;

void postToEngineThread(std::function<void()> function) {
    Director* director = Director::getInstance();
    if (director != nullptr && director->getScheduler() != nullptr) {
        director->getScheduler()->runOnEngineThread(std::move(function));
    }
}
}  // namespace

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (s_pool == nullptr) s_pool = new (std::nothrow) AsyncTaskPool();
    return s_pool;
}

void AsyncTaskPool::destroyInstance() {
    delete s_pool;
    s_pool = nullptr;
}

AsyncTaskPool::AsyncTaskPool() = default;

AsyncTaskPool::~AsyncTaskPool() = default;

void AsyncTaskPool::enqueue(TaskType type, CompletionCallback callback, void* parameter, std::function<void()> task) {
    int index = static_cast<int>(type);
    if (index < 0 || index >= kTaskTypeCount) return;
    _threadTasks[index].enqueue(std::move(callback), parameter, std::move(task));
}

AsyncTaskPool::ThreadTasks::ThreadTasks() {
    // Started here, once the queues, lock and condition variable it uses exist.
    _worker = std::thread([this] { run(); });
}

AsyncTaskPool::ThreadTasks::~ThreadTasks() {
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
            if (_tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            callback = std::move(_callbacks.front());
            _callbacks.pop();
        }
        if (task) task();
        postToEngineThread([callback = std::move(callback)] {
            if (callback.first) callback.first(callback.second);
        });
    }
}

}  // namespace dk
