// The request queue and its entries, and the set-up of an entry's libcurl transfer with the
// callbacks through which libcurl reports to the request.
//
// A creator hands a complete request to NetQueue::enqueue. The queue wraps it in an entry and,
// while it accepts requests, keeps the entry (newest at the front) for the worker that runs
// transfers; otherwise it ends the request at once with status 6. The worker (not part of this
// layer) takes an entry, starts it on its multi handle, drives the transfer, fills the response,
// calls the handler's onResponse, stops and deletes the entry and fulfils the request, in that
// order, and never holds the queue's mutex while it starts, drives or stops transfers: the set-up
// and the callbacks write log statements that an installed error-reporting client turns into new
// requests on the same queue. Every libcurl call goes through CurlApi.
#pragma once

#include "net/CurlApi.h"
#include "net/NetRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel::net {

class NetQueue;

// A queue entry: the request and, once accepted, the queue it came from.
struct ANetRequestInternal {
    std::shared_ptr<NetRequest> request;
    NetQueue* queue = nullptr;

    // Sets the transfer up and adds it to the multi handle; returns the CURLMcode of the adding.
    virtual int start(const std::string& userAgent, CURLM* const& multi) = 0;
    // Takes the transfer out of the multi handle and releases it.
    virtual void stop(CURLM* const& multi) = 0;
    virtual ~ANetRequestInternal() = default;
};

// The entry the queue makes. Everything but request is used only by the thread that runs the
// entry's transfer (start, callbacks, stop, deletion).
struct NetRequestInternal : ANetRequestInternal {
    // Index in the request's body of the next byte to upload.
    uint32_t readPosition = 0;
    // libcurl writes a terminated failure text here when a transfer fails.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;

    int start(const std::string& userAgent, CURLM* const& multi) override;
    void stop(CURLM* const& multi) override;
    // Releases the handle and the header list (an entry whose handle is in a multi handle is
    // stopped first), then the request.
    ~NetRequestInternal() override;
};

class NetQueue {
public:
    NetQueue() = default;
    NetQueue(const NetQueue&) = delete;
    NetQueue& operator=(const NetQueue&) = delete;
    // Deletes the entries that no worker took.
    ~NetQueue();

    // Wraps the request in a new entry and pushes it. The caller learns how the request ends
    // only through its handler and completion.
    void enqueue(std::shared_ptr<NetRequest> request);
    // Takes over the entry: keeps it at the front of pending and wakes one waiter, or, when the
    // queue does not accept requests, ends its request at once with status 6 (onResponse,
    // deletion of the entry, fulfilment), all of it under mutex.
    void push(ANetRequestInternal* entry);

    // Guards pending and every decision taken on accepting. It is held while a refused request's
    // onResponse runs, so such a handler must not call into this queue, not even through a log
    // statement that becomes a new request; a worker does not hold it while it starts, drives or
    // stops transfers.
    std::mutex mutex;
    // True while a worker takes entries; false (as made) refuses every request with status 6.
    std::atomic<bool> accepting{false};
    // Front: the newest entry; back: the oldest. The queue owns the entries in it.
    std::deque<ANetRequestInternal*> pending;
    // Notified once (one waiter) after each insertion into pending.
    std::condition_variable condition;
};

// A new transfer handle configured for the entry's request, or null when libcurl made none. The
// caller owns the handle; the header list it builds is stored in the entry. An exception from a
// log statement or an allocation passes to the caller after the handle has been cleaned up.
CURL* createEasyHandle(NetRequestInternal& entry, const std::string& userAgent);

// libcurl's callbacks; each receives the entry as its user pointer and never throws.
size_t onCurlWrite(char* buffer, size_t size, size_t count, void* user);
size_t onCurlRead(char* buffer, size_t size, size_t count, void* user);
size_t onCurlHeader(char* buffer, size_t size, size_t count, void* user);
int onCurlProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow);
int onCurlSeek(void* user, curl_off_t offset, int origin);

// Moves readPosition to target when it lies within the body (its size included) and returns 0;
// otherwise logs, leaves readPosition and returns 1.
int checkedSeek(const std::string& body, uint32_t& readPosition, int64_t target);

} // namespace ostrel::net
