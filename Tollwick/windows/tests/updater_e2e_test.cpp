// The updater program end to end: real files, a sample launcher restarted by the updater, the
// message box answered and the help page recorded by helper programs.
#include "updater_run.h"

#include "build_info.h"
#include "launch_process.h"
#include "swap_log.h"
#include "update_launcher_files.h"

#include <shlobj.h>

#include <gmock/gmock.h>

#include <regex>
#include <thread>

namespace tollwick::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

std::string utf8(const std::wstring& text) {
    return wideToUtf8ForTest(text);
}

// The updater's source line that a log line names as its position.
std::string namedSourceLine(const std::string& logLine) {
    const std::optional<LogPosition> position = logPosition(logLine);
    if (!position) {
        return "";
    }
    // The path is built from the source folder known at build time, so the sources must still be
    // there, and unchanged since the build, when the test runs.
    std::istringstream source(readFile(fromLinuxPath(UPDATER_SOURCE_DIR "/" + position->file)));
    std::string text;
    // The work is done in the condition: for position 3, getline runs three times and text ends up
    // holding the third line.
    for (int n = 0; n < position->line && std::getline(source, text); ++n) {
    }
    // A number past the end of the file leaves the stream failed and gives an empty string, which
    // then matches no log statement.
    return source ? text : "";
}

// Each line's file and line hold the log statement that wrote it.
void expectEveryLineNamesItsStatement(const UpdaterRun& run) {
    // The macro's name and its opening bracket must be on the named line itself; naming a later
    // line of a statement that spans several would not match.
    static const std::regex statement(R"(\bUPDATE_(LOG|EVENT)\()");
    for (const std::string& line : run.logLines) {
        const std::string source = namedSourceLine(line);
        EXPECT_TRUE(std::regex_search(source, statement)) << line << "\nnames: " << source;
    }
}

// Adds the two end states that most tests share. The launcher is judged by its version mark, since
// a file of that name exists both before and after a good update.
class UpdaterTest : public UpdaterRunTest {
protected:
    void expectFilesUntouched() {
        EXPECT_EQ(versionMark(launcher), oldVersion);
        EXPECT_TRUE(fileExists(newFile));
        EXPECT_FALSE(fileExists(backup));
    }
    void expectUpdated() {
        EXPECT_EQ(versionMark(launcher), newVersion);
        EXPECT_FALSE(fileExists(newFile));
        EXPECT_FALSE(fileExists(backup));
    }
};

