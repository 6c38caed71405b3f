// The file log on real files: the folder chain, the ring of older logs over successive runs, the
// kept lines, CR LF line ends, appending, a previous log that cannot be moved, and sharing.
#include "logging/file_log.h"

#include "filesystem/tests/temp_folder.h"
#include "filesystem/windows_filesystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace logging {
namespace {

using ostrel::filesystem::path;
using ostrel::filesystem::windows_filesystem;
using ostrel::filesystem::testing::entryExists;
using ostrel::filesystem::testing::readFile;
using ostrel::filesystem::testing::writeFile;

// The dispatcher and fileLogSink are process-wide, so each test has to begin with no kept lines
// and end with the file closed and the buffering sink back.
class FileLogTest : public ostrel::filesystem::testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        log = in("work/updateLog.txt");
        // A line kept from an earlier test would be replayed into this test's log and break the
        // exact comparisons.
        ASSERT_TRUE(pendingLogLines.empty());
    }

    void TearDown() override {
        // The log is closed before the base class tears down, since an open file can keep Windows
        // from removing its folder.
        endRun();
        TempFolderTest::TearDown();
    }

    // What the end of the process does: the file closes with the last copy of its sink.
    void endRun() {
        // Setting another sink drops the dispatcher's copy, and the next line drops the one in
        // fileLogSink. Anything logged from here on is kept in pendingLogLines again.
        logSystem->setSink(bufferLogLine);
        fileLogSink = nullptr;
    }

    path numbered(int n) const { return in("work/updateLog" + std::to_string(n) + ".txt"); }

    windows_filesystem fs;
    path log; // in the temporary folder, which SetUp makes
};

TEST_F(FileLogTest, FirstRunCreatesTheFolderChainAndAnEmptyLog) {
    const path deep = in("a/b/c/updateLog.txt");
    setupFileLog(fs, deep, false);
    EXPECT_TRUE(entryExists(deep));
    EXPECT_EQ(readFile(deep), "");
    // There was no previous log to move, so no numbered name may appear.
    EXPECT_FALSE(entryExists(in("a/b/c/updateLog0.txt")));
}

TEST_F(FileLogTest, KeptLinesComeFirstAndEveryLineEndsInCrLfAtOnce) {
    logSystem->log("[Info: early] one");
    logSystem->log("[Info: early] two");
    setupFileLog(fs, log, false);
    EXPECT_TRUE(pendingLogLines.empty());
    // Read while the log is open: every line is in the file as soon as it is written.
    EXPECT_EQ(readFile(log), "[Info: early] one\r\n[Info: early] two\r\n");
    // The file sink is installed by now, so this line goes straight to the file and lands after
    // the replayed ones.
    logSystem->log("[Info: later] three");
    EXPECT_EQ(readFile(log), "[Info: early] one\r\n[Info: early] two\r\n[Info: later] three\r\n");
}

// Run 1 has nothing to move, and run 2 moves run 1's log to 0. From there number n receives the
// log of run n + 1, up to run 10's log in 9, and then the ring wraps.
TEST_F(FileLogTest, SuccessiveRunsTurnTheRing) {
    for (int run = 1; run <= 12; ++run) {
        setupFileLog(fs, log, false);
        logSystem->log("run " + std::to_string(run));
        endRun();
    }
    // Run 11 moved run 10's log to 9 and removed 0; run 12 moved run 11's to 0 and removed 1.
    EXPECT_EQ(readFile(log), "run 12\r\n");
    EXPECT_EQ(readFile(numbered(0)), "run 11\r\n");
    EXPECT_FALSE(entryExists(numbered(1)));
    for (int n = 2; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(readFile(numbered(n)), "run " + std::to_string(n + 1) + "\r\n");
    }
}

