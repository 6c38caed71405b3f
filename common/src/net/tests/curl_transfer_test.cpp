// Real transfers: the table bound to the machine's libcurl, the tests' own worker, and the
// loopback server that each test starts and ends. Uploads arrive whole, a redirect rewinds the
// upload through the seek callback, reply header lines are captured exactly whatever their line
// ends, the reply body reaches onData, and a cancelled request stops its transfer.
#include "loopback_server.h"
#include "test_worker.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>

namespace ostrel::net::testing {
namespace {

using namespace std::chrono_literals;
using Headers = std::map<std::string, std::string>;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Pair;

struct CollectingHandler : NetHandler {
    int onResponse(NetRequest&) override {
        ++responses;
        return 0;
    }
    int onData(NetRequest& request, const char* data, size_t size) override {
        received.append(data, size);
        if (cancelAfterFirstPiece) {
            request.cancelled.exchange(1);
        }
        return 0;
    }
    void onProgress(NetRequest&, int64_t done, int64_t total) override {
        ++progressReports;
        maxDone = std::max(maxDone, done);
        maxTotal = std::max(maxTotal, total);
    }
    bool cancelAfterFirstPiece = false;
    int responses = 0;
    std::string received;
    int progressReports = 0;
    int64_t maxDone = 0;
    int64_t maxTotal = 0;
};

// Bytes that differ from piece to piece, so a repeated or lost piece shows.
std::string patternedBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
    }
    return body;
}

// Without printing bodies of many kilobytes.
void expectSameBytes(const std::string& received, const std::string& sent) {
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "the bytes differ";
}

class CurlTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The machine's proxy settings must not take loopback traffic elsewhere.
        setenv("no_proxy", "*", 1);
        ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
        if (!curlApi.bound) {
            ASSERT_TRUE(CurlApi::bind({&::curl_multi_add_handle, &::curl_multi_remove_handle,
                                       &::curl_easy_init, &::curl_easy_cleanup, &::curl_easy_setopt,
                                       &::curl_easy_getinfo, &::curl_slist_append,
                                       &::curl_slist_free_all, &::curl_version_info}));
        }
    }
    static void TearDownTestSuite() { curl_global_cleanup(); }

    void SetUp() override {
        ASSERT_TRUE(server.running());
        worker.emplace(queue);
    }

    std::shared_ptr<NetRequest> makeRequest(RequestMethod method, const std::string& path) {
        auto request = std::make_shared<NetRequest>(method, server.url(path));
        request->setHandler(handler);
        return request;
    }

    // Queues the request and waits for its end.
    void run(const std::shared_ptr<NetRequest>& request) {
        std::future<int> done = request->completion.get_future();
        queue.enqueue(request);
        ASSERT_EQ(done.wait_for(30s), std::future_status::ready) << "the transfer did not end";
        EXPECT_EQ(done.get(), 1);
        EXPECT_EQ(handler->responses, 1);
    }

    LoopbackServer server;
    NetQueue queue;
    std::optional<TestWorker> worker;
    std::shared_ptr<CollectingHandler> handler = std::make_shared<CollectingHandler>();
};

