// What a breadcrumb or event log message writes to the log and hands to an installed client:
// the five kinds of statement with and without a client, the breadcrumb's fields, the order of
// the two ends, the locks held meanwhile, and which pieces pass through the sanitizer.
#include "logging/log_message.h"

#include "full_match.h"
#include "recording_sentry_client.h"
#include "utils/string_sanitizer.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <sstream>

namespace logging {
namespace {

using testing::FullyMatches;
using testing::RecordedCall;

#define SOURCE "C:\\build\\src\\Unit.cpp"
// sizeof counts the terminating zero, which is not part of the path's length.
constexpr size_t sourceLength = sizeof SOURCE - 1;
// A line header of Unit.cpp, line 12, at the given level.
std::string header(const std::string& level) {
    // The result is a regular expression, so the brackets, the parentheses and the dot of the file
    // name are escaped. Text that a caller appends is read as a pattern too.
    return R"(\[)" + level +
           R"(: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{7}: )" +
           R"(Unit\.cpp\(12\)\] )";
}

// The temporaries live until the end of the full expression, so when this function returns the
// statement has ended, and its line and client calls have been made.
void breadcrumbAdopted() {
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 14, "default")
            .adopt(makeLogStream(Info, SOURCE, sourceLength, 12))
        << "text " << 5;
}

void eventAdopted() {
    makeEventLogMessage(Error, SOURCE, sourceLength, 12)
            .adopt(makeLogStream(Error, SOURCE, sourceLength, 12))
        << "text " << 5;
}

// No stream is adopted, so there is no log line; only an installed client hears of it, with the
// short prefix.
void eventOnly() {
    makeEventLogMessage(Error, SOURCE, sourceLength, 12) << "text " << 5;
}

void breadcrumbOnly() {
    makeBreadcrumbLogMessage(Warning, SOURCE, sourceLength, 12, 5, "default") << "text " << 5;
}

// Four forms share one row because the same is expected of each: no line and no client call.
void debugStatements() {
    makeBreadcrumbLogMessage(Debug, SOURCE, sourceLength, 12, 14, "default")
            .adopt(makeLogStream(Debug, SOURCE, sourceLength, 12))
        << "text " << 5;
    makeEventLogMessage(Debug, SOURCE, sourceLength, 12)
            .adopt(makeLogStream(Debug, SOURCE, sourceLength, 12))
        << "text " << 5;
    makeBreadcrumbLogMessage(Debug, SOURCE, sourceLength, 12, 14, "default") << "text " << 5;
    makeEventLogMessage(Debug, SOURCE, sourceLength, 12) << "text " << 5;
}

struct Row {
    const char* name;
    std::function<void()> statement;
    // The log line as a pattern, or none.
    std::optional<std::string> line;
};

// The test with an installed client pairs these rows with its own expectations by index, so a row
// added or moved here needs the same change there.
const Row rows[] = {
    {"breadcrumb with an adopted stream", breadcrumbAdopted, header("Info") + "text 5"},
    {"event with an adopted stream", eventAdopted, header("Error") + "text 5"},
    {"event only", eventOnly, std::nullopt},
    {"breadcrumb without a stream", breadcrumbOnly, std::nullopt},
    {"made at Debug", debugStatements, std::nullopt},
};

// The sanitizer is process-wide, so it is created afresh before and after each test to keep one
// test's replacements out of the next.
class LogMessageTest : public testing::RecordingClientTest {
protected:
    void SetUp() override {
        RecordingClientTest::SetUp();
        util::StringSanitizer::create();
    }
    void TearDown() override {
        util::StringSanitizer::create();
        RecordingClientTest::TearDown();
    }

    static void addReplacement(const std::string& key, const std::string& value) {
        // A failed assertion leaves only this helper: the test is marked as failed but runs on.
        ASSERT_TRUE(util::StringSanitizer::instance().lock()->addReplacement(key, value));
    }

