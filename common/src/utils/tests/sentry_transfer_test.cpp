// The client end to end: installed over a real queue with the request layer's test worker and the
// machine's libcurl, posting to a small event store on 127.0.0.1 that each test starts and ends.
// An event log message becomes one POST that parses back into the event, also when its text is
// not UTF-8, the store's reply with a member more is warned of and accepted, and its 429 stops
// the events that follow.
#include "utils/SentryAPI.h"

#include "logging/log_message.h"
#include "logging/log_stream.h"
#include "logging/log_system.h"
#include "net/NetQueue.h"
#include "net/NetRequest.h"
#include "net/tests/loopback_server.h"
#include "net/tests/test_worker.h"
#include "reflection/error_scope.h"
#include "reflection/json_reader.h"
#include "reflection/parse_json_strict.h"
#include "sentry_log_line.h"
#include "utils/sentry_schema.h"
#include "utils/text_conversions.h"

#include <gmock/gmock.h>
#include <json/reader.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sentry {
namespace {

using namespace std::chrono_literals;
using ostrel::net::NetQueue;
using ostrel::net::NetRequest;
using ostrel::net::testing::LoopbackServer;
using ostrel::net::testing::TestWorker;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing::IsSentryApiLine;

// Keeps the reply body of a request of the test's own.
struct BodyHandler : ostrel::net::NetHandler {
    int onResponse(NetRequest&) override { return 0; }
    int onData(NetRequest&, const char* data, size_t size) override {
        body.append(data, size);
        return 0;
    }
    void onProgress(NetRequest&, int64_t, int64_t) override {}
    std::string body;
};

class SentryTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The machine's proxy settings must not take loopback traffic elsewhere.
        setenv("no_proxy", "*", 1);
        ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
        if (!ostrel::net::curlApi.bound) {
            ASSERT_TRUE(ostrel::net::CurlApi::bind(
                {&::curl_multi_add_handle, &::curl_multi_remove_handle, &::curl_easy_init,
                 &::curl_easy_cleanup, &::curl_easy_setopt, &::curl_easy_getinfo,
                 &::curl_slist_append, &::curl_slist_free_all, &::curl_version_info}));
        }
    }
    static void TearDownTestSuite() { curl_global_cleanup(); }

    void SetUp() override {
        ASSERT_TRUE(server.running());
        // The worker's thread logs too, so the lines are kept under a lock of the test's own.
        logging::logSystem->setSink([this](std::string_view line) {
            {
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.emplace_back(line);
            }
            linesChanged.notify_all();
        });
        worker.emplace(queue);
        client.projectKey = "0123456789abcdef0123456789abcdef";
        client.enabled = true;
        client.queue = &queue;
    }

    void TearDown() override {
        uninstall();
        // Every request the worker took has ended before the client goes.
        worker.reset();
        logging::logSystem->setSink(logging::bufferLogLine);
    }

    void install(const std::string& storePath) {
        client.storeUrl = server.url(storePath);
        std::lock_guard<std::mutex> lock(logging::sentryClientMutex);
        logging::sentryClient = &client;
    }
    void uninstall() {
        std::lock_guard<std::mutex> lock(logging::sentryClientMutex);
        logging::sentryClient = nullptr;
    }

    // Waits until a line that the matcher accepts has been written.
    template <typename Matcher> bool waitForLine(Matcher matcher) {
        std::unique_lock<std::mutex> lock(linesMutex);
        return linesChanged.wait_for(lock, 30s,
                                     [&] { return ::testing::Matches(Contains(matcher))(lines); });
    }

    std::vector<std::string> linesSoFar() {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines;
    }

    // Every request the store has kept, once every request the worker took has ended.
    Json::Value received() {
        worker.reset();
        worker.emplace(queue);
        auto request =
            std::make_shared<NetRequest>(ostrel::net::RequestMethod::Get, server.url("/received"));
        auto handler = std::make_shared<BodyHandler>();
        request->setHandler(handler);
        std::future<int> done = request->completion.get_future();
        queue.enqueue(request);
        EXPECT_EQ(done.wait_for(30s), std::future_status::ready) << "the store did not answer";
        Json::Value kept;
        std::istringstream text(handler->body);
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &kept, &errors))
            << errors;
        return kept;
    }

    // The event that a kept request carries, read back strictly.
    static details::SentryMessage eventIn(const Json::Value& post) {
        const std::string body = post["body"].asString();
        details::SentryMessage event;
        reflection::OwningErrorScope scope([] { return std::string("event"); });
        const Json::Value json = reflection::parseJsonStrict(body.data(), body.size(), scope);
        reflection::fromJson(*details::typeOfSentryMessage(), &event, json, scope);
        EXPECT_FALSE(scope.hasErrors()) << body;
        return event;
    }

    void logEvent(int line, const std::string& text) {
        logging::makeEventLogMessage(logging::Error, __FILE__, sizeof __FILE__ - 1, line)
                .adopt(logging::makeLogStream(logging::Error, __FILE__, sizeof __FILE__ - 1, line))
            << text;
    }

    LoopbackServer server;
    NetQueue queue;
    SentryClient client;
    std::optional<TestWorker> worker;

    std::mutex linesMutex;
    std::condition_variable linesChanged;
    std::vector<std::string> lines;
};

