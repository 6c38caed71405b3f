// The file swap on real files under Windows: every stage succeeding, a backup that succeeds at its
// third attempt, a launcher file that is missing, an install that cannot happen and is rolled
// back, a backup that cannot be deleted, a backup deleted only at its third attempt, read-only
// files under the backup name; and the simulation of every result, which touches no file and
// makes no pause. Files are held open by a helper process with share mode 0, as a running program
// would.
#include "update_launcher_files.h"

#include "logging/log_system.h"
#include "scoped_handle.h"
#include "swap_log.h"

#include <gmock/gmock.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::wstring quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// The helper is built beside the tests; Wine shows the Linux root as drive Z:.
std::wstring holdFileHelper() {
    std::wstring path = L"Z:" + fs::path(HOLD_FILE_HELPER).wstring();
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// A helper process that holds a file open with share mode 0 until release.
class FileHolder {
public:
    explicit FileHolder(const fs::path& file) {
        static int count = 0;
        const std::wstring name = L"Local\\tollwick-hold-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++count);
        ready = ScopedHandle(CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str()));
        letGo = ScopedHandle(CreateEventW(nullptr, TRUE, FALSE, (name + L"-release").c_str()));
        std::wstring commandLine = quoted(holdFileHelper()) + L" " + quoted(file.wstring()) + L" " +
                                   quoted(name + L"-ready") + L" " + quoted(name + L"-release");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &started)) {
            ADD_FAILURE() << "cannot start the helper: error " << GetLastError();
            return;
        }
        process = ScopedHandle(started.hProcess);
        CloseHandle(started.hThread);
        HANDLE either[] = {ready.get(), process.get()};
        holding = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
        if (!holding) {
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            ADD_FAILURE() << "the helper does not hold the file; exit code " << code;
        }
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    ~FileHolder() { release(); }

    // Lets go of the file and returns once the helper has ended.
    void release() {
        if (!process.valid()) {
            return;
        }
        SetEvent(letGo.get());
        EXPECT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process.get(), &code);
        EXPECT_EQ(code, 0u);
        process.close();
    }

    bool holding = false;

private:
    ScopedHandle ready;
    ScopedHandle letGo;
    ScopedHandle process;
};

std::optional<std::string> contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class UpdateLauncherFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int count = 0;
        // A blank and a letter outside ASCII, so the lines show the paths' UTF-8 forms.
        folder = fs::temp_directory_path() /
                 (L"Tollwick swap \u00e9 " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++count));
        fs::create_directories(folder);
        current = folder / L"Launcher.exe";
        newFile = folder / L"Launcher new.exe";
        backup = current.wstring() + L".backup";
        write(current, "old");
        write(newFile, "new");
        logging::logSystem->setSink([this](std::string_view line) {
            lines.emplace_back(line);
            if (onLine) {
                onLine(lines.back());
            }
        });
    }

    void TearDown() override {
        logging::logSystem->setSink(logging::bufferLogLine);
        // A read-only file would refuse to be deleted.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder);
    }

    int run(bool simulate = false, int expectedResult = 0) {
        return updateLauncherFiles(newFile.wstring(), current.wstring(), backup.wstring(),
                                   &lastError, simulate, expectedResult);
    }

    SwapPaths paths() const { return {utf8(newFile), utf8(current), utf8(backup)}; }

    std::vector<SwapLine> swapLines() const {
        std::vector<SwapLine> parsed;
        for (const std::string& line : lines) {
            std::optional<SwapLine> swapLine = parseSwapLine(line);
            if (!swapLine) {
                ADD_FAILURE() << "not a line of the swap: " << line;
                continue;
            }
            EXPECT_EQ(logPosition(line)->file, "update_launcher_files.cpp") << line;
            parsed.push_back(*swapLine);
        }
        return parsed;
    }

    fs::path folder;
    fs::path current;
    fs::path newFile;
    fs::path backup;
    int lastError = 0;
    std::vector<std::string> lines;
    // Called from the sink with every line, as the swap writes it.
    std::function<void(const std::string&)> onLine;
};