    void expectLine(const Row& row) {
        if (row.line) {
            // Has to stop here on a wrong count, since the next check reads the first line.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_THAT(lines[0], FullyMatches(*row.line));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
};

TEST_F(LogMessageTest, WithoutAClientOnlyTheLogLineIsWritten) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lines.clear();
        row.statement();
        expectLine(row);
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(LogMessageTest, AnInstalledClientHearsOfEachStatementBeforeItsLine) {
    install();
    // The kinds are the client calls in their order. The level is compared for SendEvent only, so
    // breadcrumb rows leave it at its default.
    struct Expected {
        std::vector<RecordedCall::Kind> kinds;
        std::string text; // the pattern of the text the client receives
        LogLevel level = Debug;
    };
    const Expected expected[] = {
        {{RecordedCall::Scrub, RecordedCall::AddBreadcrumb}, header("Info") + "text 5"},
        {{RecordedCall::SendEvent}, header("Error") + "text 5", Error},
        // No time stamp in the short prefix.
        {{RecordedCall::SendEvent}, R"(\[Error: Unit\.cpp\(12\)\] text 5)", Error},
        {{RecordedCall::Scrub, RecordedCall::AddBreadcrumb},
         R"(\[Warning: Unit\.cpp\(12\)\] text 5)"},
        {{}, ""},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Cleared for each row, so a count of zero lines at a client call means that this row's
        // own line was still to come.
        lines.clear();
        calls().clear();
        rows[i].statement();
        expectLine(rows[i]);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(calls().size(), expected[i].kinds.size());
        for (size_t k = 0; k < calls().size(); ++k) {
            const RecordedCall& call = calls()[k];
            EXPECT_EQ(call.kind, expected[i].kinds[k]);
            EXPECT_THAT(call.text, FullyMatches(expected[i].text));
            EXPECT_EQ(call.linesWritten, 0u) << "the client must hear of it before the line";
            if (call.kind == RecordedCall::SendEvent) {
                EXPECT_EQ(call.level, expected[i].level);
            }
        }
        if (rows[i].line && !calls().empty()) {
            // Header included, the client gets exactly the text of the line.
            EXPECT_EQ(calls().back().text, lines[0]);
        }
    }
}

TEST_F(LogMessageTest, BreadcrumbCarriesLevelTimeCategoryTypeAndTheScrubbedLine) {
    install();
    // The breadcrumb's time is in whole seconds, so both bounds are compared in whole seconds as
    // well: a statement made at 10.7 s carries 10, which a bound of 10.6 would refuse.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    makeBreadcrumbLogMessage(Warning, SOURCE, sourceLength, 12, 14, "custom")
            .adopt(makeLogStream(Warning, SOURCE, sourceLength, 12))
        << "password is secret";
    const auto after = std::chrono::system_clock::now();

    ASSERT_EQ(lines.size(), 1u);
    // Scrubbing is for the client only.
    EXPECT_THAT(lines[0], FullyMatches(header("Warning") + "password is secret"));
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].kind, RecordedCall::Scrub);
    // The client is asked to scrub the whole line, header included, not just the text pieces.
    EXPECT_EQ(calls()[0].text, lines[0]);
    const sentry::details::SentryBreadCrumb& crumb = calls()[1].breadcrumb;
    EXPECT_EQ(crumb.message, testing::doubleScrub(lines[0]));
    EXPECT_EQ(crumb.level, "warning");
    // Category 14 is the fifteenth entry of the name table, counting from 0.
    EXPECT_EQ(crumb.category, "update");
    EXPECT_EQ(crumb.type, "custom");
    EXPECT_GE(crumb.timestamp, before.time_since_epoch() / std::chrono::seconds(1));
    EXPECT_LE(crumb.timestamp, after.time_since_epoch() / std::chrono::seconds(1));
}

TEST_F(LogMessageTest, ClientLocksAreTakenOneAtATimeAndNeverWithThePointerLock) {
    install();
    breadcrumbAdopted();
    eventAdopted();
    // The breadcrumb makes two calls, Scrub and then AddBreadcrumb, and the event makes one,
    // SendEvent.
    ASSERT_EQ(calls().size(), 3u);
    const RecordedCall& scrub = calls()[0];
    const RecordedCall& add = calls()[1];
    const RecordedCall& send = calls()[2];
    EXPECT_FALSE(scrub.templateMutexHeld);
    // AddBreadcrumb is the one call made with this mutex held. Scrubbing comes before the lock is
    // taken, so it does not run under it.
    EXPECT_TRUE(add.templateMutexHeld);
    EXPECT_FALSE(send.templateMutexHeld);
    for (const RecordedCall& call : calls()) {
        // A std::mutex is not recursive, so a client that locked either of these during a call
        // would deadlock if the caller still held it.
        EXPECT_FALSE(call.clientPointerMutexHeld);
        EXPECT_FALSE(call.scrubListMutexHeld);
    }
}

TEST_F(LogMessageTest, CategoryNames) {
    const char* names[] = {
        "startup",          "shutdown", "auth",   "messaging", "game",      "network",
        "analytics",        "product",  "skins",  "thread",    "modeldata", "config",
        "velkarlive",       "test",     "update", "file",      "parsing",   "quillmereservices",
        "franchiseservices"};
    ASSERT_EQ(logCategoryNames.size(), std::size(names));
    install();
    // The 19 names cover 0 to 18; the loop goes on to 19 and 20 to test the first numbers past the
    // end.
    for (LogCategory category = 0; category < 21; ++category) {
        SCOPED_TRACE(category);
        calls().clear();
        makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, category, "default") << "x";
        ASSERT_EQ(calls().size(), 2u);
        const std::string expected = category < 19 ? names[category] : "unknown";
        EXPECT_EQ(calls()[1].breadcrumb.category, expected);
        // The table may not be indexed past its end, so 19 and 20 are checked through the
        // breadcrumb alone.
        if (category < 19) {
            EXPECT_EQ(logCategoryNames[category], expected);
        }
    }
    calls().clear();
    // A number far beyond the table must also give the fallback and not an index out of range.
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 0xFFFFFFFFu, "default") << "x";
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].breadcrumb.category, "unknown");
}

