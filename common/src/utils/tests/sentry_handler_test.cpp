// The handler of event requests: the reply read as the service's acknowledgement, the failure
// lines, the back-off deadline from a 429 or 503 reply (checked against bounds taken before and
// after the call), the cancelling of a reply while backing off, and replies of every shape.
#include "utils/SentryAPI.h"

#include "logging/tests/capturing_sink.h"
#include "net/NetQueue.h"
#include "net/NetRequest.h"
#include "sentry_log_line.h"
#include "utils/string_sanitizer.h"

#include <gmock/gmock.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>

namespace sentry {
namespace {

using ostrel::net::NetRequest;
using ostrel::net::RequestMethod;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::IsSentryApiLine;

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// The tests call the handler directly, without a transfer: they set a request's response fields,
// call onData and onResponse, then look at the result, the captured lines and the shared deadline.
// GoogleTest builds a new fixture for each test, so deadline and handler state do not carry over.
class SentryHandlerTest : public logging::testing::CapturingSinkTest {
protected:
    // A request that ended with the given status and code, the handler's deadline far in the past.
    std::shared_ptr<NetRequest> endedRequest(int32_t status, int32_t code) {
        auto request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.test/");
        request->response.status = status;
        request->response.code = code;
        return request;
    }

    // Hands the body over in small pieces, then ends the exchange.
    int replyWith(const std::string& body) {
        auto request = endedRequest(0, 200);
        // Short bodies go over 3 bytes at a time, so the 42-byte acknowledgement arrives in 14
        // pieces and its tokens are split. The body of 4 MiB and 19 bytes takes 65 pieces of up to
        // 65536. For an empty body the loop never runs and onData is not called.
        const size_t pieceSize = body.size() < 1000 ? 3 : 65536;
        for (size_t at = 0; at < body.size(); at += pieceSize) {
            // The piece is destroyed at the end of the iteration, so the handler has to copy the
            // bytes during the call.
            const std::string piece = body.substr(at, pieceSize);
            EXPECT_EQ(handler->onData(*request, piece.data(), piece.size()), 0);
        }
        // Status 1 makes onResponse read the collected body as a reply; the failure tests use
        // other statuses. It has to be set after the last piece and before onResponse.
        request->response.status = 1;
        return handler->onResponse(*request);
    }

    // The handler reads the real clock at some moment between before and after. A back-off of s
    // seconds must therefore give a deadline from before + s * 1000 to after + s * 1000.
    struct BackOff {
        int64_t before;
        int64_t deadline;
        int64_t after;
        int result;
    };

    BackOff backOffFor(int32_t code, const std::map<std::string, std::string>& headers) {
        auto request = endedRequest(122, code);
        request->response.headers = headers;
        BackOff seen{};
        seen.before = currentUnixMilliseconds();
        seen.result = handler->onResponse(*request);
        seen.after = currentUnixMilliseconds();
        seen.deadline = deadline.load();
        return seen;
    }