TEST_F(UpdaterTest, SuccessfulUpdateSwapsTheFilesAndRestartsTheLauncherWithItsArguments) {
    // These are the arguments where Windows quoting matters: a blank, an empty argument, inner
    // quotes, and a final backslash, which would escape a closing quote placed right after it.
    const std::vector<std::wstring> passedOn = {
        L"--workdir", workDir, L"first", L"second arg", L"", L"say \"hi\"", L"ends\\"};
    // The first two arguments are the file to replace and its replacement. They are meant for the
    // updater, so the restarted launcher must receive exactly passedOn, without them.
    std::vector<std::wstring> arguments = {launcher, newFile};
    arguments.insert(arguments.end(), passedOn.begin(), passedOn.end());
    UpdaterRun run = this->run(arguments, workDir);

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.messageBox);
    EXPECT_FALSE(run.openedAddress);
    expectUpdated();
    ASSERT_TRUE(run.launcherArguments);
    EXPECT_EQ(*run.launcherArguments, passedOn);
    // The parsed arguments cannot show how they were quoted, so the raw command line is searched
    // as well.
    EXPECT_NE(run.launcherCommandLine->find(L" \"second arg\" "), std::wstring::npos);

    const std::string cur = utf8(launcher), next = utf8(newFile), bak = utf8(backup);
    // An ASSERT, because the checks below index the first text and step past it with begin() + 1.
    ASSERT_EQ(run.logTexts.size(), 9u);
    EXPECT_TRUE(std::regex_match(run.logTexts[0],
                                 std::regex("[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                                            " - going to update .* using .*")))
        << run.logTexts[0];
    // The time takes 10 characters for the date, one blank and 8 for the clock, so the rest starts
    // at index 19.
    EXPECT_EQ(run.logTexts[0].substr(19), " - going to update " + cur + " using " + next);
    EXPECT_THAT(std::vector<std::string>(run.logTexts.begin() + 1, run.logTexts.end()),
                ElementsAre("Launcher is definitely closed.",
                            "Backing up previous version of the launcher...",
                            "Previous version has been backed up as " + bak + ".",
                            "Installing new version of the launcher...",
                            "Moved " + next + " to " + cur + " successfully.",
                            "Removing backup file " + bak,
                            "Removed backup " + bak + " successfully.", "Update succeeded!"));
    for (const std::string& line : run.logLines) {
        // A line that does not parse gets an empty level here and so fails the check instead of
        // being skipped.
        EXPECT_EQ(parseSwapLine(line).value_or(SwapLine{}).level, "Info") << line;
    }
    expectEveryLineNamesItsStatement(run);
}

TEST_F(UpdaterTest, LauncherPathBeyondAsciiIsUpdatedAndLoggedAsUtf8) {
    // The first special letter exists in Latin-1 and the second does not, so a path narrowed to
    // that character set on the way would no longer name the file.
    const std::wstring folder = in(L"Ostrel L\u00e4uncher \u4e2d");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring target = folder + L"\\Launcher.exe";
    ASSERT_TRUE(MoveFileW(launcher.c_str(), target.c_str()));
    UpdaterRun run = this->run({target, newFile, L"--workdir", workDir}, workDir);

    EXPECT_EQ(run.exitCode, 0u);
    // The backup belongs beside the moved launcher, so the fixture's own backup path would prove
    // nothing here.
    EXPECT_FALSE(fileExists(target + L".backup"));
    EXPECT_EQ(versionMark(target), newVersion);
    EXPECT_THAT(run.logTexts,
                Contains("Moved " + utf8(newFile) + " to " + utf8(target) + " successfully."));
    ASSERT_TRUE(run.launcherArguments);
    EXPECT_EQ(*run.launcherArguments, (std::vector<std::wstring>{L"--workdir", workDir}));
}

TEST_F(UpdaterTest, ReadOnlyLauncherFileIsUpdatedWithoutABackupLeft) {
    ASSERT_TRUE(SetFileAttributesW(launcher.c_str(), FILE_ATTRIBUTE_READONLY));
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.messageBox);
    // A removal that kept failing would add 29 pauses of a second, so ten seconds are enough to
    // tell a removal at once from one that ran through its attempts.
    EXPECT_LT(run.milliseconds, 10000u);
    expectUpdated();
    EXPECT_THAT(run.logTexts, Contains("Removed backup " + utf8(backup) + " successfully."));
    EXPECT_TRUE(run.launcherArguments);
}

TEST_F(UpdaterTest, BackupSucceedsOnceATransientLockIsGone) {
    // Event names are visible to other processes of the session; the process id keeps two test
    // programs running side by side from signalling each other.
    const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
    const std::wstring readyName = L"TollwickHoldReady" + suffix;
    const std::wstring releaseName = L"TollwickHoldRelease" + suffix;
    // A manual-reset event stays set, so it does not matter whether the waiting side starts to
    // wait before or after the signal.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    HANDLE holder =
        startProcess(quoteIfContainsSpace(fromLinuxPath(HOLD_FILE_EXE)) + L" " +
                     quoteIfContainsSpace(launcher) + L" " + readyName + L" " + releaseName);
    ASSERT_NE(holder, nullptr);
    // The updater must not start before the file is held, or the backup could succeed at its first
    // attempt and write no retry line.
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    // The release needs its own thread because run returns only when the updater has ended. The
    // 2.5 seconds count from here and include the updater's start, so the number of retries is not
    // fixed and is only checked to be at least one.
    std::thread letGo([release] {
        Sleep(2500);
        SetEvent(release);
    });
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);
    letGo.join();
    // The holder should be gone before its handle is closed and before TearDown deletes the folder
    // with the file it held.
    WaitForSingleObject(holder, 10000);
    for (HANDLE handle : {holder, ready, release}) {
        CloseHandle(handle);
    }

    EXPECT_EQ(run.exitCode, 0u);
    expectUpdated();
    int retries = 0;
    for (const std::string& line : run.logLines) {
        // Only the backup stage writes its retries as warnings; those of the install, the rollback
        // and the removal are errors, so this counts backup retries alone.
        if (line.rfind("[Warning: ", 0) == 0) {
            ++retries;
            EXPECT_TRUE(
                std::regex_search(line, std::regex(R"(\] (32|5), going for attempt [2-9]\.\.\.$)")))
                << line;
        }
    }
    EXPECT_GE(retries, 1);
    // Every retry costs a pause of one second: with two retry lines the run must have taken at
    // least 2000 milliseconds.
    EXPECT_GE(run.milliseconds, 1000u * static_cast<DWORD>(retries));
}

