// Runs the real updater program under test: a sample launcher and its new version in the test's
// folder, the message box answered by a helper, the restarted launcher and the opened address
// recorded by helpers, and the log read back afterwards.
#pragma once

#include "temp_folder.h"

#include <optional>
#include <string>
#include <vector>

namespace tollwick::testing {

struct UpdaterRun {
    DWORD exitCode = 0;
    DWORD milliseconds = 0;
    // Caption, a line feed and the text of the message box, when one was shown.
    std::optional<std::wstring> messageBox;
    // While that box was up: the error of opening the launcher's mutex, 0 when it opened.
    std::optional<DWORD> launcherMutexWithBox;
    // The statements' texts, without their headers, in the order of the log.
    std::vector<std::string> logTexts;
    std::vector<std::string> logLines;
    // The arguments (after the program) the launcher was started with, when it was started.
    std::optional<std::vector<std::wstring>> launcherArguments;
    std::optional<std::wstring> launcherCommandLine;
    std::optional<std::wstring> openedAddress;
};

class UpdaterRunTest : public TempFolderTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Runs the updater with these arguments (after the program) and waits for it and for what it
    // starts. The log is read from logFolder.
    UpdaterRun run(const std::vector<std::wstring>& arguments, const std::wstring& logFolder);

    // Plays a running launcher: a process that holds the launcher's mutex for the given time.
    HANDLE holdLauncherMutex(DWORD milliseconds);

    // The marks after the program's image that tell the two launcher versions apart.
    static const std::string oldVersion;
    static const std::string newVersion;
    // The mark a launcher file ends with (the whole file when it is shorter than a mark).
    static std::string versionMark(const std::wstring& file);

    std::wstring launcher;
    std::wstring newFile;
    std::wstring backup;
    std::wstring workDir;
};

HANDLE startProcess(const std::wstring& commandLine);
// Plays the user in front of the process's message box: records its caption and text, and, while
// it is up, the error of opening the named mutex (0 when it opened); then presses OK.
HANDLE startMessageBoxCloser(DWORD processId, const std::wstring& boxRecord,
                             const std::wstring& mutexName, const std::wstring& mutexRecord);
// A record of the helpers, once it is there with something in it; none after the time given.
std::optional<std::wstring> waitForUtf16File(const std::wstring& path, DWORD milliseconds);
// Points the prefix's handler of https addresses, which the shell runs, at this command.
void setHttpsHandler(const std::wstring& command);
// Reads updateLog.txt of the folder into the run's lines and texts.
void readLog(UpdaterRun& result, const std::wstring& logFolder);
std::string wideToUtf8ForTest(const std::wstring& text);
std::wstring helpPageAddress();

} // namespace tollwick::testing
