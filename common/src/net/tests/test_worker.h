// The transfer tests' own worker for a NetQueue, standing in for the program that would run the
// request layer: while it lives the queue accepts requests, and its thread takes entries oldest
// first, starts them on its multi handle, drives the transfers, and ends each one as the layer
// expects (response filled, onResponse, stop, deletion, fulfilment), never holding the queue's
// mutex while it starts, drives or stops a transfer. The caller binds CurlApi first.
#pragma once

#include "net/NetQueue.h"

#include <curl/curl.h>

#include <string>
#include <thread>

namespace ostrel::net::testing {

class TestWorker {
public:
    // The status of a transfer that ended with a libcurl failure: this plus the CURLcode.
    static constexpr int failedStatus = 100;
    // The status of an entry whose start failed: this plus the CURLMcode.
    static constexpr int notStartedStatus = 200;
    // The status of a completed exchange whose reply has an HTTP status of 400 or more, so that a
    // handler tells it from a success (1) and acts on its code.
    static constexpr int httpErrorStatus = 300;

    explicit TestWorker(NetQueue& queue, std::string userAgent = "tollwick-tests/1.0");
    // Stops accepting and returns once every entry it took has ended.
    ~TestWorker();
    TestWorker(const TestWorker&) = delete;
    TestWorker& operator=(const TestWorker&) = delete;

private:
    void run();
    void finish(NetRequestInternal* entry, int status);

    NetQueue& queue;
    const std::string userAgent;
    CURLM* const multi;
    // Guarded by queue.mutex.
    bool stopping = false;
    std::thread thread;
};

} // namespace ostrel::net::testing
