// The client over a queue of the test's own that keeps every request it is given: the request
// and its exact body, the culprit and event text of every kind of line, scrubbing, the kept
// breadcrumbs, event ids, and the back-off test at and around the deadline.
#include "utils/SentryAPI.h"

#include "logging/log_message.h"
#include "logging/tests/capturing_sink.h"
#include "net/NetQueue.h"
#include "net/NetRequest.h"
#include "reflection/error_scope.h"
#include "reflection/json_reader.h"
#include "reflection/parse_json_strict.h"
#include "utils/sentry_schema.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sentry {
namespace {

using details::SentryBreadCrumb;
using details::SentryMessage;
using ostrel::net::NetRequest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Both values are expected back unaltered, the URL as the request's target and the key inside its
// X-Sentry-Auth header.
const std::string projectKey = "0123456789abcdef0123456789abcdef";
const std::string storeUrl = "https://reports.example.test/api/7/store/";

int64_t currentUnixSeconds() {
    using namespace std::chrono;
    // The cast drops the fraction of the second. An event stamped between two readings therefore
    // lies between them inclusively, even when all three fall in the same second.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

SentryMessage parseEvent(const std::string& body) {
    // The record has to be made before the descriptor is used: its constructor runs the field
    // registrations that fill typeOfSentryMessage(), and an unfilled descriptor could not guide
    // the reading.
    SentryMessage event;
    reflection::OwningErrorScope scope([] { return std::string("event"); });
    const Json::Value json = reflection::parseJsonStrict(body.data(), body.size(), scope);
    reflection::fromJson(*details::typeOfSentryMessage(), &event, json, scope);
    // A mapping error is reported with the body that caused it but does not end the test; the
    // caller gets whatever was read up to then.
    EXPECT_FALSE(scope.hasErrors()) << body;
    return event;
}

std::vector<std::string> messagesOf(const SentryMessage& event) {
    std::vector<std::string> messages;
    // An event without breadcrumbs is written without that member, so the key may be missing after
    // parsing. The result is then an empty list, where at() would throw.
    if (const auto found = event.breadcrumbs.find("values"); found != event.breadcrumbs.end()) {
        for (const SentryBreadCrumb& crumb : found->second) {
            messages.push_back(crumb.message);
        }
    }
    return messages;
}

// A client set up as an installer would, over a queue that accepts and keeps every request (no
// worker takes them).
class SentryClientTest : public logging::testing::CapturingSinkTest {
protected:
    void SetUp() override {
        CapturingSinkTest::SetUp();
        // The client is wired up but not installed, so by default a test reaches it only through
        // direct calls. Tests that want log statements to feed it call install() themselves.
        queue.accepting = true;
        client.projectKey = projectKey;
        client.storeUrl = storeUrl;
        client.enabled = true;
        client.queue = &queue;
    }
    void TearDown() override {
        // The client is a member of the fixture and dies with it, so the global pointer is cleared
        // first, even when a failed assertion left a test before its own uninstall(). Clearing it
        // twice does no harm.
        uninstall();
        CapturingSinkTest::TearDown();
    }

    void install() {
        // The pointer is changed only under the mutex declared beside it in the logging code, so a
        // log statement that holds the mutex cannot see the client vanish halfway.
        std::lock_guard<std::mutex> lock(logging::sentryClientMutex);
        logging::sentryClient = &client;
    }
    void uninstall() {
        std::lock_guard<std::mutex> lock(logging::sentryClientMutex);
        logging::sentryClient = nullptr;
    }

    // The requests queued since the last call, oldest first.
    std::vector<std::shared_ptr<NetRequest>> takeQueued() {
        std::vector<std::shared_ptr<NetRequest>> requests;
        std::lock_guard<std::mutex> lock(queue.mutex);
        while (!queue.pending.empty()) {
            // The oldest entry sits at the back of the queue, hence the walk from that end. The
            // shared request is copied out before its entry is deleted. With no worker running,
            // the test has to free the entries itself.
            requests.push_back(queue.pending.back()->request);
            delete queue.pending.back();
            queue.pending.pop_back();
        }
        return requests;
    }

    // Sends one line and returns the body of the one request it made.
    std::string bodyOf(const std::string& line, logging::LogLevel level = logging::Error) {
        client.sendEvent(level, line);
        const auto queued = takeQueued();
        EXPECT_EQ(queued.size(), 1u);
        // The count check above does not stop the test, so an empty queue must be handled here;
        // front() on an empty vector would be undefined.
        return queued.empty() ? std::string() : queued.front()->body;
    }

    // Declared before the client, which its requests point into, so it outlives the client.
    ostrel::net::NetQueue queue;
    SentryClient client;
};

TEST(SentryClientIdentityTest, IdentifierAndAuthenticationHeader) {
    EXPECT_EQ(sentryClientId, "sentry-light-native/0.1");
    // "sentry-light-native" has 19 characters and "/0.1" has 4, together 23. The check would catch
    // a stray terminator or blank counted into the constant.
    EXPECT_EQ(sentryClientId.size(), 23u);
    EXPECT_EQ(makeAuthHeader(projectKey, sentryClientId),
              "Sentry sentry_version=7, sentry_key=0123456789abcdef0123456789abcdef, "
              "sentry_client=sentry-light-native/0.1");
    // An empty key still leaves its "sentry_key=" entry and the separators in place.
    EXPECT_EQ(makeAuthHeader("", "c/1"), "Sentry sentry_version=7, sentry_key=, sentry_client=c/1");
}

TEST_F(SentryClientTest, AnEventBecomesOnePostWithItsHeadersLimitAndHandler) {
    client.sendEvent(logging::Error, "[Error: main.cpp(42)] disk full");
    const auto queued = takeQueued();
    // A fatal check, because the next line binds a reference to the first element.
    ASSERT_EQ(queued.size(), 1u);
    const NetRequest& request = *queued.front();
    EXPECT_EQ(request.method, ostrel::net::RequestMethod::Post);
    EXPECT_EQ(request.url, storeUrl);
    // ElementsAre demands exactly these two headers in this order, so an added header fails the
    // test too.
    EXPECT_THAT(request.headers,
                ElementsAre(Pair("Content-Type", "application/json"),
                            Pair("X-Sentry-Auth", makeAuthHeader(projectKey, sentryClientId))));
    // The limit is in milliseconds: 20 seconds for the whole constant.
    EXPECT_EQ(request.timeoutMs, 20000u);
    EXPECT_EQ(request.clientId, "sentry-light-native/0.1");
    EXPECT_NE(request.handler(), nullptr);
    EXPECT_TRUE(request.cookies.empty());
    EXPECT_TRUE(request.pinnedKeyHashes.empty());
    // No worker has taken the request, so its response still has the initial status.
    EXPECT_EQ(request.response.status, 0);
    EXPECT_THAT(lines, IsEmpty()) << "sending logs nothing";
}

TEST_F(SentryClientTest, TheBodyOfAnEventWithoutBreadcrumbs) {
    // The clock is read on both sides of the call because the event's time stamp cannot be known
    // beforehand.
    const int64_t before = currentUnixSeconds();
    const std::string body = bodyOf("[Error: main.cpp(42)] disk \"C:\\x\" full");
    const int64_t after = currentUnixSeconds();
    const SentryMessage event = parseEvent(body);
    EXPECT_GE(event.timestamp, before);
    EXPECT_LE(event.timestamp, after);
    // The id and the time differ from run to run, so they are taken from the parsed event and the
    // rest is compared byte for byte. Members appear in ascending order of name. Empty breadcrumbs
    // and an empty "extra" are left out, while empty tags are written as [] and empty strings as
    // "". In the message each quote gains one backslash and the single backslash of the path is
    // doubled.
    EXPECT_EQ(body, "{\n"
                    "\t\"culprit\" : \"main.cpp(42)\",\n"
                    "\t\"event_id\" : \"" +
                        event.event_id +
                        "\",\n"
                        "\t\"level\" : \"error\",\n"
                        "\t\"message\" : \"main.cpp(42) disk \\\"C:\\\\x\\\" full\",\n"
                        "\t\"platform\" : \"\",\n"
                        "\t\"release\" : \"\",\n"
                        "\t\"tags\" : [],\n"
                        "\t\"timestamp\" : " +
                        std::to_string(event.timestamp) + "\n}");
}

TEST_F(SentryClientTest, TheBodyOfAnEventWithBreadcrumbsAndSettings) {
    // These settings live in the template and are carried into the event; sendEvent itself is
    // given only the level and the line.
    client.eventTemplate.setRelease("2.0.1");
    client.eventTemplate.setPlatform("native");
    client.eventTemplate.setTags({{"os", "windows"}});
    client.eventTemplate.setExtra({{"seat", "3"}});
    client.eventTemplate.addBreadcrumb(
        SentryBreadCrumb("info", 1700000000, "first", "update", "default"));
    // The second breadcrumb has an empty message and category, to show that such fields are
    // written as "" and not left out.
    client.eventTemplate.addBreadcrumb(SentryBreadCrumb("warning", 1700000001, "", "", "default"));
    const std::string body = bodyOf("[Warning: a.cpp(1)] x", logging::Warning);
    const SentryMessage event = parseEvent(body);
    // A container that is not empty opens on a line of its own, one tab deeper for each level. The
    // breadcrumbs keep the order in which they were added, while their members are sorted by name.
    // Each tag is an inner array of name and value.
    EXPECT_EQ(body, "{\n"
                    "\t\"breadcrumbs\" : \n"
                    "\t{\n"
                    "\t\t\"values\" : \n"
                    "\t\t[\n"
                    "\t\t\t{\n"
                    "\t\t\t\t\"category\" : \"update\",\n"
                    "\t\t\t\t\"level\" : \"info\",\n"
                    "\t\t\t\t\"message\" : \"first\",\n"
                    "\t\t\t\t\"timestamp\" : 1700000000,\n"
                    "\t\t\t\t\"type\" : \"default\"\n"
                    "\t\t\t},\n"
                    "\t\t\t{\n"
                    "\t\t\t\t\"category\" : \"\",\n"
                    "\t\t\t\t\"level\" : \"warning\",\n"
                    "\t\t\t\t\"message\" : \"\",\n"
                    "\t\t\t\t\"timestamp\" : 1700000001,\n"
                    "\t\t\t\t\"type\" : \"default\"\n"
                    "\t\t\t}\n"
                    "\t\t]\n"
                    "\t},\n"
                    "\t\"culprit\" : \"a.cpp(1)\",\n"
                    "\t\"event_id\" : \"" +
                        event.event_id +
                        "\",\n"
                        "\t\"extra\" : \n"
                        "\t{\n"
                        "\t\t\"seat\" : \"3\"\n"
                        "\t},\n"
                        "\t\"level\" : \"warning\",\n"
                        "\t\"message\" : \"a.cpp(1) x\",\n"
                        "\t\"platform\" : \"native\",\n"
                        "\t\"release\" : \"2.0.1\",\n"
                        "\t\"tags\" : \n"
                        "\t[\n"
                        "\t\t[\n"
                        "\t\t\t\"os\",\n"
                        "\t\t\t\"windows\"\n"
                        "\t\t]\n"
                        "\t],\n"
                        "\t\"timestamp\" : " +
                        std::to_string(event.timestamp) + "\n}");
}

TEST_F(SentryClientTest, CulpritAndEventTextOfEveryKindOfLine) {
    struct Case {
        const char* name;
        std::string line;
        std::string culprit;
        std::string message;
    };
    // The header ends at the first ']', and the culprit is what follows the last ": " before it,
    // so the time in a normal header is skipped. The event text is the culprit followed by
    // everything after that ']': "main.cpp(42)" and " disk full" give "main.cpp(42) disk full".
    // With no ']', or with fewer than two characters after it, the whole line is the text. Later
    // brackets and colons belong to the text and change nothing.
    const Case cases[] = {
        {"a normal header", "[Error: 2024-05-06 07:08:09.1234567: main.cpp(42)] disk full",
         "main.cpp(42)", "main.cpp(42) disk full"},
        {"the short header", "[Error: main.cpp(42)] disk full", "main.cpp(42)",
         "main.cpp(42) disk full"},
        {"text with brackets and colons", "[Info: a.cpp(7)] got [x]: y] z", "a.cpp(7)",
         "a.cpp(7) got [x]: y] z"},
        {"no ]", "no bracket: at all", "", "no bracket: at all"},
        {"] last", "[Error: main.cpp(42)]", "main.cpp(42)", "[Error: main.cpp(42)]"},
        {"one character after ]", "[Error: main.cpp(42)] ", "main.cpp(42)",
         "[Error: main.cpp(42)] "},
        {"no : before ]", "[word] last", "", " last"},
        {"] first", "] x", "", " x"},
        {": right before ]", "[Error: ] x", "", " x"},
        {"an empty line", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SentryMessage event = parseEvent(bodyOf(c.line));
        EXPECT_EQ(event.culprit, c.culprit);
        // The message is optional and equals a string only when it holds one, so the empty line
        // must yield a message that is present and empty.
        EXPECT_EQ(event.message, c.message);
        // The level comes from bodyOf's default argument. It is "error" even for the line whose
        // header says Info.
        EXPECT_EQ(event.level, "error");
    }
}

TEST_F(SentryClientTest, LevelNamesOfTheEvent) {
    // Count and -1 are not levels a line can have; both must map to "unknown" instead of reading
    // outside a table of names.
    const std::pair<logging::LogLevel, const char*> cases[] = {
        {logging::Debug, "debug"},
        {logging::Info, "info"},
        {logging::Warning, "warning"},
        {logging::Error, "error"},
        {logging::Fatal, "fatal"},
        {logging::Count, "unknown"},
        {static_cast<logging::LogLevel>(-1), "unknown"},
    };
    for (const auto& [level, name] : cases) {
        SCOPED_TRACE(name);
        // The header word "x" is no level name, which shows that the name is derived from the
        // argument alone.
        EXPECT_EQ(parseEvent(bodyOf("[x: a.cpp(1)] y", level)).level, name);
    }
}

TEST_F(SentryClientTest, ScrubbingHidesListedTextButNotTheCulprit) {
    // The culprit is cut from the line as it was given, the text from the scrubbed one. After
    // scrubbing, " ... ... key" follows the ']', and the untouched "main.cpp(42)" is put in front
    // of it.
    client.scrubList = {"main", "secret"};
    const SentryMessage event =
        parseEvent(bodyOf("[Error: 2024-05-06 07:08:09.1234567: main.cpp(42)] secret main key"));
    EXPECT_EQ(event.culprit, "main.cpp(42)");
    EXPECT_EQ(event.message, "main.cpp(42) ... ... key");

    // The text after the header is looked for in the scrubbed line: a pattern that hides the
    // header's "]" leaves the whole scrubbed line as the text.
    client.scrubList = {"a.cpp(1)] "};
    // Scrubbing turns the line into "[Error: ...xyz". With no ']' left, that whole line becomes
    // the message and the culprit, though found, is not put in front of it.
    const SentryMessage moved = parseEvent(bodyOf("[Error: a.cpp(1)] xyz"));
    EXPECT_EQ(moved.culprit, "a.cpp(1)");
    EXPECT_EQ(moved.message, "[Error: ...xyz");
}

TEST_F(SentryClientTest, ScrubAppliesThePatternsInListOrder) {
    // Each pattern works on the result of the one before. "ab" turns "abc" into "...c"; then ".c"
    // matches the last dot and the c, leaving two dots plus three new ones, five in all. In the
    // other order ".c" finds nothing in "abc", and only "ab" is replaced.
    client.scrubList = {"ab", ".c"};
    EXPECT_EQ(client.scrub("abc"), ".....");
    client.scrubList = {".c", "ab"};
    EXPECT_EQ(client.scrub("abc"), "...c");
    client.scrubList = {};
    EXPECT_EQ(client.scrub("abc"), "abc");
}

TEST(SentryScrubTest, ReplaceAll) {
    struct Case {
        const char* subject;
        const char* pattern;
        const char* replacement;
        const char* result;
    };
    // The search goes from left to right and resumes after the inserted text. In "aaa" the pattern
    // "aa" matches once and leaves the last a; "a" replaced by "aa" does not grow without end. An
    // empty pattern matches nothing and leaves the subject as it is.
    const Case cases[] = {
        {"abc", "", "...", "abc"},
        {"aaa", "aa", "...", "...a"},
        {"xax", "a", "aa", "xaax"},
        {"aaa", "a", "ba", "bababa"},
        {"abcabc", "abc", "", ""},
        {"none here", "z", "...", "none here"},
        {"end pat", "pat", "...", "end ..."},
        {"", "a", "...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subject) + " / " + c.pattern);
        EXPECT_EQ(replaceAll(c.subject, c.pattern, c.replacement), c.result);
    }
    // "k1" goes first and gives "key=*** other=***", then "key" is replaced at the front.
    EXPECT_EQ(applyScrubList("key=k1 other=k1", {"k1", "key"}, "***"), "***=*** other=***");
    EXPECT_EQ(applyScrubList("abc", {}, "..."), "abc");
}

TEST_F(SentryClientTest, TheTemplateKeepsTheLast300BreadcrumbsInOrder) {
    SentryMessage& events = client.eventTemplate;
    for (int i = 0; i < 300; ++i) {
        // Text and time stamp both carry the running number, so a kept breadcrumb shows which call
        // added it.
        events.addBreadcrumb(SentryBreadCrumb("info", i, std::to_string(i), "test", "default"));
    }
    ASSERT_EQ(events.breadcrumbs.at("values").size(), 300u);
    EXPECT_EQ(events.breadcrumbs.at("values").front().message, "0");
    // This is the 301st breadcrumb: the size stays at 300 and number 0 is the one dropped.
    events.addBreadcrumb(SentryBreadCrumb("info", 300, "300", "test", "default"));
    EXPECT_EQ(events.breadcrumbs.at("values").size(), 300u);
    EXPECT_EQ(events.breadcrumbs.at("values").front().message, "1");
    for (int i = 301; i < 1000; ++i) {
        events.addBreadcrumb(SentryBreadCrumb("info", i, std::to_string(i), "test", "default"));
    }
    const std::vector<SentryBreadCrumb>& kept = events.breadcrumbs.at("values");
    ASSERT_EQ(kept.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        // After numbers 0 to 999 have been added, the first 700 are gone, so index i holds number
        // 700 + i.
        EXPECT_EQ(kept[i].timestamp, 700 + i);
        EXPECT_EQ(kept[i].message, std::to_string(700 + i));
    }
    // All of them went under "values"; no second key was made.
    EXPECT_EQ(events.breadcrumbs.size(), 1u);

    // The limit does not shorten the list any further on sending: the body carries all 300, oldest
    // first.
    const SentryMessage event = parseEvent(bodyOf("[Error: a.cpp(1)] x"));
    ASSERT_EQ(messagesOf(event).size(), 300u);
    EXPECT_EQ(messagesOf(event).front(), "700");
    EXPECT_EQ(messagesOf(event).back(), "999");
}

TEST_F(SentryClientTest, EventsCarryTheSameBreadcrumbsWithTheirOwnIds) {
    client.eventTemplate.addBreadcrumb(SentryBreadCrumb("info", 5, "one", "update", "default"));
    client.eventTemplate.addBreadcrumb(SentryBreadCrumb("info", 6, "two", "update", "default"));
    const int64_t before = currentUnixSeconds();
    const SentryMessage first = parseEvent(bodyOf("[Error: a.cpp(1)] first"));
    const SentryMessage second = parseEvent(bodyOf("[Fatal: b.cpp(2)] second", logging::Fatal));
    const int64_t after = currentUnixSeconds();
    EXPECT_THAT(messagesOf(first), ElementsAre("one", "two"));
    // Sending neither uses up the breadcrumbs nor adds the event itself as one, so the second
    // event repeats the first one's list.
    EXPECT_EQ(messagesOf(second), messagesOf(first));
    EXPECT_NE(first.event_id, second.event_id);
    // The loop goes over pointers so that the two records are not copied into the list.
    for (const SentryMessage* event : {&first, &second}) {
        EXPECT_GE(event->timestamp, before);
        EXPECT_LE(event->timestamp, after);
    }
    EXPECT_EQ(second.culprit, "b.cpp(2)");
    EXPECT_EQ(second.level, "fatal");
    // The template is left with the last event's own fields.
    EXPECT_EQ(client.eventTemplate.event_id, second.event_id);
    // sendEvent fills in the template itself, so these values remain until the next event
    // overwrites them.
    EXPECT_EQ(client.eventTemplate.message, "b.cpp(2) second");
}

TEST_F(SentryClientTest, EventIdsAreNewHexadecimalVersionFourIds) {
    std::set<std::string> ids;
    SentryMessage event;
    // Culprit and message are set once before the loop, so that their absence afterwards shows
    // that newEventId cleared them.
    event.setCulprit("c");
    event.setMessage("m");
    event.addBreadcrumb(SentryBreadCrumb());
    for (int i = 0; i < 200; ++i) {
        event.newEventId();
        const std::string& id = event.event_id;
        ASSERT_EQ(id.size(), 32u);
        // The id is written without dashes. The version digit opens the third group, after 8 and 4
        // digits, which puts it at index 12.
        EXPECT_EQ(id[12], '4');
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
    }
    // The set drops duplicates, so 200 entries mean that no id occurred twice.
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(event.culprit, "");
    EXPECT_FALSE(event.message.has_value());
    EXPECT_EQ(event.breadcrumbs.at("values").size(), 1u);
}

TEST_F(SentryClientTest, ADisabledClientSendsNothing) {
    client.enabled = false;
    client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
    EXPECT_THAT(takeQueued(), IsEmpty());
    // The enabled test comes before the template is touched: not even an id is made.
    EXPECT_EQ(client.eventTemplate.event_id, "");
}

TEST_F(SentryClientTest, EventsAreDroppedUntilTheDeadlineHasPassed) {
    // The deadline is in milliseconds, here one hour ahead, far enough that a slow run cannot
    // reach it.
    client.backOffDeadline = currentUnixMilliseconds() + 3600000;
    client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
    EXPECT_THAT(takeQueued(), IsEmpty());
    client.backOffDeadline = currentUnixMilliseconds() - 1;
    client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
    // Exactly one request: the event dropped earlier was not held back to be sent later.
    EXPECT_EQ(takeQueued().size(), 1u);
    EXPECT_THAT(lines, IsEmpty()) << "a dropped event leaves no trace";
}

// The clock cannot be held still: the equal case is tried until the millisecond read before
// the call is the one read after it. One millisecond past needs no such luck: the call reads a
// time no earlier than the one read before it.
TEST_F(SentryClientTest, AtTheDeadlineItselfTheEventIsDroppedAndOneMillisecondLaterSent) {
    bool observedEqual = false;
    for (int attempt = 0; attempt < 1000 && !observedEqual; ++attempt) {
        const int64_t before = currentUnixMilliseconds();
        client.backOffDeadline = before;
        client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
        // The queue is emptied on every attempt, so a request sent in a try where the clock moved
        // on is not counted in the next one.
        const size_t queued = takeQueued().size();
        // Equal readings before and after mean the call saw that same millisecond. Only then does
        // the result say something about the equal case, and the event must be dropped, since the
        // deadline has to be past and not merely reached.
        if (currentUnixMilliseconds() == before) {
            observedEqual = true;
            EXPECT_EQ(queued, 0u);
        }
    }
    // Without this check the test would pass without having tested anything if no attempt hit the
    // equal case.
    EXPECT_TRUE(observedEqual) << "the clock never stood still for a millisecond";

    client.backOffDeadline = currentUnixMilliseconds() - 1;
    client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
    EXPECT_EQ(takeQueued().size(), 1u);
}

TEST_F(SentryClientTest, ARefusedEventIsLoggedByItsHandler) {
    queue.accepting = false;
    client.sendEvent(logging::Error, "[Error: a.cpp(1)] x");
    // The line is there as soon as sendEvent returns: a refused request has its handler run at
    // once, without a worker.
    ASSERT_EQ(lines.size(), 1u);
    // Only the end of the line is compared, because its header contains the time. The blank after
    // the number is part of the line.
    EXPECT_THAT(lines[0], ::testing::EndsWith("] -100 "));
}

TEST_F(SentryClientTest, LogMessagesFeedTheInstalledClient) {
    install();
    // The word is hidden in the breadcrumb as well, not only in the text of an event.
    client.scrubList = {"hunter2"};
    // sizeof counts the terminating zero of the path literal, so one is subtracted to pass its
    // length. The message object is a temporary that ends with the statement, by which time the
    // client must have been fed.
    logging::makeBreadcrumbLogMessage(logging::Info, __FILE__, sizeof __FILE__ - 1, 10, 14,
                                      "default")
            .adopt(logging::makeLogStream(logging::Info, __FILE__, sizeof __FILE__ - 1, 10))
        << "password hunter2 accepted";
    logging::makeEventLogMessage(logging::Error, __FILE__, sizeof __FILE__ - 1, 20)
            .adopt(logging::makeLogStream(logging::Error, __FILE__, sizeof __FILE__ - 1, 20))
        << "disk " << 3 << " full";
    // Without a stream the event takes the short header and writes no line.
    logging::makeEventLogMessage(logging::Warning, __FILE__, sizeof __FILE__ - 1, 30) << "quiet";
    // The client is detached before the checks, so nothing logged from here on can add to what is
    // being compared.
    uninstall();

    const auto queued = takeQueued();
    // Three statements but two requests: the breadcrumb line is kept in the template and sends
    // nothing by itself.
    ASSERT_EQ(queued.size(), 2u);
    const SentryMessage loud = parseEvent(queued[0]->body);
    EXPECT_EQ(loud.culprit, "sentry_client_test.cpp(20)");
    // The pieces written with << arrive as one text, and the path is reduced to the bare file
    // name.
    EXPECT_EQ(loud.message, "sentry_client_test.cpp(20) disk 3 full");
    EXPECT_EQ(loud.level, "error");
    const auto& crumbs = loud.breadcrumbs.at("values");
    // The error line has not become a breadcrumb of its own event.
    ASSERT_EQ(crumbs.size(), 1u);
    // A breadcrumb keeps its full header, whose time cannot be known here, so only the two ends of
    // the text are compared.
    EXPECT_THAT(crumbs[0].message, ::testing::StartsWith("[Info: "));
    EXPECT_THAT(crumbs[0].message,
                ::testing::EndsWith(" sentry_client_test.cpp(10)] password ... accepted"));
    EXPECT_EQ(crumbs[0].category, "update");
    EXPECT_EQ(crumbs[0].level, "info");

    const SentryMessage quiet = parseEvent(queued[1]->body);
    EXPECT_EQ(quiet.culprit, "sentry_client_test.cpp(30)");
    EXPECT_EQ(quiet.message, "sentry_client_test.cpp(30) quiet");
    EXPECT_EQ(quiet.level, "warning");
    // The breadcrumb and the error each had a stream and wrote a line; the warning had none.
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
} // namespace sentry