TEST_F(UpdaterTest, WorkDirOptionInCapitalsAnywhereSetsTheLogFolderAndIsPassedOn) {
    // The option stands between two ordinary arguments and in mixed case, so neither a fixed
    // position nor an exact comparison would find it.
    UpdaterRun run = this->run({launcher, newFile, L"x", L"--WorkDir", workDir, L"y"}, workDir);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.logTexts, Contains("Update succeeded!"));
    ASSERT_TRUE(run.launcherArguments);
    // The updater reads the option but does not use it up: option and folder keep their spelling
    // and their place in the order.
    EXPECT_EQ(*run.launcherArguments,
              (std::vector<std::wstring>{L"x", L"--WorkDir", workDir, L"y"}));
}

TEST_F(UpdaterTest, OnlyTheFirstWorkDirOptionCounts) {
    const std::wstring other = in(L"other");
    UpdaterRun run =
        this->run({launcher, newFile, L"--workdir", workDir, L"--workdir", other}, workDir);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.logTexts, Contains("Update succeeded!"));
    // The second folder must not receive a log, which it would if the later option replaced the
    // earlier one.
    EXPECT_FALSE(fileExists(other + L"\\updateLog.txt"));
}

TEST_F(UpdaterTest, WorkDirectoryThatCannotBeMadeLeavesNoLogButTheUpdateGoesOn) {
    // A folder cannot be made below a plain file, so creation fails whatever rights the test's
    // user has.
    const std::wstring aFile = in(L"plain.txt");
    writeFile(aFile, "not a folder");
    const std::wstring impossible = aFile + L"\\work";
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", impossible}, impossible);
    EXPECT_EQ(run.exitCode, 0u);
    // Failing to log is no reason to stop: the swap and the restart are still checked in full
    // below.
    EXPECT_TRUE(run.logLines.empty());
    expectUpdated();
    ASSERT_TRUE(run.launcherArguments);
    EXPECT_EQ(*run.launcherArguments, (std::vector<std::wstring>{L"--workdir", impossible}));
}

TEST_F(UpdaterTest, DefaultWorkDirectoryIsTheProductFolderUnderRoamingAppData) {
    wchar_t roaming[MAX_PATH];
    // The create flag makes the folder if the user's profile has none yet, so the call also works
    // on a fresh profile.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, roaming),
              S_OK);
    const std::wstring defaultDir = std::wstring(roaming) + L"\\.quillmere";
    const std::wstring defaultLog = defaultDir + L"\\updateLog.txt";

    // Too few file arguments: nothing happens, not even a log.
    const std::string before = readFile(defaultLog);
    // The two cases are no argument at all and the launcher without its replacement, the two
    // counts below the required two.
    for (const std::vector<std::wstring>& arguments :
         {std::vector<std::wstring>{}, std::vector<std::wstring>{launcher}}) {
        UpdaterRun run = this->run(arguments, folder);
        // Exit codes are unsigned, so -1 arrives as the largest DWORD.
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(-1));
        EXPECT_FALSE(run.messageBox);
        EXPECT_FALSE(run.launcherArguments);
    }
    // This log lies outside the test's folder and may hold text from earlier runs, so its content
    // is compared before and after instead of expecting no file. If it is missing, both reads give
    // an empty string.
    EXPECT_EQ(readFile(defaultLog), before);
    expectFilesUntouched();

    // "--workdir" without a folder after it is passed on and the default folder is used.
    UpdaterRun run = this->run({launcher, newFile, L"--workdir"}, defaultDir);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_FALSE(run.logTexts.empty());
    EXPECT_NE(run.logTexts[0].find(" - going to update " + utf8(launcher)), std::string::npos);
    ASSERT_TRUE(run.launcherArguments);
    EXPECT_EQ(*run.launcherArguments, std::vector<std::wstring>{L"--workdir"});
}