    // The handler keeps a pointer to this value, writes back-off deadlines to it and reads it when
    // data arrives. It is declared before the handler so that it is constructed first and
    // destroyed last.
    std::atomic<int64_t> deadline{0};
    std::shared_ptr<ostrel::net::NetHandler> handler = makeSentryHandler(&deadline);
};

// The seconds are the number after rounding, not the header's text: a Retry-After of 1.5 is logged
// as 2 seconds.
std::string backOffLine(int32_t code, int64_t seconds) {
    return "Rate limiting activated (" + std::to_string(code) + "). Instructed to back off for " +
           std::to_string(seconds) + " seconds.";
}

TEST_F(SentryHandlerTest, AnAcknowledgementIsReadWithoutALine) {
    EXPECT_EQ(replyWith(R"({"id": "0123456789abcdef0123456789abcdef"})"), 0);
    EXPECT_THAT(lines, IsEmpty());
    EXPECT_EQ(deadline.load(), 0);
}

TEST_F(SentryHandlerTest, AReplyWithoutIdIsReadWithoutError) {
    EXPECT_EQ(replyWith("{}"), 0);
    EXPECT_THAT(lines, IsEmpty());
}

// An unknown member gives one warning, with its name added to the path, and its value is not
// reported on further. The result stays 0.
TEST_F(SentryHandlerTest, FurtherMembersAreWarnedOfAndCountAsSuccess) {
    EXPECT_EQ(replyWith(R"({"id": "abc", "note": [1, 2]})"), 0);
    EXPECT_THAT(lines, ElementsAre(IsSentryApiLine(
                           "Warning", "Deserializing account response.note: Unknown key")));
}

TEST_F(SentryHandlerTest, AnEmptyBodyFailsWithTheParsersErrorAndExpectedObject) {
    EXPECT_EQ(replyWith(""), 1);
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), 3u);
    // The parser's own text comes first: its messages begin with "* Line".
    EXPECT_THAT(lines[0], ::testing::HasSubstr("] Deserializing account response: * Line 1"));
    // Level and text are checked apart because IsSentryApiLine compares the whole text, while only
    // the start of the parser's message is fixed here.
    EXPECT_THAT(lines[0], ::testing::StartsWith("[Error: "));
    EXPECT_THAT(lines[1],
                IsSentryApiLine("Error", "Deserializing account response: Expected object"));
    EXPECT_THAT(lines[2], IsSentryApiLine("Error", "Deserialization failed"));
}

TEST_F(SentryHandlerTest, BadRepliesFailWithTheirProblemsLogged) {
    struct Case {
        const char* name;
        std::string body;
        std::string firstProblem;
    };
    // A repeated member is an error even when both values are strings. The nested case has 100000
    // levels and must end in a logged failure, not a stack overflow. In the huge case the second
    // id comes after 4 MiB of text, so the fault lies at the very end of the body.
    const Case cases[] = {
        {"not JSON", "<html>Bad gateway</html>", "Deserializing account response: * Line 1"},
        {"id a number", R"({"id": 42})", "Deserializing account response.id: Expected string"},
        {"an array", R"([{"id": "a"}])", "Deserializing account response: Expected object"},
        {"a repeated member", R"({"id": "a", "id": "b"})", "Deserializing account response: "},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'),
         "Deserializing account response: "},
        {"cut short", R"({"id": "abc)", "Deserializing account response: * Line 1"},
        {"huge", "{\"id\": \"" + std::string(4 << 20, 'x') + "\", \"id\": 1}",
         "Deserializing account response: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // The handler collects body bytes across calls, so a new one keeps the former case's bytes
        // out of this reply. It shares the same deadline, which is checked once after the loop.
        handler = makeSentryHandler(&deadline);
        EXPECT_EQ(replyWith(c.body), 1);
        // With at least two lines, front and back are different lines. How many lie between them
        // is left open.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines.front(), ::testing::HasSubstr("] " + c.firstProblem));
        EXPECT_THAT(lines.front(), ::testing::StartsWith("[Error: "));
        EXPECT_THAT(lines.back(), IsSentryApiLine("Error", "Deserialization failed"));
    }
    EXPECT_EQ(deadline.load(), 0);
}

// Code 413 has a fixed text of its own. The other codes here are logged as the code, a blank and
// the error text, whichever failure status came with them. None of them starts a back-off.
TEST_F(SentryHandlerTest, TooLargeAndOtherCodesAreLoggedAsErrors) {
    EXPECT_EQ(handler->onResponse(*endedRequest(122, 413)), 1);
    auto failed = endedRequest(122, 500);
    failed->response.errorText = "The requested URL returned error: 500";
    EXPECT_EQ(handler->onResponse(*failed), 1);
    auto unreachable = endedRequest(107, -100);
    unreachable->response.errorText = "Could not connect";
    EXPECT_EQ(handler->onResponse(*unreachable), 1);
    EXPECT_THAT(lines,
                ElementsAre(IsSentryApiLine("Error", "Payload too large response."),
                            IsSentryApiLine("Error", "500 The requested URL returned error: 500"),
                            IsSentryApiLine("Error", "-100 Could not connect")));
    EXPECT_EQ(deadline.load(), 0);
}

