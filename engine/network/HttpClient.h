#pragma once
// Performs HTTP requests one at a time, in the order they were sent, on one worker thread, and hands
// every response back on the engine thread, where the request's callback runs. The worker starts
// with the first request, sleeps while there is nothing to do and is never stopped: the client
// lives as long as the process.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"

namespace dk {
class Scheduler;
}

namespace dk::network {

class HttpCookieJar;
class HttpRequest;

class HttpClient {
public:
    // Made on the first call (on the engine thread), with the director's scheduler; null only when
    // it cannot be allocated.
    static HttpClient* getInstance();

    // Queues the request (retaining it until its callback has returned) and returns at once. A null
    // request is ignored. Engine thread only.
    void send(HttpRequest* request);

    // Seconds allowed for connecting (30 by default).
    // The settings below take a lock: any thread may call them; a request uses the values the worker
    // reads when it starts that request.
    void setConnectTimeout(int seconds);
    int getConnectTimeout();
    // Seconds a transfer may go without receiving anything before it fails (60 by default).
    void setReadTimeout(int seconds);
    int getReadTimeout();

    // While a cookie file name is set, the jar's cookie for a request's address goes out with it,
    // the cookies of each response are kept, and the jar is written to the file after every response
    // that set one. Empty (the default): no cookie goes out or is kept.
    void setCookieFileName(const std::string& fileName);
    std::string getCookieFileName();
    // A file of certificate authorities trusted instead of the system's; empty (the default): the
    // system's.
    void setCertificateFileName(const std::string& fileName);
    std::string getCertificateFileName();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    // What the worker learnt about one request, waiting for the engine thread.
    struct Outcome {
        HttpRequest* request = nullptr;  // the reference taken by send
        bool succeeded = false;
        std::int64_t code = -1;
        std::string header;
        std::vector<char> data;
        std::string error;
    };

    HttpClient();
    virtual ~HttpClient();

    // Engine thread: holds the current director's scheduler.
    void followDirectorScheduler();
    void startWorker();
    void workerLoop();
    void perform(HttpRequest* request, Outcome& outcome);
    // Engine thread: delivers the oldest finished response.
    void deliverOne();

    bool _workerStarted = false;

    std::mutex _timeoutMutex;
    int _connectTimeout = 30;
    int _readTimeout = 60;

    // The director's scheduler, retained; taken again by send when the director was made anew.
    std::mutex _schedulerMutex;
    RefPtr<Scheduler> _scheduler;

    std::mutex _requestMutex;
    std::condition_variable _sleepCondition;
    std::deque<HttpRequest*> _requests;

    std::mutex _responseMutex;
    std::deque<Outcome> _responses;

    std::mutex _fileNameMutex;
    std::string _cookieFileName;
    std::string _certificateFileName;

    // Worker only.
    std::unique_ptr<HttpCookieJar> _cookieJar;
};

}  // namespace dk::network