TEST_F(UpdaterTest, SimulationOptionInOtherLetterCaseIsPassedOnAndTheUpdateIsReal) {
    // Unlike "--workdir", simulation options are matched with their exact case. With a capital S
    // this is an ordinary argument, which is handed on while the files are really swapped.
    UpdaterRun run = this->run(
        {launcher, newFile, L"--Simulate_COMPLETE_SUCCESS", L"--workdir", workDir}, workDir);
    EXPECT_EQ(run.exitCode, 0u);
    expectUpdated();
    EXPECT_THAT(run.logTexts, Not(Contains("Simulating update run...")));
    ASSERT_TRUE(run.launcherArguments);
    EXPECT_EQ(run.launcherArguments->at(0), L"--Simulate_COMPLETE_SUCCESS");
}

// "#" in the expected text stands for any error number.
void expectMessageBox(const std::wstring& shown, const std::wstring& text) {
    const std::wstring expected = L"Ostrel native lancher updater\n" + text;
    const size_t hash = expected.find(L'#');
    if (hash == std::wstring::npos) {
        EXPECT_EQ(shown, expected);
        return;
    }
    // The text is compared in three parts around the number. For "Error code: #" against "Error
    // code: 32", the parts before the sign have equal length, so hash is where the number starts
    // in shown as well.
    EXPECT_EQ(shown.substr(0, hash), expected.substr(0, hash));
    // The number runs to the next line break. Without one, find returns the largest size_t and min
    // turns that into the length of the text.
    const size_t end = std::min(shown.find(L'\n', hash), shown.size());
    EXPECT_TRUE(std::regex_match(utf8(shown.substr(hash, end - hash)), std::regex("-?[0-9]+")))
        << utf8(shown);
    EXPECT_EQ(shown.substr(end), expected.substr(hash + 1));
}

// One simulated result and all that a user or the log would show for it. The result also selects
// the expected swap lines.
struct SimulationCase {
    std::wstring option;
    int result;
    DWORD exitCode;
    // Empty when no message box is shown; "#" stands for the error code.
    std::wstring messageBox;
    std::string outcomeLevel;
    std::string outcomeLine;
    // Read only when relaunch is true, since without a restart there are no arguments to extend.
    bool skipUpdate;
    bool relaunch;
};

