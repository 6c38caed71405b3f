/*
 * A single thread moves entries from the queue to a libcurl multi handle and ends each one through
 * finish, whether its transfer completed or its start failed. The queue's mutex covers the pending
 * list and the stop flag, and it is released before any libcurl work. Destruction sets the flag,
 * wakes the thread and joins it before the multi handle goes.
 */
#include "test_worker.h"

#include <memory>
#include <mutex>
#include <vector>

namespace ostrel::net::testing {

TestWorker::TestWorker(NetQueue& queue, std::string userAgent)
    : queue(queue), userAgent(std::move(userAgent)), multi(curl_multi_init()) {
    queue.accepting = true;
    thread = std::thread([this] { run(); });
}

TestWorker::~TestWorker() {
    {
        std::lock_guard lock(queue.mutex);
        queue.accepting = false;
        // The flag changes under the mutex, so the thread cannot miss the notification between
        // testing its condition and falling asleep.
        stopping = true;
    }
    queue.condition.notify_all();
    thread.join();
    curl_multi_cleanup(multi);
}

void TestWorker::run() {
    int active = 0;
    for (;;) {
        std::vector<ANetRequestInternal*> taken;
        {
            std::unique_lock lock(queue.mutex);
            if (active == 0) {
                queue.condition.wait(lock, [&] { return stopping || !queue.pending.empty(); });
            }
            while (!queue.pending.empty()) {
                taken.push_back(queue.pending.back());
                queue.pending.pop_back();
            }
            // Stopping alone does not end the loop: transfers still running and entries just taken
            // are finished first.
            if (stopping && active == 0 && taken.empty()) {
                return;
            }
        }
        for (ANetRequestInternal* base : taken) {
            auto* entry = static_cast<NetRequestInternal*>(base);
            const int added = entry->start(userAgent, multi);
            if (added == CURLM_OK) {
                ++active;
            } else {
                finish(entry, notStartedStatus + added);
            }
        }
        if (active == 0) {
            continue;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            char* privatePointer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privatePointer);
            // The result is copied first because libcurl's message does not outlive the removal of
            // its handle.
            const CURLcode result = message->data.result;
            --active;
            finish(reinterpret_cast<NetRequestInternal*>(privatePointer),
                   result == CURLE_OK ? 1 : failedStatus + result);
        }
        if (active > 0) {
            // New entries do not wake this poll, so the 50 ms limit bounds how long they wait
            // beside a running transfer.
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
    }
}

void TestWorker::finish(NetRequestInternal* entry, int status) {
    // This copy keeps the request alive after the entry is deleted. Fulfilment comes last, so
    // whoever waits on it finds the response complete.
    const std::shared_ptr<NetRequest> request = entry->request;
    NetResponse& response = request->response;
    if (entry->easy) {
        long code = 0;
        curl_easy_getinfo(entry->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code != 0) {
            response.code = static_cast<int32_t>(code);
        }
    }
    if (status == 1 && response.code >= 400) {
        status = httpErrorStatus;
    }
    response.status = status;
    if (status != 1) {
        response.errorText = entry->errorBuffer[0] ? entry->errorBuffer : "transfer failed";
    }
    if (const auto handler = request->handler()) {
        handler->onResponse(*request);
    }
    entry->stop(multi);
    delete entry;
    request->fulfil();
}

} // namespace ostrel::net::testing
