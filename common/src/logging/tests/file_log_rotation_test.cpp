// The ring of numbered log names, through an in-memory file system, and the sink's line ends.
#include "logging/file_log.h"

#include "filesystem/tests/memory_filesystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace logging {
namespace {

using ostrel::filesystem::path;
using ostrel::filesystem::testing::memory_filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const path logFile = path::from_generic_string("/D/logs/updateLog.txt");

std::string numbered(int n) {
    return "/D/logs/updateLog" + std::to_string(n) + ".txt";
}

// Each test starts with the log of a previous run in place and no numbered names. The older runs
// get contents that name their number, so a test can tell a kept file from a replaced one.
class RotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs.add_directory("/D/logs");
        fs.add_file("/D/logs/updateLog.txt", "previous run");
    }

    void addNumbered(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            fs.add_file(numbered(n), "older run " + std::to_string(n));
        }
    }

    memory_filesystem fs;
};

// The target is the lowest number without a file and the victim is the number after it, wrapping
// at ten: with 0, 1, 2, 3 and 5 present they are 4 and 5, with 0 to 8 present they are 9 and 0. A
// full ring falls back to 0 and 1.
TEST_F(RotationTest, RingPicksTheFirstFreeNameAndTheOneAfterIt) {
    struct Case {
        const char* name;
        std::vector<int> present;
        int target;
        int victim;
    };
    const Case cases[] = {
        {"none yet", {}, 0, 1},
        {"first free in the middle", {0, 1, 2, 3, 5}, 4, 5},
        {"a gap early", {1, 2}, 0, 1},
        {"first free is the last", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 0},
        {"all ten present", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file system, since names left by one case would change the first
        // free number of the next.
        memory_filesystem local;
        local.add_directory("/D/logs");
        for (int n : c.present) {
            local.add_file(numbered(n));
        }
        path target;
        path victim;
        pickRotationNames(local, logFile, target, victim);
        EXPECT_EQ(target.generic_string(), numbered(c.target));
        EXPECT_EQ(victim.generic_string(), numbered(c.victim));
    }
}

TEST_F(RotationTest, AskingFailsGivesTheFirstTwoNames) {
    addNumbered({0, 1});
    // Names 0 and 1 exist, so the search gets as far as 2 before the question fails. The answer is
    // then the same as for a full ring, not 2 and 3.
    fs.fail("exists", numbered(2), std::error_code(5, std::system_category()));
    path target;
    path victim;
    pickRotationNames(fs, logFile, target, victim);
    EXPECT_EQ(target.generic_string(), numbered(0));
    EXPECT_EQ(victim.generic_string(), numbered(1));
}

// The number goes before the last extension only. A name whose only dot is its first character
// counts as having no extension, so the number goes at its end.
TEST_F(RotationTest, NamesWithoutOrWithSeveralExtensions) {
    const std::pair<std::string, std::string> cases[] = {
        {"/D/logs/updateLog", "/D/logs/updateLog0"},
        {"/D/logs/update.log.txt", "/D/logs/update.log0.txt"},
        {"/D/logs/.profile", "/D/logs/.profile0"},
    };
    for (const auto& [log, first] : cases) {
        SCOPED_TRACE(log);
        path target;
        path victim;
        pickRotationNames(fs, path::from_generic_string(log), target, victim);
        EXPECT_EQ(target.generic_string(), first);
    }
    EXPECT_EQ(rotationFileName("updateLog", ".txt", 7), "updateLog7.txt");
    EXPECT_EQ(rotationFileName("updateLog", "", 3), "updateLog3");
}

TEST_F(RotationTest, NoPreviousLogMovesNothing) {
    memory_filesystem empty;
    empty.add_directory("/D/logs");
    EXPECT_TRUE(rotatePreviousLog(empty, logFile));
    // The exact call list shows that the rotation stops after the first question: no numbered name
    // is looked up, moved or removed.
    EXPECT_THAT(empty.calls, ElementsAre("exists /D/logs/updateLog.txt"));
}

TEST_F(RotationTest, PreviousLogMovesToTheFirstFreeNameAndTheNextIsRemoved) {
    addNumbered({0, 1, 2, 3, 5});
    EXPECT_TRUE(rotatePreviousLog(fs, logFile));
    EXPECT_EQ(fs.contents(numbered(4)), "previous run");
    // Removing 5 moves the gap up by one: 0 to 4 are now present, so the next rotation would fill
    // 5 and remove 6.
    EXPECT_FALSE(fs.has_file(numbered(5)));
    EXPECT_FALSE(fs.has_file("/D/logs/updateLog.txt"));
    EXPECT_EQ(fs.contents(numbered(3)), "older run 3");
}

TEST_F(RotationTest, FirstFreeNineRemovesNumberZero) {
    addNumbered({0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(rotatePreviousLog(fs, logFile));
    EXPECT_EQ(fs.contents(numbered(9)), "previous run");
    // The victim wraps round from 9 to 0, which makes 0 the first free name for the next rotation.
    EXPECT_FALSE(fs.has_file(numbered(0)));
    EXPECT_TRUE(fs.has_file(numbered(1)));
}

TEST_F(RotationTest, AllTenPresentReplacesNumberZeroAndRemovesNumberOne) {
    addNumbered({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(rotatePreviousLog(fs, logFile));
    // The move lands on an existing name and its older contents are lost. Removing 1 opens a gap
    // again, so the next rotation does not fall back to 0.
    EXPECT_EQ(fs.contents(numbered(0)), "previous run");
    EXPECT_FALSE(fs.has_file(numbered(1)));
    EXPECT_TRUE(fs.has_file(numbered(2)));
}

TEST_F(RotationTest, FailedMoveRemovesNothingAndTheLogIsContinued) {
    addNumbered({0});
    // With 0 and 2 present the target is 1 and the victim is 2, so there is a real file to lose if
    // the removal did not wait for a successful move.
    fs.add_file(numbered(2), "older run 2");
    fs.fail("rename", "/D/logs/updateLog.txt", std::error_code(32, std::system_category()));
    // False tells the caller that the previous log is still in place under its own name.
    EXPECT_FALSE(rotatePreviousLog(fs, logFile));
    EXPECT_THAT(fs.calls, Not(Contains(HasSubstr("remove_file"))));
    EXPECT_EQ(fs.contents("/D/logs/updateLog.txt"), "previous run");
    EXPECT_TRUE(fs.has_file(numbered(2)));
}

TEST_F(RotationTest, ErrorAskingForTheLogSkipsTheRotation) {
    fs.fail("exists", "/D/logs/updateLog.txt", std::error_code(5, std::system_category()));
    // A failed question is treated like a missing log: the result is still true and no further
    // call is made.
    EXPECT_TRUE(rotatePreviousLog(fs, logFile));
    EXPECT_THAT(fs.calls, ElementsAre("exists /D/logs/updateLog.txt"));
}

// Counts the flushes that reach the buffer.
class CountingBuffer : public std::stringbuf {
public:
    int syncs = 0;

protected:
    // A flush of the stream arrives here as sync(), so the count separates flushing from mere
    // writing, which the buffer's text could not show.
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

TEST(FileSinkWriteTest, EachLineGetsOneLineEndAndAFlush) {
    CountingBuffer buffer;
    std::ostream stream(&buffer);
    fileSinkWrite(stream, "[Info: header] first");
    // Checked after each line, so a sink that flushed only once for both lines would fail.
    EXPECT_EQ(buffer.syncs, 1);
    fileSinkWrite(stream, "second");
    EXPECT_EQ(buffer.syncs, 2);
    EXPECT_EQ(buffer.str(), "[Info: header] first\nsecond\n");
}

} // namespace
} // namespace logging
