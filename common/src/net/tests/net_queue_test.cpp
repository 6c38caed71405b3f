// The request queue: refused requests end at once on the caller's thread under the queue's
// mutex, accepted ones wait newest first for a worker, and the entries hold what they should.
#include "net/NetQueue.h"

#include "logging/tests/held_elsewhere.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

namespace ostrel::net {
namespace {

using namespace std::chrono_literals;

// Records what the request looked like when onResponse ran, and whether the queue's mutex was
// held then.
struct RecordingHandler : NetHandler {
    explicit RecordingHandler(NetQueue& queue) : queue(queue) {}

    int onResponse(NetRequest& request) override {
        ++responses;
        status = request.response.status;
        code = request.response.code;
        mutexFree = !logging::testing::heldElsewhere(queue.mutex);
        completedBefore =
            completion.valid() && completion.wait_for(0s) == std::future_status::ready;
        return 17;
    }
    int onData(NetRequest&, const char*, size_t) override { return 0; }
    void onProgress(NetRequest&, int64_t, int64_t) override {}

    NetQueue& queue;
    std::future<int> completion;
    int responses = 0;
    int status = -1;
    int code = 0;
    bool mutexFree = true;
    bool completedBefore = false;
};

std::shared_ptr<NetRequest> makeRequest() {
    auto request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.com/");
    request->body = "{}";
    return request;
}

TEST(NetQueue, ARefusedRequestEndsWithStatusSixBeforeEnqueueReturns) {
    NetQueue queue;
    ASSERT_FALSE(queue.accepting);
    auto request = makeRequest();
    auto handler = std::make_shared<RecordingHandler>(queue);
    handler->completion = request->completion.get_future();
    request->setHandler(handler);

    queue.enqueue(request);

    EXPECT_EQ(handler->responses, 1);
    EXPECT_EQ(handler->status, 6);
    EXPECT_EQ(handler->code, -100);
    EXPECT_FALSE(handler->mutexFree) << "onResponse must run under the queue's mutex";
    EXPECT_FALSE(handler->completedBefore) << "completion is fulfilled after onResponse";
    ASSERT_EQ(handler->completion.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(handler->completion.get(), 1);
    EXPECT_TRUE(queue.pending.empty());
    EXPECT_EQ(request->response.status, 6);
    EXPECT_EQ(request->response.code, -100);
    EXPECT_EQ(request->response.errorText, "");
    // The entry and the queue's copies are gone.
    EXPECT_EQ(request.use_count(), 1);
    EXPECT_EQ(handler.use_count(), 2);
}

TEST(NetQueue, ARefusedRequestWithoutHandlerIsFulfilled) {
    NetQueue queue;
    auto request = makeRequest();
    std::future<int> completion = request->completion.get_future();
    queue.enqueue(request);
    EXPECT_EQ(request->response.status, 6);
    EXPECT_EQ(completion.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(completion.get(), 1);
    EXPECT_EQ(request.use_count(), 1);
}

// An entry that notes when it is deleted, to see the refused branch's order.
struct NotingEntry : ANetRequestInternal {
    int start(const std::string&, CURLM* const&) override { return 0; }
    void stop(CURLM* const&) override {}
    ~NotingEntry() override {
        deleted = true;
        fulfilledAtDeletion = completion->wait_for(0s) == std::future_status::ready;
    }
    std::future<int>* completion = nullptr;
    static inline bool deleted = false;
    static inline bool fulfilledAtDeletion = true;
};

TEST(NetQueue, ARefusedEntryIsDeletedBeforeItsRequestIsFulfilled) {
    NetQueue queue;
    auto request = makeRequest();
    std::future<int> completion = request->completion.get_future();
    auto* entry = new NotingEntry;
    entry->request = request;
    entry->completion = &completion;
    queue.push(entry);
    EXPECT_TRUE(NotingEntry::deleted);
    EXPECT_FALSE(NotingEntry::fulfilledAtDeletion);
    EXPECT_EQ(completion.wait_for(0s), std::future_status::ready);
}

TEST(NetQueue, AcceptedRequestsWaitNewestFirstInFreshEntries) {
    NetQueue queue;
    queue.accepting = true;
    std::shared_ptr<NetRequest> requests[] = {makeRequest(), makeRequest(), makeRequest()};
    for (const auto& request : requests) {
        queue.enqueue(request);
    }
    ASSERT_EQ(queue.pending.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* entry = dynamic_cast<NetRequestInternal*>(queue.pending[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->request, requests[2 - i]);
        EXPECT_EQ(entry->queue, &queue);
        EXPECT_EQ(entry->readPosition, 0u);
        EXPECT_EQ(entry->easy, nullptr);
        EXPECT_EQ(entry->headerList, nullptr);
        for (const char byte : entry->errorBuffer) {
            ASSERT_EQ(byte, 0);
        }
        EXPECT_EQ(requests[i]->response.status, 0);
        EXPECT_EQ(requests[i]->response.code, -100);
        EXPECT_EQ(requests[i].use_count(), 2);
    }
}

TEST(NetQueue, EachAcceptedRequestWakesAWaiter) {
    NetQueue queue;
    queue.accepting = true;
    // A worker-like waiter that takes the oldest entry each time it is woken.
    std::promise<std::vector<std::shared_ptr<NetRequest>>> taken;
    std::thread waiter([&] {
        std::vector<std::shared_ptr<NetRequest>> requests;
        std::unique_lock lock(queue.mutex);
        while (requests.size() < 3) {
            // Without a notification the wait times out, even though an entry is there.
            while (queue.pending.empty()) {
                if (queue.condition.wait_for(lock, 5s) == std::cv_status::timeout) {
                    taken.set_value(requests);
                    return;
                }
            }
            std::unique_ptr<ANetRequestInternal> entry(queue.pending.back());
            queue.pending.pop_back();
            requests.push_back(entry->request);
        }
        taken.set_value(requests);
    });
    std::shared_ptr<NetRequest> requests[] = {makeRequest(), makeRequest(), makeRequest()};
    for (const auto& request : requests) {
        queue.enqueue(request);
        std::this_thread::sleep_for(10ms);
    }
    const auto received = taken.get_future().get();
    waiter.join();
    EXPECT_THAT(received, ::testing::ElementsAre(requests[0], requests[1], requests[2]));
}

TEST(NetQueue, DestroyingTheQueueDeletesTheEntriesNoWorkerTook) {
    auto request = makeRequest();
    {
        NetQueue queue;
        queue.accepting = true;
        queue.enqueue(request);
        queue.enqueue(request);
        EXPECT_EQ(request.use_count(), 3);
    }
    EXPECT_EQ(request.use_count(), 1);
}

} // namespace
} // namespace ostrel::net