// The run's lines as level and text, with the start line's time and every error number made
// "#"; a line in another form comes out whole, with the level "?".
std::vector<SwapLine> normalisedLog(const UpdaterRun& run) {
    static const std::regex startTime("^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::vector<SwapLine> lines;
    for (const std::string& text : run.logLines) {
        // Keeping a line of another form, instead of dropping it, makes it show up as a difference
        // in the comparison.
        SwapLine line = parseSwapLine(text).value_or(SwapLine{"?", text});
        // Only the first line carries the start time; a time at the start of any later line stays
        // and would count as a difference.
        if (lines.empty()) {
            line.text = std::regex_replace(line.text, startTime, "TIME");
        }
        lines.push_back(withoutErrorNumber(line));
    }
    return lines;
}

TEST_F(UpdaterTest, EverySimulationRunsTheFlowWithoutTouchingAFile) {
    const std::wstring cur = launcher;
    const std::wstring help = helpPageAddress();
    // A leftover backup counts as success, with exit code 0 and no box. ROLLED_BACK expects the
    // number 0 itself instead of "#", because a successful rollback leaves no error to report.
    const SimulationCase cases[] = {
        {L"--simulate_COMPLETE_SUCCESS", COMPLETE_SUCCESS, 0, L"", "Info", "Update succeeded!",
         false, true},
        {L"--simulate_LEFTOVER_BACKUP", LEFTOVER_BACKUP, 0, L"", "Info", "Update succeeded!", false,
         true},
        {L"--simulate_BACKUP_FAILED", BACKUP_FAILED, 0,
         L"The updater encountered a problem while backing up the original file " + cur + L" as " +
             backup + L"\nError code: #\nThe old version will start again.",
         "Error", "Update failed!", true, true},
        {L"--simulate_ROLLED_BACK", ROLLED_BACK, 0,
         L"The updater encountered a problem and rolled back to the previous version.\n"
         L"Error code: 0\nThe old version will start again.",
         "Error", "Update failed!", true, true},
        {L"--simulate_COMPLETE_FAILURE", COMPLETE_FAILURE, 1,
         L"The updater encountered a problem and was unable to roll back to the previous "
         L"version.\nError code: #\n\nPlease reinstall the launcher from: " +
             help + L"\n\nWe'll just open it for you...",
         "Error", "Update failed completely and the launcher is unrecoverable!", false, false},
    };
    for (const SimulationCase& c : cases) {
        SCOPED_TRACE(utf8(c.option));
        // The simulation option stands between arguments that are passed on, and the expected
        // launcher arguments below lack it: the updater takes it out and keeps the others in
        // order.
        UpdaterRun run =
            this->run({launcher, newFile, L"keep me", c.option, L"--workdir", workDir}, workDir);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // All cases share the same files, so each must leave them as they were for the next one to
        // start from the same state.
        expectFilesUntouched();
        if (c.messageBox.empty()) {
            EXPECT_FALSE(run.messageBox);
        } else {
            EXPECT_TRUE(run.messageBox);
            // With no box recorded, the comparison runs against an empty text and fails instead of
            // throwing.
            expectMessageBox(run.messageBox.value_or(L""), c.messageBox);
            // The lock is let go before the box, so a launcher started meanwhile is not taken
            // for a running one: while the box was up, no process had the launcher's mutex.
            EXPECT_EQ(run.launcherMutexWithBox, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }

        // Every line in order, with its level. A simulation starts nothing; it says what it
        // would start.
        std::vector<SwapLine> expected = {
            {"Info", "TIME - going to update " + utf8(launcher) + " using " + utf8(newFile)},
            {"Info", "Launcher is definitely closed."},
            {"Info", "Simulating update run..."}};
        // The sign is given as the error text, so these lines equal the real ones once
        // normalisedLog has replaced their numbers.
        const std::vector<SwapLine> swap =
            expectedSwapLines(c.result, {utf8(newFile), utf8(launcher), utf8(backup)}, "#");
        expected.insert(expected.end(), swap.begin(), swap.end());
        expected.push_back({"Info", "Simulation successful, result matched the expected result."});
        expected.push_back({c.outcomeLevel, c.outcomeLine});
        if (c.relaunch) {
            std::vector<std::string> wouldRun = {
                "Would run launcher, if this wasn't a simulation...",
                "currentFile would be: " + utf8(launcher),
                "Args would be:",
                "keep me",
                "--workdir",
                utf8(workDir)};
            if (c.skipUpdate) {
                // After a failed update that leaves the old launcher in place, the option is added
                // behind all arguments passed on.
                wouldRun.push_back("--skipUpdate");
            }
            for (const std::string& text : wouldRun) {
                expected.push_back({"Info", text});
            }
            EXPECT_FALSE(run.openedAddress);
        } else {
            expected.push_back({"Info", "Would exit with error, if this wasn't a simulation..."});
            // Even in a simulation the help page is really opened; only the file moves and the
            // restart are left out.
            EXPECT_EQ(run.openedAddress, help);
        }
        // The whole list is compared, so an extra, missing or misplaced line fails as well as a
        // wrong text.
        EXPECT_THAT(normalisedLog(run), ElementsAreArray(expected));
        expectEveryLineNamesItsStatement(run);
        EXPECT_FALSE(run.launcherArguments);
    }
}

TEST_F(UpdaterTest, TwoSimulationOptionsTheLaterDecides) {
    // Had the first option decided, the exit code would be 1 and a message box would appear, so
    // the checks below tell the two apart.
    UpdaterRun run = this->run({launcher, newFile, L"--simulate_COMPLETE_FAILURE",
                                L"--simulate_COMPLETE_SUCCESS", L"--workdir", workDir},
                               workDir);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.messageBox);
    EXPECT_THAT(run.logTexts, Contains("Update succeeded!"));
    expectFilesUntouched();
}

TEST_F(UpdaterTest, MissingLauncherFileFailsTheBackupAndRestartsWithSkipUpdate) {
    ASSERT_TRUE(DeleteFileW(launcher.c_str()));
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);

    EXPECT_EQ(run.exitCode, 0u);
    // Every attempt fails on a missing source, so all 30 are made, with 29 pauses of a second
    // between them.
    EXPECT_GE(run.milliseconds, 29000u);
    EXPECT_TRUE(fileExists(newFile));
    ASSERT_TRUE(run.messageBox);
    // The full text is compared with its number, because the cause is known here: it is the same
    // error 2 that the swap reports for a missing launcher.
    EXPECT_EQ(*run.messageBox, L"Ostrel native lancher updater\nThe updater encountered a problem "
                               L"while backing up the original file " +
                                   launcher + L" as " + backup +
                                   L"\nError code: 2\nThe old version will start again.");
    EXPECT_THAT(run.logTexts, Contains("Could not back up file: " + utf8(launcher) +
                                       " by moving to " + utf8(backup) + "."));
    EXPECT_THAT(run.logTexts, Contains("Update failed!"));
}

