// libcurl's callbacks on their own, called as libcurl calls them: uploads read and rewound at the
// body's edges, reply header lines, progress and cancellation, reply body pieces.
#include "net/NetQueue.h"

#include "log_line.h"
#include "logging/tests/recording_sentry_client.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace ostrel::net {
namespace {

using logging::testing::RecordedCall;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::IsNetQueueEventText;
using testing::IsNetQueueLine;

// What the handler was told, and what it answers.
struct ScriptedHandler : NetHandler {
    int onResponse(NetRequest&) override { return 0; }
    int onData(NetRequest&, const char* data, size_t size) override {
        // The throw comes before anything is stored, so a throwing handler leaves received and
        // progress as they were.
        if (throws) {
            throw std::runtime_error("handler failure");
        }
        received.append(data, size);
        return dataResult;
    }
    void onProgress(NetRequest&, int64_t done, int64_t total) override {
        if (throws) {
            throw std::runtime_error("handler failure");
        }
        progress.emplace_back(done, total);
    }
    int dataResult = 0;
    bool throws = false;
    std::string received;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

class TransferCallbackTest : public logging::testing::RecordingClientTest {
protected:
    // Each test gets a fresh entry with the six-byte body "abcdef", so 6 is the end position and
    // the size that appears in the expected log lines.
    void SetUp() override {
        RecordingClientTest::SetUp();
        entry.request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.com/");
        entry.request->body = "abcdef";
    }

    NetRequest& request() { return *entry.request; }

