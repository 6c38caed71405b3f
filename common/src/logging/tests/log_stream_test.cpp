// The line a statement writes: its exact header, its pieces, and the statements that write nothing.
#include "logging/log_stream.h"

#include "capturing_sink.h"
#include "full_match.h"
#include "logging/seal_log_data.h"

#include <gmock/gmock.h>

#include <chrono>
#include <regex>

namespace logging {
namespace {

using testing::FullyMatches;

// A statement writes its line when it is destroyed, so a test must end the statement before it
// looks at lines. A temporary ends with its full expression, and named statements sit in an inner
// block or are moved into one.
class LogStreamTest : public testing::CapturingSinkTest {};

// A literal, not a pointer, so that sizeof SOURCE - 1 gives the length without the terminating
// null: 22 - 1 = 21 bytes here.
#define SOURCE "C:\\build\\src\\Unit.cpp"

TEST_F(LogStreamTest, HeaderHasLevelUtcTimeWithSevenDecimalsFileAndLine) {
    makeLogStream(Info, SOURCE, sizeof SOURCE - 1, 42) << "value " << 17 << " and " << -3;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], FullyMatches(R"(\[Info: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:)"
                                       R"([0-9]{2}\.[0-9]{7}: Unit\.cpp\(42\)\] value 17 and -3)"));
}

TEST_F(LogStreamTest, HeaderTimeIsTheCurrentUtcTime) {
    // Rounded down because the header time is read back below without its seven decimals. If the
    // statement ran at 05.3 seconds, written would be 05.0, which an unrounded start of 05.2 would
    // wrongly exceed.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    makeLogStream(Warning, SOURCE, sizeof SOURCE - 1, 1);
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch m;
    const std::regex stamp(R"(\[Warning: ([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):)"
                           R"(([0-9]{2})\.[0-9]{7}: )");
    ASSERT_TRUE(std::regex_search(lines[0], m, stamp)) << lines[0];
    const auto day = std::chrono::sys_days(std::chrono::year(std::stoi(m[1])) / std::stoi(m[2]) /
                                           std::stoi(m[3]));
    const auto written = day + std::chrono::hours(std::stoi(m[4])) +
                         std::chrono::minutes(std::stoi(m[5])) +
                         std::chrono::seconds(std::stoi(m[6]));
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
}

TEST_F(LogStreamTest, LevelNamesAndInvalidLevels) {
    const std::pair<int, std::string> cases[] = {{1, "Info"},    {2, "Warning"}, {3, "Error"},
                                                 {4, "Fatal"},   {5, "INVALID"}, {6, "INVALID"},
                                                 {-1, "INVALID"}};
    // The level goes in as an int so that values outside the named levels can be tried. Such a
    // statement still writes its line and differs only in the name.
    for (const auto& [level, name] : cases) {
        SCOPED_TRACE(level);
        lines.clear();
        makeLogStream(static_cast<LogLevel>(level), "f", 1, 7);
        ASSERT_EQ(lines.size(), 1u);
        // The three extra characters are the bracket, the colon and the space, so for "Info" the
        // first 7 characters must be "[Info: ". The time after them varies and is left out.
        EXPECT_EQ(lines[0].substr(0, name.size() + 3), "[" + name + ": ");
    }
}

TEST_F(LogStreamTest, StatementWithoutPiecesIsItsHeaderAlone) {
    LogStream statement = makeLogStream(Error, "f.cpp", 5, 9);
    // Read before the move and compared as a whole, so the line must carry the very header the
    // statement was created with, including its time.
    const std::string header = statement.headerText();
    EXPECT_THAT(header, FullyMatches(R"(\[Error: .*: f\.cpp\(9\)\] )"));
    { LogStream ended = std::move(statement); }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], header);
}

TEST_F(LogStreamTest, SourceFileNameIsTheLastComponentOrTheRoot) {
    // Both kinds of slash separate components, and a bare drive "C:" yields its letter without the
    // colon.
    const std::pair<std::string, std::string> cases[] = {
        {"Unit.cpp", "Unit.cpp"},
        {"/work/main/common/src/utils/SentryAPI.cpp", "SentryAPI.cpp"},
        {"D:\\a\\b\\TollwickWin32.cpp", "TollwickWin32.cpp"},
        {"C:", "C"},
    };
    for (const auto& [file, name] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(sourceFileName(file.data(), file.size()), name);
    }
    // Only the given number of bytes is the file.
    EXPECT_EQ(sourceFileName("a\\bc\\d", 4), "bc");
}

TEST_F(LogStreamTest, DebugStatementWritesNothing) {
    makeLogStream(Debug, "f", 1, 1) << "text" << 5;
    // A default-constructed stream accepts pieces like one of level Debug, but has neither a
    // header nor a line.
    LogStream disabled;
    disabled << "more";
    EXPECT_TRUE(disabled.headerText().empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogStreamTest, MovedFromStatementWritesNothingAndTheTargetWritesOnce) {
    {
        LogStream source = makeLogStream(Info, "f", 1, 3);
        source << "first ";
        LogStream target;
        // The header and "first " move to the target. What is then put into the source is lost,
        // and although both objects end at the brace below, only the target writes.
        target = std::move(source);
        source << "lost";
        target << "second";
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], FullyMatches(R"(\[Info: .*\] first second)"));
}

TEST_F(LogStreamTest, FailedStreamIsDroppedWhole) {
    {
        LogStream statement = makeLogStream(Info, "f", 1, 3);
        statement << "text";
        // Sets the failure by hand after a good piece. The statement then drops the header and the
        // earlier text too, rather than writing part of a line.
        statement.text().setstate(std::ios::failbit);
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogStreamTest, SensitiveStatementSealsTheTextAfterTheHeader) {
    std::string header;
    {
        LogStream statement = makeLogStream(Info, "f", 1, 3);
        // Kept so the test can tell where the readable header ends and the sealed text begins.
        header = statement.headerText();
        statement.markSensitive();
        statement << "secret text";
    }
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].substr(0, header.size()), header);
    const std::string sealed = lines[0].substr(header.size());
    EXPECT_THAT(sealed, FullyMatches("\\[DATA\\][0-9a-f]+"));
    // The fixed 150 characters are 6 for the [DATA] prefix, 64 for the packet in hex and 80 for
    // the 40 bytes of nonce and tag. The 11 bytes of text add 22 hex digits, which makes 172.
    EXPECT_EQ(sealed.size(), 2 * std::string("secret text").size() + 150);
}

} // namespace
} // namespace logging
