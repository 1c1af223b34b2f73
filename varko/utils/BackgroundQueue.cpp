// The background queue: one worker thread, started on first use, sleeping while there is no work.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "varko/utils/Dispatch.h"

namespace varko {

namespace {

class BackgroundQueue {
public:
    // Never destroyed, and its thread never joined: it may be asleep or busy when the process ends.
    static BackgroundQueue& instance() {
        static BackgroundQueue* queue = new BackgroundQueue();
        return *queue;
    }

    void post(const std::function<void()>& function) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _functions.push_back(function);
        }
        _wake.notify_one();
    }

private:
    BackgroundQueue() {
        std::thread([this] { work(); }).detach();
    }

    void work() {
        while (true) {
            std::function<void()> function;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [this] { return !_functions.empty(); });
                function = std::move(_functions.front());
                _functions.pop_front();
            }
            if (function) function();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _functions;
};

}  // namespace

void runInBackground(const std::function<void()>& function) { BackgroundQueue::instance().post(function); }

}  // namespace varko