TEST_F(UpdaterTest, ALauncherThatCannotBeStartedAgainIsWrittenInTheLog) {
    // The swap moves the new file without looking at its content, so the update itself succeeds
    // and only the restart fails.
    writeFile(newFile, "not a program");
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);

    // The exit code says only that a restart was tried.
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.messageBox);
    EXPECT_FALSE(run.launcherArguments);
    EXPECT_EQ(readFile(launcher), "not a program");
    ASSERT_FALSE(run.logLines.empty());
    // The number can be checked exactly because normalisedLog replaces numbers only in retry lines
    // and in the leftover-backup warning.
    EXPECT_EQ(
        normalisedLog(run).back(),
        (SwapLine{"Error", "Could not start the launcher again: " + utf8(launcher) +
                               ", error code " + std::to_string(ERROR_BAD_EXE_FORMAT) + "."}));
    expectEveryLineNamesItsStatement(run);
}

TEST_F(UpdaterTest, AHelpPageThatCannotBeOpenedIsWrittenInTheLog) {
    // The shell's handler of https addresses is a program that does not exist.
    setHttpsHandler(L"\"" + in(L"no-such-browser.exe") + L"\" \"%1\"");
    // Complete failure is the result that opens the help page, and simulating it gets there
    // without the long retries.
    UpdaterRun run = this->run(
        {launcher, newFile, L"--simulate_COMPLETE_FAILURE", L"--workdir", workDir}, workDir);
    // The set-up is run again before the first check, so that an ASSERT ending the test early
    // cannot skip it.
    SetUpTestSuite();

    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.messageBox);
    EXPECT_FALSE(run.openedAddress);
    ASSERT_FALSE(run.logLines.empty());
    const SwapLine last = normalisedLog(run).back();
    EXPECT_EQ(last.level, "Error");
    const std::string prefix =
        "Could not open the help page: " + std::string(buildInfo.helpUrl) + ", result ";
    // The prefix is tested first because substr throws when the text is shorter than the prefix.
    // The result number may vary, so digits followed by a full stop are enough.
    EXPECT_TRUE(last.text.starts_with(prefix) &&
                std::regex_match(last.text.substr(prefix.size()), std::regex("[0-9]+\\.")))
        << last.text;
    expectEveryLineNamesItsStatement(run);
}

} // namespace
} // namespace tollwick::testing