TEST_F(CurlTransferTest, APostBodyArrivesWholeAndTheReplyBodyReachesOnData) {
    auto request = makeRequest(RequestMethod::Post, "/echo");
    request->body = patternedBody(200'000);
    request->setContentType("application/octet-stream");
    request->cookies = {{"session", "s1"}, {"lang", "en"}};
    request->timeoutMs = 20000;
    run(request);

    EXPECT_EQ(request->response.status, 1) << request->response.errorText;
    EXPECT_EQ(request->response.code, 200);
    expectSameBytes(handler->received, request->body);
    const Headers& headers = request->response.headers;
    EXPECT_THAT(headers, Contains(Pair("X-Method", "POST")));
    EXPECT_THAT(headers, Contains(Pair("X-Received-Length", "200000")));
    EXPECT_THAT(headers, Contains(Pair("X-Content-Type", "application/octet-stream")));
    EXPECT_THAT(headers, Contains(Pair("X-User-Agent", "tollwick-tests/1.0")));
    // libcurl picks the order of the cookies.
    EXPECT_THAT(headers,
                Contains(Pair("X-Cookie", AnyOf("lang=en; session=s1", "session=s1; lang=en"))));
    EXPECT_GT(handler->progressReports, 0);
    EXPECT_EQ(handler->maxTotal, 400'000);
    EXPECT_EQ(handler->maxDone, 400'000);
}

TEST_F(CurlTransferTest, APutSendsItsBodyToo) {
    auto request = makeRequest(RequestMethod::Put, "/echo");
    request->body = "put body";
    run(request);
    EXPECT_EQ(request->response.status, 1) << request->response.errorText;
    EXPECT_EQ(handler->received, "put body");
    EXPECT_THAT(request->response.headers, Contains(Pair("X-Method", "PUT")));
}

TEST_F(CurlTransferTest, AnEmptyPostSendsNoBytes) {
    auto request = makeRequest(RequestMethod::Post, "/echo");
    run(request);
    EXPECT_EQ(request->response.status, 1) << request->response.errorText;
    EXPECT_EQ(request->response.code, 200);
    EXPECT_THAT(request->response.headers, Contains(Pair("X-Received-Length", "0")));
    EXPECT_EQ(handler->received, "");
}

TEST_F(CurlTransferTest, ARedirectSendsTheWholeUploadAgainFromItsStart) {
    auto request = makeRequest(RequestMethod::Post, "/redirect");
    request->body = patternedBody(100'000);
    run(request);

    EXPECT_EQ(request->response.status, 1) << request->response.errorText;
    EXPECT_EQ(request->response.code, 200);
    expectSameBytes(handler->received, request->body);
    const Headers& headers = request->response.headers;
    // The first reply got the whole body, and so did the second after the rewind.
    EXPECT_THAT(headers, Contains(Pair("X-Upload-Length", "100000")));
    EXPECT_THAT(headers, Contains(Pair("X-Received-Length", "100000")));
    // A field of the last reply replaces the earlier one; one only the first had remains.
    EXPECT_THAT(headers, Contains(Pair("X-Stage", "final")));
    EXPECT_THAT(headers, Contains(Pair("X-Only-First", "yes")));
    EXPECT_THAT(headers, Contains(Pair("Location", "/echo")));
}

TEST_F(CurlTransferTest, ReplyHeaderLinesAreCapturedExactlyWhateverTheirLineEnds) {
    const Headers expected = {{"Content-Length", "2"},
                              {"X-Mixed-Case", "Value With  Two Blanks"},
                              {"retry-after", "120"},
                              {"X-Trailing", "v "},
                              {"X-Repeated", "second"}};
    for (const std::string path : {"/headers", "/headers?lf"}) {
        SCOPED_TRACE(path);
        handler = std::make_shared<CollectingHandler>();
        auto request = makeRequest(RequestMethod::Get, path);
        run(request);
        EXPECT_EQ(request->response.status, 1) << request->response.errorText;
        EXPECT_EQ(request->response.headers, expected);
        EXPECT_EQ(handler->received, "ok");
    }
}

TEST_F(CurlTransferTest, ACancelledRequestStopsItsTransfer) {
    handler->cancelAfterFirstPiece = true;
    auto request = makeRequest(RequestMethod::Get, "/slow");
    const auto started = std::chrono::steady_clock::now();
    run(request);
    EXPECT_EQ(request->response.status, TestWorker::failedStatus + CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(request->response.code, 200);
    EXPECT_FALSE(request->response.errorText.empty());
    EXPECT_LT(handler->received.size(), 100'000u);
    EXPECT_FALSE(handler->received.empty());
    // The whole body would take five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

} // namespace
} // namespace ostrel::net::testing