TEST_F(SentryHandlerTest, ARefusedRequestLogsItsCodeAndOneBlank) {
    ostrel::net::NetQueue refusing;
    auto request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.test/");
    request->setHandler(handler);
    // The queue refuses the request and the handler runs before enqueue returns, since the checks
    // below do not wait. The error text is empty, so the line ends in the blank after the code.
    refusing.enqueue(request);
    EXPECT_EQ(request->response.status, 6);
    EXPECT_THAT(lines, ElementsAre(IsSentryApiLine("Error", "-100 ")));
}

TEST_F(SentryHandlerTest, RateLimitingWithoutRetryAfterBacksOffSixtySeconds) {
    for (int32_t code : {429, 503}) {
        SCOPED_TRACE(code);
        lines.clear();
        // The unrelated header shows that the default of 60 seconds applies when headers exist but
        // none is Retry-After.
        const BackOff seen = backOffFor(code, {{"Content-Type", "text/plain"}});
        EXPECT_EQ(seen.result, 1);
        EXPECT_GE(seen.deadline, seen.before + 60000);
        EXPECT_LE(seen.deadline, seen.after + 60000);
        EXPECT_THAT(lines, ElementsAre(IsSentryApiLine("Info", backOffLine(code, 60))));
    }
}

TEST_F(SentryHandlerTest, RetryAfterGivesTheSeconds) {
    struct Case {
        const char* name;
        const char* value;
        int64_t seconds;
    };
    // The expected seconds follow from adding 0.5 and cutting toward zero: 2.5 becomes 3.0 and
    // gives 3, 0.4 becomes 0.9 and gives 0, -30 becomes -29.5 and gives -29. Leading blanks and
    // trailing text are ignored, and text without a leading number, such as a date, counts as 0.
    // An empty value or nan falls back to 60. The header's name matches in any letter case, but
    // only as a whole.
    const Case cases[] = {
        {"Retry-After", "120", 120},
        {"rEtRy-AfTeR", "120", 120},
        {"retry-after", "1.5", 2},
        {"retry-after", "2.5", 3},
        {"retry-after", "0.4", 0},
        {"retry-after", "  7", 7},
        {"retry-after", "-30", -29},
        {"retry-after", "12abc", 12},
        {"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT", 0},
        {"retry-after", "", 60},
        {"retry-after", "nan", 60},
        {"retry-afterwards", "5", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.value);
        lines.clear();
        const BackOff seen = backOffFor(429, {{c.name, c.value}});
        EXPECT_GE(seen.deadline, seen.before + c.seconds * 1000);
        EXPECT_LE(seen.deadline, seen.after + c.seconds * 1000);
        EXPECT_THAT(lines, ElementsAre(IsSentryApiLine("Info", backOffLine(429, c.seconds))));
    }
}