TEST_F(UpdateLauncherFilesTest, AllStagesSucceedAtOnceAndAnOldBackupIsReplaced) {
    write(backup, "stale");
    EXPECT_EQ(run(), COMPLETE_SUCCESS);
    EXPECT_EQ(lastError, 0);
    EXPECT_EQ(swapLines(), expectedSwapLines(COMPLETE_SUCCESS, paths(), "0"));
    EXPECT_EQ(contents(current), "new");
    EXPECT_FALSE(fs::exists(newFile));
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(UpdateLauncherFilesTest, BackupThatSucceedsAtTheThirdAttemptRetriesTwice) {
    FileHolder holder(current);
    ASSERT_TRUE(holder.holding);
    // Let go right after the retry line of attempt 3, so attempts 1 and 2 fail and 3 succeeds.
    onLine = [&holder](const std::string& line) {
        if (line.ends_with("going for attempt 3...")) {
            holder.release();
        }
    };
    const auto start = Clock::now();
    EXPECT_EQ(run(), COMPLETE_SUCCESS);
    const auto elapsed = Clock::now() - start;

    std::vector<SwapLine> expected = expectedSwapLines(COMPLETE_SUCCESS, paths(), "0");
    const std::vector<SwapLine> retries = retryLines("Warning", 2, 3, "32");
    expected.insert(expected.begin() + 1, retries.begin(), retries.end());
    EXPECT_EQ(swapLines(), expected);
    EXPECT_EQ(lastError, 0);
    // Two pauses of a second, not three.
    EXPECT_GE(elapsed, std::chrono::seconds(2));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(contents(current), "new");
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(UpdateLauncherFilesTest, RemovalThatSucceedsAtTheThirdAttemptStillSucceeds) {
    // The backup only exists once the removal is announced; it is held from then until the
    // retry line of attempt 3, so attempts 1 and 2 fail and 3 succeeds.
    std::optional<FileHolder> holder;
    Clock::time_point held;
    onLine = [this, &holder, &held](const std::string& line) {
        if (line.ends_with("Removing backup file " + utf8(backup))) {
            holder.emplace(backup);
            EXPECT_TRUE(holder->holding);
            held = Clock::now();
        } else if (holder && line.ends_with("going for attempt 3...")) {
            holder->release();
        }
    };
    EXPECT_EQ(run(), COMPLETE_SUCCESS);
    // Timed from the moment the helper holds the file, since starting it takes a while.
    const auto elapsed = Clock::now() - held;

    std::vector<SwapLine> expected = expectedSwapLines(COMPLETE_SUCCESS, paths(), "0");
    const std::vector<SwapLine> retries = retryLines("Error", 2, 3, "32");
    expected.insert(expected.end() - 1, retries.begin(), retries.end());
    EXPECT_EQ(swapLines(), expected);
    // A late success leaves the error of the last failed delete in place.
    EXPECT_EQ(lastError, 32);
    EXPECT_GE(elapsed, std::chrono::seconds(2));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(contents(current), "new");
    EXPECT_FALSE(fs::exists(newFile));
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(UpdateLauncherFilesTest, MissingLauncherFileIsRetriedAndNothingIsMoved) {
    fs::remove(current);
    const auto start = Clock::now();
    EXPECT_EQ(run(), BACKUP_FAILED);
    const auto elapsed = Clock::now() - start;

    EXPECT_EQ(swapLines(), expectedSwapLines(BACKUP_FAILED, paths(), "2"));
    EXPECT_EQ(lastError, 2);
    EXPECT_GE(elapsed, std::chrono::seconds(29));
    EXPECT_EQ(contents(newFile), "new");
    EXPECT_FALSE(fs::exists(current));
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(UpdateLauncherFilesTest, InstallThatCannotHappenIsRolledBack) {
    // A move whose source is held open fails with a sharing violation.
    FileHolder holder(newFile);
    ASSERT_TRUE(holder.holding);
    const auto start = Clock::now();
    EXPECT_EQ(run(), ROLLED_BACK);
    const auto elapsed = Clock::now() - start;
    holder.release();

    EXPECT_EQ(swapLines(), expectedSwapLines(ROLLED_BACK, paths(), "32"));
    // The install's error is not reported once the rollback has succeeded.
    EXPECT_EQ(lastError, 0);
    EXPECT_GE(elapsed, std::chrono::seconds(29));
    EXPECT_EQ(contents(current), "old");
    EXPECT_EQ(contents(newFile), "new");
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(UpdateLauncherFilesTest, BackupThatCannotBeDeletedIsLeftOver) {
    // The backup only exists once the removal is announced; it is held open from then on, and
    // DeleteFileW refuses it.
    std::optional<FileHolder> holder;
    onLine = [this, &holder](const std::string& line) {
        if (line.ends_with("Removing backup file " + utf8(backup))) {
            holder.emplace(backup);
            EXPECT_TRUE(holder->holding);
        }
    };
    const auto start = Clock::now();
    EXPECT_EQ(run(), LEFTOVER_BACKUP);
    const auto elapsed = Clock::now() - start;
    holder.reset();

    EXPECT_EQ(swapLines(), expectedSwapLines(LEFTOVER_BACKUP, paths(), "32"));
    EXPECT_EQ(lastError, 32);
    EXPECT_GE(elapsed, std::chrono::seconds(29));
    EXPECT_EQ(contents(current), "new");
    EXPECT_EQ(contents(backup), "old");
    EXPECT_FALSE(fs::exists(newFile));
}

TEST_F(UpdateLauncherFilesTest, ReadOnlyFilesUnderTheBackupNameDoNotBlockTheUpdate) {
    // A read-only launcher file gives a read-only backup, which DeleteFileW refuses; a read-only
    // backup left by an earlier run is one that Windows refuses to replace. Either way the
    // update would fail now and at every later run.
    struct Case {
        const char* name;
        bool readOnlyLauncher;
        bool readOnlyStaleBackup;
    };
    const Case cases[] = {{"read-only launcher file", true, false},
                          {"read-only stale backup", false, true},
                          {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        write(current, "old");
        write(newFile, "new");
        if (c.readOnlyStaleBackup) {
            write(backup, "stale");
            ASSERT_TRUE(SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.readOnlyLauncher) {
            ASSERT_TRUE(SetFileAttributesW(current.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        const auto start = Clock::now();
        EXPECT_EQ(run(), COMPLETE_SUCCESS);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(swapLines(), expectedSwapLines(COMPLETE_SUCCESS, paths(), "0"));
        EXPECT_EQ(contents(current), "new");
        EXPECT_FALSE(fs::exists(newFile));
        EXPECT_FALSE(fs::exists(backup));
    }
}

TEST_F(UpdateLauncherFilesTest, SimulationYieldsEveryResultWithoutTouchingAFileOrPausing) {
    write(backup, "stale");
    for (int expectedResult = 0; expectedResult <= 4; ++expectedResult) {
        SCOPED_TRACE(expectedResult);
        lines.clear();
        lastError = 0;
        const auto start = Clock::now();
        EXPECT_EQ(run(true, expectedResult), expectedResult);
        // A single pause would take a whole second; result 4 alone has 148 retries.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));

        std::vector<SwapLine> normalised;
        std::ranges::transform(swapLines(), std::back_inserter(normalised), withoutErrorNumber);
        EXPECT_EQ(normalised, expectedSwapLines(expectedResult, paths(), "#"));
        if (expectedResult == COMPLETE_SUCCESS || expectedResult == ROLLED_BACK) {
            EXPECT_EQ(lastError, 0);
        }
        EXPECT_EQ(contents(current), "old");
        EXPECT_EQ(contents(newFile), "new");
        EXPECT_EQ(contents(backup), "stale");
    }
}

TEST(RetryDeadlineTest, OneSecondLaterOrTheClocksLastTimePoint) {
    const Clock::time_point now = Clock::now();
    EXPECT_EQ(retryDeadline(now), now + std::chrono::seconds(1));
    const Clock::time_point last = Clock::time_point::max();
    EXPECT_EQ(retryDeadline(last), last);
    EXPECT_EQ(retryDeadline(last - std::chrono::milliseconds(999)), last);
    EXPECT_EQ(retryDeadline(last - std::chrono::seconds(1)), last);
    EXPECT_EQ(retryDeadline(last - std::chrono::seconds(2)), last - std::chrono::seconds(1));
    EXPECT_EQ(retryDeadline(Clock::time_point::min()),
              Clock::time_point::min() + std::chrono::seconds(1));
}

TEST(WaitBeforeRetryTest, PausesOneSecondUnlessSimulating) {
    auto start = Clock::now();
    waitBeforeRetry(true);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    start = Clock::now();
    waitBeforeRetry(false);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::seconds(1));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

} // namespace