TEST_F(FileLogTest, PreviousLogMovesToTheFirstFreeNameAndTheNextIsRemoved) {
    struct Case {
        const char* name;
        std::vector<int> present;
        int target;
        int victim;
    };
    const Case cases[] = {
        {"first free in the middle", {0, 1, 2, 3, 5}, 4, 5},
        {"first free is the last", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 0},
        {"all ten present", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, because files left by the one before would change
        // which number is free.
        ostrel::filesystem::testing::removeTree(in("work").native_wstring());
        ASSERT_TRUE(CreateDirectoryW(in("work").native_wstring().c_str(), nullptr));
        writeFile(log, "previous\r\n");
        for (int n : c.present) {
            writeFile(numbered(n), "older " + std::to_string(n));
        }
        setupFileLog(fs, log, false);
        // Nothing was logged, so the new log stays empty. Closing it here lets the next case
        // remove the folder.
        endRun();
        EXPECT_EQ(readFile(numbered(c.target)), "previous\r\n");
        EXPECT_FALSE(entryExists(numbered(c.victim)));
        EXPECT_EQ(readFile(log), "");
        for (int n : c.present) {
            // Names other than the target and the victim must keep their contents. In the full
            // ring the target was present too, but it now holds the previous log.
            if (n != c.target && n != c.victim) {
                EXPECT_EQ(readFile(numbered(n)), "older " + std::to_string(n));
            }
        }
    }
}

TEST_F(FileLogTest, AppendingContinuesTheLogAndTouchesNoNumberedName) {
    ASSERT_TRUE(CreateDirectoryW(in("work").native_wstring().c_str(), nullptr));
    writeFile(log, "previous\r\n");
    // A rotation would move the log to 0 and remove 1, so this file makes both effects visible if
    // appending ever rotated.
    writeFile(numbered(1), "older");
    setupFileLog(fs, log, true);
    logSystem->log("more");
    EXPECT_EQ(readFile(log), "previous\r\nmore\r\n");
    EXPECT_FALSE(entryExists(numbered(0)));
    EXPECT_EQ(readFile(numbered(1)), "older");
}

TEST_F(FileLogTest, PreviousLogThatCannotBeMovedIsContinuedAndNothingIsRemoved) {
    ASSERT_TRUE(CreateDirectoryW(in("work").native_wstring().c_str(), nullptr));
    writeFile(log, "previous\r\n");
    writeFile(numbered(1), "older");
    // Another program holds the log open without letting it be moved.
    HANDLE holder =
        CreateFileW(log.native_wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The holder does not share delete access, so Windows refuses the rename, but it does share
    // writing, so the log can still be opened and continued.
    setupFileLog(fs, log, false);
    logSystem->log("this run");
    EXPECT_EQ(readFile(log), "previous\r\nthis run\r\n");
    EXPECT_FALSE(entryExists(numbered(0)));
    EXPECT_EQ(readFile(numbered(1)), "older");
    // The handle must be gone before teardown, or it could keep the folder from being removed.
    CloseHandle(holder);
}

TEST_F(FileLogTest, OtherProgramsMayReadAndWriteTheOpenLog) {
    setupFileLog(fs, log, false);
    // The helper also reads one byte and reports failure on an empty file, so the log needs a line
    // first.
    logSystem->log("line");
    const path helper = ostrel::filesystem::testing::fromLinuxPath(OPEN_FOR_READ_WRITE_EXE);
    // Both paths are quoted because either may contain spaces. CreateProcessW may write into its
    // command line, so it gets the buffer of a modifiable string.
    std::wstring command =
        L"\"" + helper.native_wstring() + L"\" \"" + log.native_wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    // The wait is limited to 30 seconds so that a hanging helper fails the test and does not block
    // the run.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    // Starts as a failure, so a failed query of the exit code cannot pass for success.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(FileLogTest, LogThatCannotBeCreatedLosesItsLinesQuietly) {
    // A plain file stands where the log's path needs a folder, so the folder chain cannot be made.
    writeFile(in("file.txt"), "");
    logSystem->log("kept");
    const path impossible = in("file.txt/sub/updateLog.txt");
    setupFileLog(fs, impossible, false);
    logSystem->log("later");
    // An empty list shows that the buffering sink was replaced even though the log could not be
    // created; otherwise both lines would still be kept here.
    EXPECT_TRUE(pendingLogLines.empty());
    EXPECT_FALSE(entryExists(in("file.txt/sub")));
}

} // namespace
} // namespace logging