TEST_F(LogMessageTest, LevelNames) {
    // levelName knows 0 to 4 only, while writeLevelName below has a name for 5 as well. Both must
    // cope with values outside the enumeration, negative ones included.
    const std::pair<int, std::string> lower[] = {{0, "debug"},   {1, "info"},    {2, "warning"},
                                                 {3, "error"},   {4, "fatal"},   {5, "unknown"},
                                                 {6, "unknown"}, {-1, "unknown"}};
    for (const auto& [value, name] : lower) {
        SCOPED_TRACE(value);
        const LogLevel level = static_cast<LogLevel>(value);
        EXPECT_EQ(levelName(level), name);
    }
    const std::pair<int, std::string> capitalised[] = {
        {0, "Debug"}, {1, "Info"},  {2, "Warning"}, {3, "Error"},
        {4, "Fatal"}, {5, "Count"}, {6, "INVALID"}, {-1, "INVALID"}};
    for (const auto& [value, name] : capitalised) {
        SCOPED_TRACE(value);
        std::ostringstream out;
        std::ostream& returned = writeLevelName(out, static_cast<LogLevel>(value));
        // The same stream has to come back, so that a call can be chained with further output.
        EXPECT_EQ(&returned, &out);
        EXPECT_EQ(out.str(), name);
    }
}

TEST_F(LogMessageTest, ShortPrefixNamesLevelCountAndTakesTheLastComponent) {
    install();
    // The path is 23 characters long without its terminating zero. It uses forward slashes, which
    // separate components here just as backslashes do.
    makeEventLogMessage(Count, "/work/src/utils/Net.cpp", 23, 7) << "x";
    makeEventLogMessage(static_cast<LogLevel>(9), "Net.cpp", 7, -3) << "y";
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].text, "[Count: Net.cpp(7)] x");
    EXPECT_EQ(calls()[1].text, "[INVALID: Net.cpp(-3)] y");
    // The prefix prints INVALID for an unknown level, but the client receives the number
    // unchanged.
    EXPECT_EQ(calls()[1].level, static_cast<LogLevel>(9));
}