TEST_F(SentryTransferTest, AnEventLogMessageBecomesOnePostThatParsesBackIntoTheEvent) {
    install("/store/ok/");
    logging::makeBreadcrumbLogMessage(logging::Info, __FILE__, sizeof __FILE__ - 1, 7, 14,
                                      "default")
            .adopt(logging::makeLogStream(logging::Info, __FILE__, sizeof __FILE__ - 1, 7))
        << "checking the launcher";
    logEvent(42, "the swap failed");

    // The store's reply holds "received" besides "id": one warning, and the read succeeds.
    ASSERT_TRUE(waitForLine(
        IsSentryApiLine("Warning", "Deserializing account response.received: Unknown key")));
    uninstall();
    const Json::Value kept = received();
    ASSERT_EQ(kept.size(), 1u);
    const Json::Value& post = kept[0];
    EXPECT_EQ(post["method"].asString(), "POST");
    EXPECT_EQ(post["path"].asString(), "/store/ok/");
    EXPECT_EQ(post["headers"]["Content-Type"].asString(), "application/json");
    EXPECT_EQ(post["headers"]["X-Sentry-Auth"].asString(),
              makeAuthHeader(client.projectKey, sentryClientId));

    const details::SentryMessage event = eventIn(post);
    EXPECT_EQ(event.culprit, "sentry_transfer_test.cpp(42)");
    EXPECT_EQ(event.message, "sentry_transfer_test.cpp(42) the swap failed");
    EXPECT_EQ(event.level, "error");
    ASSERT_EQ(event.breadcrumbs.count("values"), 1u);
    EXPECT_THAT(event.breadcrumbs.at("values").front().message,
                ::testing::EndsWith("sentry_transfer_test.cpp(7)] checking the launcher"));
    {
        std::lock_guard<std::mutex> lock(client.templateMutex);
        EXPECT_EQ(event.event_id, client.eventTemplate.event_id);
        EXPECT_EQ(event.timestamp, client.eventTemplate.timestamp);
    }

    // The warning is the handler's only line.
    std::vector<std::string> handlerLines;
    for (const std::string& line : linesSoFar()) {
        if (line.find("SentryAPI.cpp(") != std::string::npos) {
            handlerLines.push_back(line);
        }
    }
    EXPECT_THAT(handlerLines,
                ElementsAre(IsSentryApiLine(
                    "Warning", "Deserializing account response.received: Unknown key")));
    EXPECT_EQ(client.backOffDeadline.load(), 0);
}

TEST_F(SentryTransferTest, TextThatIsNotUtf8ReachesTheStoreWithItsNeighboursAroundReplacements) {
    install("/store/ok/");
    // A Latin-1 byte, and the form that a lone trail surrogate of wide text is logged in.
    const std::string text =
        "caf\xE9 ok, " + util::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xDC00))) + "!";
    ASSERT_EQ(text, "caf\xE9 ok, \xED\xB0\x80!");
    logEvent(43, text);
    ASSERT_TRUE(waitForLine(
        IsSentryApiLine("Warning", "Deserializing account response.received: Unknown key")));
    uninstall();
    const Json::Value kept = received();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(eventIn(kept[0]).message,
              std::string("sentry_transfer_test.cpp(43) caf\xEF\xBF\xBD ok, "
                          "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"));
    // Only the event is repaired; the log keeps the text as it was.
    EXPECT_THAT(linesSoFar(),
                Contains(::testing::EndsWith("sentry_transfer_test.cpp(43)] " + text)));
}

TEST_F(SentryTransferTest, TheStoresRetryAfterStopsTheNextEvents) {
    install("/store/limited/");
    const int64_t before = currentUnixMilliseconds();
    logEvent(1, "first");
    ASSERT_TRUE(waitForLine(IsSentryApiLine(
        "Info", "Rate limiting activated (429). Instructed to back off for 120 seconds.")));
    const int64_t after = currentUnixMilliseconds();
    EXPECT_GE(client.backOffDeadline.load(), before + 120000);
    EXPECT_LE(client.backOffDeadline.load(), after + 120000);

    logEvent(2, "second");
    logEvent(3, "third");
    uninstall();
    const Json::Value kept = received();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(kept[0]["body"].asString(), ::testing::HasSubstr("first"));
}

} // namespace
} // namespace sentry