    NetRequestInternal entry;
    // libcurl hands its callbacks an untyped pointer, and the tests pass the entry in the same
    // form.
    void* const user = &entry;
};

TEST_F(TransferCallbackTest, ReadsTheBodyInPiecesUpToItsEnd) {
    struct Case {
        uint32_t position;
        size_t count;
        std::string copied;
    };
    // The cases cover a buffer larger than the body, a smaller one, the last byte, the exact end
    // and a position already past the end. The copied length is the smaller of the buffer size and
    // what remains: from 4 with room for 16 it is 2.
    const Case cases[] = {
        {0, 16, "abcdef"}, {0, 3, "abc"}, {4, 16, "ef"}, {5, 1, "f"}, {6, 16, ""}, {9, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.count));
        entry.readPosition = c.position;
        // The buffer is zeroed and larger than the body, so the copied bytes form a terminated
        // string that can be compared directly.
        char buffer[32] = {};
        EXPECT_EQ(onCurlRead(buffer, 1, c.count, user), c.copied.size());
        EXPECT_EQ(std::string(buffer), c.copied);
        // The position advances by exactly the number of bytes copied. From 9, past the end,
        // nothing is copied and it must stay at 9 instead of being pulled back to 6.
        EXPECT_EQ(entry.readPosition, std::max<size_t>(c.position, c.position + c.copied.size()));
    }
}

TEST_F(TransferCallbackTest, ReadFromFourOfSixCopiesTwoThenEnds) {
    entry.readPosition = 4;
    char buffer[16];
    EXPECT_EQ(onCurlRead(buffer, 1, 16, user), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(entry.readPosition, 6u);
    // A return of 0 is how libcurl learns that the upload is complete, so repeated reads at the
    // end must keep giving 0 without moving the position.
    EXPECT_EQ(onCurlRead(buffer, 1, 16, user), 0u);
    EXPECT_EQ(entry.readPosition, 6u);
}

TEST_F(TransferCallbackTest, ReadOfAnEmptyBodyEndsAtOnce) {
    request().body.clear();
    char buffer[4];
    EXPECT_EQ(onCurlRead(buffer, 1, 4, user), 0u);
    // With nothing left to copy the buffer is not needed, so a null one still means a normal end
    // and not an abort.
    EXPECT_EQ(onCurlRead(nullptr, 1, 4, user), 0u);
}

TEST_F(TransferCallbackTest, ReadWithoutBufferOrEntryAbortsTheUpload) {
    char buffer[4];
    // Here six bytes remain, so a missing buffer is an error. Returning 0 would tell libcurl that
    // the upload ended normally; the abort code makes the transfer fail.
    EXPECT_EQ(onCurlRead(nullptr, 1, 4, user), size_t{CURL_READFUNC_ABORT});
    EXPECT_EQ(onCurlRead(buffer, 1, 4, nullptr), size_t{CURL_READFUNC_ABORT});
    EXPECT_EQ(entry.readPosition, 0u);
}

TEST_F(TransferCallbackTest, SeeksWithinTheBody) {
    struct Case {
        uint32_t from;
        curl_off_t offset;
        int origin;
        uint32_t to;
    };
    // Position 6, one past the last byte, is a valid target because it means that everything has
    // been sent. The offset counts from 0, from the current position or from the size: from 4,
    // SEEK_CUR with -4 gives 0, and SEEK_END with -2 gives 4.
    const Case cases[] = {
        {3, 0, SEEK_SET, 0}, {0, 6, SEEK_SET, 6}, {1, 2, SEEK_CUR, 3},  {4, -4, SEEK_CUR, 0},
        {4, 2, SEEK_CUR, 6}, {0, 0, SEEK_END, 6}, {0, -6, SEEK_END, 0}, {6, -2, SEEK_END, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.offset) + " " +
                     std::to_string(c.origin));
        entry.readPosition = c.from;
        EXPECT_EQ(onCurlSeek(user, c.offset, c.origin), CURL_SEEKFUNC_OK);
        EXPECT_EQ(entry.readPosition, c.to);
    }
    // A successful seek writes nothing to the log.
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(TransferCallbackTest, SeeksOutsideTheBodyFailAndLeaveThePosition) {
    constexpr curl_off_t max = std::numeric_limits<curl_off_t>::max();
    constexpr curl_off_t min = std::numeric_limits<curl_off_t>::min();
    struct Case {
        curl_off_t offset;
        int origin;
        std::string target;
    };
    // From position 2 in a body of 6, the nearest misses on both sides are tried for each origin:
    // -3 from the current position gives -1, and 5 gives 7. The largest offset plus 2 or plus 6
    // would overflow, so the reported target is held at the maximum. The smallest offset plus 2 or
    // 6 still fits and is reported exactly.
    const Case cases[] = {
        {-1, SEEK_SET, "-1"},
        {7, SEEK_SET, "7"},
        {-3, SEEK_CUR, "-1"},
        {5, SEEK_CUR, "7"},
        {1, SEEK_END, "7"},
        {-7, SEEK_END, "-1"},
        {max, SEEK_SET, std::to_string(max)},
        {max, SEEK_CUR, std::to_string(max)},
        {max, SEEK_END, std::to_string(max)},
        {min, SEEK_SET, std::to_string(min)},
        {min, SEEK_CUR, std::to_string(min + 2)},
        {min, SEEK_END, std::to_string(min + 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.origin));
        // The captured lines build up over calls, so each case starts empty and the matcher can
        // demand exactly one line.
        lines.clear();
        entry.readPosition = 2;
        EXPECT_EQ(onCurlSeek(user, c.offset, c.origin), CURL_SEEKFUNC_FAIL);
        // A refused seek must leave the position alone, so that a later read does not start from a
        // place outside the body.
        EXPECT_EQ(entry.readPosition, 2u);
        // The event-only statement writes no line.
        EXPECT_THAT(lines, ElementsAre(IsNetQueueLine(
                               "Error", "NetQueue: CURL seek callback out of bounds: " + c.target +
                                            " size: 6")));
    }
}

TEST_F(TransferCallbackTest, SeekWithAnInvalidOriginFails) {
    for (const int origin : {3, -1, 100}) {
        SCOPED_TRACE(origin);
        lines.clear();
        entry.readPosition = 2;
        // The offset is 0, which would be a valid target from any real origin, so the failure can
        // come only from the origin.
        EXPECT_EQ(onCurlSeek(user, 0, origin), CURL_SEEKFUNC_FAIL);
        EXPECT_EQ(entry.readPosition, 2u);
        EXPECT_THAT(lines, ElementsAre(IsNetQueueLine(
                               "Error", "NetQueue: CURL seek callback got invalid origin value: " +
                                            std::to_string(origin))));
    }
}

// The line goes to the client as a breadcrumb; the short text without the numbers goes as an
// event, and only there.
TEST_F(TransferCallbackTest, AFailedSeekReachesTheClientAsABreadcrumbThenAnEvent) {
    struct Case {
        const char* name;
        curl_off_t offset;
        int origin;
        std::string line;
        std::string event;
    };
    const Case cases[] = {
        {"out of bounds", 7, SEEK_SET, "NetQueue: CURL seek callback out of bounds: 7 size: 6",
         "NetQueue: CURL seek callback out of bounds."},
        {"invalid origin", 0, 3, "NetQueue: CURL seek callback got invalid origin value: 3",
         "NetQueue: CURL seek callback got invalid origin value."},
    };
    // Installs the recording client, without which nothing would reach calls().
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        calls().clear();
        EXPECT_EQ(onCurlSeek(user, c.offset, c.origin), CURL_SEEKFUNC_FAIL);
        // The fatal form is needed because the lines below index into the vectors, which would be
        // out of range if the count were wrong.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], IsNetQueueLine("Error", c.line));
        // The order matters: the line is scrubbed, then stored as a breadcrumb, and the event
        // follows, so the breadcrumb with the numbers is already in place when the event is sent.
        ASSERT_EQ(calls().size(), 3u);
        EXPECT_EQ(calls()[0].kind, RecordedCall::Scrub);
        EXPECT_EQ(calls()[0].text, lines[0]);
        EXPECT_EQ(calls()[1].kind, RecordedCall::AddBreadcrumb);
        EXPECT_EQ(calls()[1].breadcrumb.message, lines[0]);
        EXPECT_EQ(calls()[1].breadcrumb.level, "error");
        EXPECT_EQ(calls()[1].breadcrumb.category, "network");
        EXPECT_EQ(calls()[1].breadcrumb.type, "default");
        EXPECT_EQ(calls()[2].kind, RecordedCall::SendEvent);
        EXPECT_EQ(calls()[2].level, logging::Error);
        EXPECT_THAT(calls()[2].text, IsNetQueueEventText("Error", c.event));
    }
}

TEST_F(TransferCallbackTest, SeekWithoutEntryFails) {
    EXPECT_EQ(onCurlSeek(nullptr, 0, SEEK_SET), CURL_SEEKFUNC_FAIL);
}

TEST_F(TransferCallbackTest, CheckedSeekAllowsTheBodysSize) {
    const std::string body = "abcdef";
    uint32_t position = 1;
    // The return value is 0 for success and 1 for a refused target. The size itself is accepted,
    // so an empty body allows exactly one position, 0.
    EXPECT_EQ(checkedSeek(body, position, 6), 0);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(checkedSeek(body, position, 0), 0);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(checkedSeek(body, position, 7), 1);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(checkedSeek("", position, 0), 0);
    EXPECT_EQ(checkedSeek("", position, 1), 1);
}

TEST_F(TransferCallbackTest, HeaderLines) {
    struct Case {
        const char* name;
        std::string line;
        std::map<std::string, std::string> stored;
    };
    // A field is split at the first colon followed by a blank, so "X-Pair: a: b" gives the value
    // "a: b" and "X-Tight:120" is not stored. One LF, with the CR before it if there is one, is
    // cut from the end; a CR alone and further blanks belong to the value. Names keep their case.
    const Case cases[] = {
        {"CR LF", "Retry-After: 120\r\n", {{"Retry-After", "120"}}},
        {"bare LF", "retry-after: 120\n", {{"retry-after", "120"}}},
        {"no line end", "X-Last: value", {{"X-Last", "value"}}},
        {"one-character value, bare LF", "X-One: 7\n", {{"X-One", "7"}}},
        {"empty value", "X-Empty: \r\n", {{"X-Empty", ""}}},
        {"blanks kept", "X-Pad:  v  \r\n", {{"X-Pad", " v  "}}},
        {"bare CR kept", "X-Cr: v\r", {{"X-Cr", "v\r"}}},
        {"first separator", "X-Pair: a: b\r\n", {{"X-Pair", "a: b"}}},
        {"empty name", ": v\r\n", {{"", "v"}}},
        {"no blank after the colon", "X-Tight:120\r\n", {}},
        {"status line", "HTTP/1.1 200 OK\r\n", {}},
        {"end of header", "\r\n", {}},
        {"bare LF end of header", "\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields collect in the response over calls, so they are cleared to leave only what this
        // case stored.
        request().response.headers.clear();
        std::string bytes = c.line;
        // The full count is returned even for lines that store nothing, such as the status line,
        // because libcurl treats any other number as a failure and ends the transfer.
        EXPECT_EQ(onCurlHeader(bytes.data(), 1, bytes.size(), user), bytes.size());
        EXPECT_EQ(request().response.headers, c.stored);
    }
}

TEST_F(TransferCallbackTest, AHeaderFieldOfALaterReplyReplacesTheEarlierValue) {
    // The two Location lines are what a followed redirect can produce: header lines of several
    // replies arrive through one callback, and the last value wins while fields seen only once
    // remain.
    for (std::string line : {"Location: /a\r\n", "X-First: 1\r\n", "Location: /b\r\n"}) {
        ASSERT_EQ(onCurlHeader(line.data(), 1, line.size(), user), line.size());
    }
    EXPECT_EQ(request().response.headers,
              (std::map<std::string, std::string>{{"Location", "/b"}, {"X-First", "1"}}));
}

TEST_F(TransferCallbackTest, HeaderCountsItemsOfAnySize) {
    std::string line = "Ab: cd\r\n";
    // The byte count is item size times item number: 2 times 4 covers all 8 bytes of the line, and
    // the return value counts bytes, not items.
    EXPECT_EQ(onCurlHeader(line.data(), 2, 4, user), 8u);
    EXPECT_EQ(request().response.headers.at("Ab"), "cd");
}

TEST_F(TransferCallbackTest, HeaderWithoutBufferOrEntryStoresNothing) {
    std::string line = "A: b\r\n";
    // Zero differs from the six bytes offered, so libcurl would take it as an error.
    EXPECT_EQ(onCurlHeader(nullptr, 1, 6, user), 0u);
    EXPECT_EQ(onCurlHeader(line.data(), 1, line.size(), nullptr), 0u);
    EXPECT_THAT(request().response.headers, IsEmpty());
}

TEST_F(TransferCallbackTest, ProgressReportsSumsUnlessCancelled) {
    auto handler = std::make_shared<ScriptedHandler>();
    request().setHandler(handler);
    // The arguments are download total, download done, upload total and upload done. The handler
    // gets the done values added together and the totals added together: 40 + 5 = 45 of 100 + 7 =
    // 107.
    EXPECT_EQ(onCurlProgress(user, 100, 40, 7, 5), 0);
    EXPECT_EQ(onCurlProgress(user, 0, 0, 0, 0), 0);
    // 2 to the power of 40 does not fit in 32 bits, so a narrower sum would show.
    const curl_off_t big = curl_off_t{1} << 40;
    EXPECT_EQ(onCurlProgress(user, big, big, big, 1), 0);
    request().cancelled.exchange(2); // only 1 cancels
    EXPECT_EQ(onCurlProgress(user, 1, 1, 0, 0), 0);
    request().cancelled.exchange(1);
    // A nonzero return makes libcurl abort the transfer. The handler is not told about this call,
    // which is why the list below has no pair for 50 of 100.
    EXPECT_EQ(onCurlProgress(user, 100, 50, 0, 0), 1);
    EXPECT_THAT(handler->progress,
                ElementsAre(std::pair<int64_t, int64_t>(45, 107), std::pair<int64_t, int64_t>(0, 0),
                            std::pair<int64_t, int64_t>(big + 1, 2 * big),
                            std::pair<int64_t, int64_t>(1, 1)));
}

TEST_F(TransferCallbackTest, ProgressSumsAreHeldAtTheLargestValueInsteadOfOverflowing) {
    auto handler = std::make_shared<ScriptedHandler>();
    request().setHandler(handler);
    const curl_off_t max = std::numeric_limits<curl_off_t>::max();
    struct Case {
        const char* name;
        curl_off_t downloadTotal, downloadNow, uploadTotal, uploadNow;
        int64_t done, total;
    };
    // A sum beyond the largest value stops there, while one that reaches it exactly, such as max -
    // 46 plus 46, is not changed. Negative totals are added as they are: -1 and -1 give -2, and
    // the largest value with -1 gives max - 1.
    const Case cases[] = {
        {"largest download total and an upload", max, 0, 46, 46, 46, max},
        {"both totals largest", max, 0, max, 0, 0, max},
        {"largest download done and an upload", max, max, 46, 1, max, max},
        {"exactly the largest", max - 46, max - 1, 46, 1, max, max},
        {"unknown totals", -1, 10, -1, 5, 15, -2},
        {"unknown total beside the largest", max, 3, -1, 0, 3, max - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler->progress.clear();
        EXPECT_EQ(onCurlProgress(user, c.downloadTotal, c.downloadNow, c.uploadTotal, c.uploadNow),
                  0);
        EXPECT_THAT(handler->progress, ElementsAre(std::pair<int64_t, int64_t>(c.done, c.total)));
    }
}

TEST_F(TransferCallbackTest, ProgressWithoutHandlerGoesOn) {
    EXPECT_EQ(onCurlProgress(user, 10, 5, 0, 0), 0);
    request().cancelled.exchange(1);
    // Cancelling works without a handler, since the flag belongs to the request. Without an entry
    // there is no flag to read, and the answer is to go on.
    EXPECT_EQ(onCurlProgress(user, 10, 5, 0, 0), 1);
    EXPECT_EQ(onCurlProgress(nullptr, 10, 5, 0, 0), 0);
}

TEST_F(TransferCallbackTest, WritesGoToTheHandler) {
    char data[] = "0123456789";
    // The full count is returned although nobody takes the bytes, because a smaller one would make
    // libcurl fail the transfer.
    EXPECT_EQ(onCurlWrite(data, 1, 10, user), 10u) << "without a handler the bytes are dropped";
    EXPECT_EQ(onCurlWrite(data, 2, 5, user), 10u);

    auto handler = std::make_shared<ScriptedHandler>();
    request().setHandler(handler);
    EXPECT_EQ(onCurlWrite(data, 1, 4, user), 4u);
    // Two items of three bytes follow the first four, and the handler must see all ten in order
    // and without a gap.
    EXPECT_EQ(onCurlWrite(data + 4, 3, 2, user), 6u);
    EXPECT_EQ(handler->received, "0123456789");
    // A nonzero answer from the handler becomes a count of 0, which libcurl reads as a write error
    // and so ends the transfer.
    handler->dataResult = 1;
    EXPECT_EQ(onCurlWrite(data, 1, 10, user), 0u);
    EXPECT_EQ(onCurlWrite(data, 1, 10, nullptr), 0u);
}

// An exception must not pass through libcurl's C frames, so each callback turns it into its own
// way of stopping: 0 bytes taken for a write, and a nonzero result for progress.
TEST_F(TransferCallbackTest, AThrowingHandlerStopsTheTransferInsteadOfThrowingIntoLibcurl) {
    auto handler = std::make_shared<ScriptedHandler>();
    handler->throws = true;
    request().setHandler(handler);
    char data[] = "abc";
    EXPECT_EQ(onCurlWrite(data, 1, 3, user), 0u);
    EXPECT_EQ(onCurlProgress(user, 1, 1, 1, 1), 1);
}

} // namespace
} // namespace ostrel::net