TEST_F(LogMessageTest, TextPiecesOfAnAdoptedStatementAreSanitizedAndNumbersAreNot) {
    // A digit serves as the key because it can arrive both as text and as a number, which shows
    // that the piece's type decides.
    addReplacement("7", "seven");
    install();
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 14, "default")
            .adopt(makeLogStream(Info, SOURCE, sourceLength, 12))
        << "7" << 7 << std::string("7") << 77L;
    makeEventLogMessage(Error, SOURCE, sourceLength, 12)
            .adopt(makeLogStream(Error, SOURCE, sourceLength, 12))
        << "7" << 7u << std::string("7");
    ASSERT_EQ(lines.size(), 2u);
    // The pieces are sanitized one by one before they are joined: text 7, number 7, text 7 and
    // number 77 give seven7seven77. Sanitizing the joined text would have changed the numbers too.
    EXPECT_THAT(lines[0], FullyMatches(header("Info") + "seven7seven77"));
    EXPECT_THAT(lines[1], FullyMatches(header("Error") + "seven7seven"));
    ASSERT_EQ(calls().size(), 3u);
    // Call 0 is the scrub, so the breadcrumb is call 1 and the event is call 2.
    EXPECT_EQ(calls()[1].breadcrumb.message, lines[0]);
    EXPECT_EQ(calls()[2].text, lines[1]);
}

// The same replacement is in force as in the test before, yet the pieces arrive as written because
// no stream was adopted.
TEST_F(LogMessageTest, PiecesOfAStatementWithoutAStreamReachTheClientUnsanitized) {
    addReplacement("7", "seven");
    install();
    makeEventLogMessage(Error, SOURCE, sourceLength, 12) << "7" << 7 << std::string("7");
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 14, "default") << "7";
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[0].text, "[Error: Unit.cpp(12)] 777");
    // The event came first this time, so the calls are SendEvent, Scrub and AddBreadcrumb, and the
    // breadcrumb is at 2.
    EXPECT_EQ(calls()[2].breadcrumb.message, "[Info: Unit.cpp(12)] 7");
}

TEST_F(LogMessageTest, NumbersOfEveryIntegerTypeAreWrittenInDecimal) {
    // A standard stream prints int8_t and uint8_t as characters, so -5 and 200 show that they are
    // converted first. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int.
    makeEventLogMessage(Info, SOURCE, sourceLength, 12)
            .adopt(makeLogStream(Info, SOURCE, sourceLength, 12))
        << int8_t{-5} << " " << uint8_t{200} << " " << short{-300} << " " << -2147483647 - 1 << " "
        << 4294967295u << " " << INT64_MIN << " " << UINT64_MAX;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0],
                FullyMatches(header("Info") + "-5 200 -300 -2147483648 4294967295 "
                                              "-9223372036854775808 18446744073709551615"));
}

TEST_F(LogMessageTest, AdoptedStatementWithoutPiecesHandsTheClientItsHeader) {
    install();
    makeEventLogMessage(Warning, SOURCE, sourceLength, 12)
        .adopt(makeLogStream(Warning, SOURCE, sourceLength, 12));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].text, lines[0]);
    // With no pieces the line is the header alone, including the space after its bracket.
    EXPECT_THAT(lines[0], FullyMatches(header("Warning")));
}

TEST_F(LogMessageTest, SealingAppliesToTheLogLineOnlyAndTheClientGetsTheText) {
    install();
    // The statement is a named object because it has to be marked, and its header read, before the
    // message adopts it.
    LogStream statement = makeLogStream(Info, SOURCE, sourceLength, 12);
    statement.markSensitive();
    // Copied before the move, because a moved-from LogStream is disabled and its header cleared.
    const std::string plainHeader = statement.headerText();
    makeEventLogMessage(Info, SOURCE, sourceLength, 12).adopt(std::move(statement)) << "hidden";
    ASSERT_EQ(lines.size(), 1u);
    // The pattern accepts hex digits only after the marker, so the failure text would not match.
    // For the 6 bytes of "hidden" the sealed part has 2 * 6 + 150 = 162 characters, marker
    // included.
    EXPECT_THAT(lines[0], FullyMatches(header("Info") + R"(\[DATA\][0-9a-f]+)"));
    ASSERT_EQ(calls().size(), 1u);
    // The client's text is built from the unsealed pieces, so marking a statement as sensitive
    // does not hide it from an installed client.
    EXPECT_EQ(calls()[0].text, plainHeader + "hidden");
}

} // namespace
} // namespace logging