// Beyond the 64-bit range of the deadline the value is clamped to the end of the range on its
// side instead of overflowing.
TEST_F(SentryHandlerTest, RetryAfterBeyondTheRangeIsClamped) {
    struct Case {
        const char* value;
        int64_t seconds;
        int64_t deadline;
    };
    // Seconds and deadline are clamped separately. 10000000000000000 seconds fit in 64 bits and
    // are logged unchanged, but times 1000 they make 10^19 milliseconds, above the maximum of
    // about 9.22 * 10^18, so only the deadline is clamped. For 1e300 the seconds are clamped too.
    const Case cases[] = {
        {"inf", int64Max, int64Max},
        {"1e300", int64Max, int64Max},
        {"10000000000000000", 10000000000000000, int64Max},
        {"-inf", int64Min, int64Min},
        {"-1e17", -100000000000000000, int64Min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        const BackOff seen = backOffFor(503, {{"Retry-After", c.value}});
        EXPECT_EQ(seen.deadline, c.deadline);
        EXPECT_THAT(lines, ElementsAre(IsSentryApiLine("Info", backOffLine(503, c.seconds))));
    }
}

TEST_F(SentryHandlerTest, ALaterShorterDeadlineReplacesALongerOne) {
    backOffFor(429, {{"Retry-After", "3600"}});
    const BackOff shorter = backOffFor(429, {{"Retry-After", "5"}});
    EXPECT_GE(shorter.deadline, shorter.before + 5000);
    EXPECT_LE(shorter.deadline, shorter.after + 5000);
    // A negative value moves the deadline into the past, here 29 seconds back after rounding,
    // which ends the running back-off.
    const BackOff past = backOffFor(503, {{"Retry-After", "-30"}});
    EXPECT_LE(past.deadline, past.after - 29000);
}

TEST_F(SentryHandlerTest, DataWhileBackingOffCancelsTheTransferAndIsKept) {
    auto request = endedRequest(0, -100);
    deadline = currentUnixMilliseconds() + 3600000;
    // onData returns 0 even while backing off; the transfer is stopped through the request's
    // cancelled flag, not through the return value.
    EXPECT_EQ(handler->onData(*request, R"({"id")", 5), 0);
    EXPECT_EQ(request->cancelled.load(), 1);
    EXPECT_EQ(handler->onData(*request, R"(: "a"})", 6), 0);
    // What arrived was kept: the body reads as a whole reply.
    request->response.status = 1;
    EXPECT_EQ(handler->onResponse(*request), 0);
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(SentryHandlerTest, DataAfterTheDeadlineLeavesTheTransferRunning) {
    auto request = endedRequest(0, -100);
    // One millisecond back is the latest deadline that counts as over, because a deadline equal to
    // the current time still cancels.
    deadline = currentUnixMilliseconds() - 1;
    EXPECT_EQ(handler->onData(*request, "{", 1), 0);
    EXPECT_EQ(request->cancelled.load(), 0);
    handler->onProgress(*request, 10, 100);
    EXPECT_EQ(request->cancelled.load(), 0);
}

// The equal case needs the clock to stay within one millisecond across the call; try until it
// does.
TEST_F(SentryHandlerTest, DataAtTheDeadlineItselfCancels) {
    bool observed = false;
    for (int attempt = 0; attempt < 1000 && !observed; ++attempt) {
        // A new request for each attempt, so that a flag set in an earlier attempt cannot satisfy
        // the check.
        auto request = endedRequest(0, -100);
        const int64_t before = currentUnixMilliseconds();
        deadline = before;
        handler->onData(*request, "x", 1);
        // Equal readings on both sides mean that the handler saw this same millisecond too. Other
        // attempts prove nothing and are dropped.
        if (currentUnixMilliseconds() == before) {
            observed = true;
            EXPECT_EQ(request->cancelled.load(), 1);
        }
    }
    // Without this check the test would pass even if no attempt had hit the equal case.
    EXPECT_TRUE(observed) << "the clock never stood still for a millisecond";
}

TEST_F(SentryHandlerTest, ReplyLinesAreSanitized) {
    util::StringSanitizer::create();
    // The replacement has to reach both the member name in the path and the request's error text.
    ASSERT_TRUE(util::StringSanitizer::instance().lock()->addReplacement("note", "[member]"));
    EXPECT_EQ(replyWith(R"({"note": 1})"), 0);
    auto failed = endedRequest(122, 500);
    failed->response.errorText = "note about 500";
    handler->onResponse(*failed);
    // The sanitizer instance is shared by the whole process, so a new one is put in place to keep
    // this replacement out of later tests. The lines were captured before this point and stay as
    // they are.
    util::StringSanitizer::create();
    EXPECT_THAT(lines,
                ElementsAre(IsSentryApiLine("Warning",
                                            "Deserializing account response.[member]: Unknown key"),
                            IsSentryApiLine("Error", "500 [member] about 500")));
}

} // namespace
} // namespace sentry
