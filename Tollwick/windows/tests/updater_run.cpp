/*
 * Runs the updater as a real process beside helper processes and gathers what they leave on disk
 * into one UpdaterRun. The suite setup registers the address recorder, the test setup lays out two
 * marked launcher files, and a test may start a mutex holder before it calls run. That method
 * passes record paths through environment variables and command lines, waits for the updater, then
 * reads the records and the log. The variables belong to the whole test process and the https
 * handler to the machine's registry, so runs must not overlap.
 */
#include "updater_run.h"

#include "build_info.h"
#include "launch_process.h"
#include "user_message.h"

#include <shellapi.h>

#include <algorithm>
#include <sstream>

namespace tollwick::testing {

namespace {

std::wstring windowsPath(const char* linuxPath) {
    return fromLinuxPath(linuxPath);
}

} // namespace

// The helpers write their records under a side name and move them into place; the wait ends
// once the record is there with something in it.
std::optional<std::wstring> waitForUtf16File(const std::wstring& path, DWORD milliseconds) {
    // The unsigned difference of tick counts stays right when the counter wraps. With a limit of 0
    // the loop still goes on until the tick count has moved past start.
    const DWORD start = GetTickCount();
    for (;;) {
        if (fileExists(path)) {
            const std::string bytes = readFile(path);
            // A file that is still empty at the limit comes back as an empty string, not as
            // nullopt, so callers can tell it from a missing one.
            if (!bytes.empty() || GetTickCount() - start > milliseconds) {
                // wchar_t has two bytes on Windows; an odd last byte is dropped, so 5 bytes give 2
                // characters.
                return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                                    bytes.size() / 2);
            }
        } else if (GetTickCount() - start > milliseconds) {
            return std::nullopt;
        }
        Sleep(20);
    }
}

HANDLE startMessageBoxCloser(DWORD processId, const std::wstring& boxRecord,
                             const std::wstring& mutexName, const std::wstring& mutexRecord) {
    std::wstringstream closer;
    closer << quoteIfContainsSpace(windowsPath(CLOSE_MESSAGE_BOX_EXE)) << L" \""
           << userMessageCaption << L"\" " << processId << L" " << quoteIfContainsSpace(boxRecord)
           << L" 600000 " << quoteIfContainsSpace(mutexName) << L" "
           << quoteIfContainsSpace(mutexRecord);
    return startProcess(closer.str());
}

// Returns a process handle the caller must close, or null on failure. No application name is
// passed, so a program path with spaces must come quoted. The child inherits this process's
// environment, which is how run's record paths reach the updater.
HANDLE startProcess(const std::wstring& commandLine) {
    // CreateProcessW may write into its command line, so it gets a private copy.
    std::wstring text = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

namespace {

// Entries are a decimal length, a colon, that many characters and one separator, so the text
// itself may hold colons or spaces. For "3:abc 2:de" the first entry is "abc", at becomes 1 + 1 +
// 3 + 1 = 6, and the second entry is "de".
std::vector<std::wstring> decodeRecord(const std::wstring& text) {
    std::vector<std::wstring> entries;
    for (size_t at = 0; at < text.size();) {
        const size_t colon = text.find(L':', at);
        if (colon == std::wstring::npos) {
            break;
        }
        const size_t length = std::wcstoul(text.substr(at, colon - at).c_str(), nullptr, 10);
        // A record cut short keeps the entries before the cut; run then checks that at least two
        // are left.
        if (colon + 1 + length > text.size()) {
            break;
        }
        entries.push_back(text.substr(colon + 1, length));
        at = colon + 1 + length + 1;
    }
    return entries;
}

} // namespace

// Both marks must keep the same length, now 21 bytes, because versionMark cuts by the size of
// newVersion whichever mark the file carries.
const std::string UpdaterRunTest::oldVersion = "\nOLD LAUNCHER VERSION";
const std::string UpdaterRunTest::newVersion = "\nNEW LAUNCHER VERSION";

std::string UpdaterRunTest::versionMark(const std::wstring& file) {
    const std::string bytes = readFile(file);
    // The min keeps the subtraction from wrapping below zero: a 10-byte file gives start 0 and is
    // returned whole.
    return bytes.substr(bytes.size() - std::min(bytes.size(), newVersion.size()));
}

std::string wideToUtf8ForTest(const std::wstring& text) {
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring helpPageAddress() {
    const std::string url = buildInfo.helpUrl;
    // Widens byte by byte, which is right only for an ASCII address.
    return std::wstring(url.begin(), url.end());
}

void setHttpsHandler(const std::wstring& command) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\https\\shell\\open\\command",
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A null value name sets the key's default value, where the shell looks for the command. The
    // size is in bytes and includes the terminating null.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void UpdaterRunTest::SetUpTestSuite() {
    // The recorder stands in for a browser.
    setHttpsHandler(L"\"" + windowsPath(RECORD_URL_EXE) + L"\" \"%1\"");
}

void UpdaterRunTest::SetUp() {
    TempFolderTest::SetUp();
    const std::string program = readFile(windowsPath(FAKE_LAUNCHER_EXE));
    ASSERT_FALSE(program.empty());
    launcher = in(L"Launcher.exe");
    newFile = in(L"Launcher.new.exe");
    backup = launcher + L".backup";
    workDir = in(L"work");
    // Bytes after the program's image do not change how it runs, so each version is marked.
    writeFile(launcher, program + oldVersion);
    writeFile(newFile, program + newVersion);
}

HANDLE UpdaterRunTest::holdLauncherMutex(DWORD milliseconds) {
    const std::wstring ready = in(L"holder-ready");
    HANDLE holder =
        startProcess(quoteIfContainsSpace(windowsPath(HOLD_MUTEX_EXE)) + L" OstrelLauncher " +
                     std::to_wstring(milliseconds) + L" " + quoteIfContainsSpace(ready));
    EXPECT_NE(holder, nullptr);
    // Waits up to 500 times 10 ms, about five seconds, so that the updater is not started before
    // the holder reports ready.
    for (int i = 0; i < 500 && !fileExists(ready); ++i) {
        Sleep(10);
    }
    EXPECT_TRUE(fileExists(ready)) << "holder did not get ready";
    return holder;
}

UpdaterRun UpdaterRunTest::run(const std::vector<std::wstring>& arguments,
                               const std::wstring& logFolder) {
    UpdaterRun result;
    // The tick count in the names keeps a later run in the same folder from reading an earlier
    // run's records.
    const std::wstring launcherRecord = in(L"launcher-record-" + std::to_wstring(GetTickCount()));
    const std::wstring urlRecord = in(L"url-record-" + std::to_wstring(GetTickCount()));
    const std::wstring boxRecord = in(L"box-record-" + std::to_wstring(GetTickCount()));
    const std::wstring mutexRecord = in(L"mutex-record-" + std::to_wstring(GetTickCount()));
    // Must be set before the updater starts, since a child gets its environment at creation.
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", launcherRecord.c_str());
    SetEnvironmentVariableW(L"TOLLWICK_URL_RECORD", urlRecord.c_str());

    std::wstring commandLine = quoteIfContainsSpace(windowsPath(UPDATER_EXE));
    for (const std::wstring& argument : arguments) {
        commandLine += L" " + quoteIfContainsSpace(argument);
    }
    const DWORD start = GetTickCount();
    HANDLE updater = startProcess(commandLine);
    EXPECT_NE(updater, nullptr);
    if (updater == nullptr) {
        return result;
    }
    // Can only start after the updater, whose process id it needs.
    HANDLE boxCloser =
        startMessageBoxCloser(GetProcessId(updater), boxRecord, L"OstrelLauncher", mutexRecord);

    EXPECT_EQ(WaitForSingleObject(updater, 300000), WAIT_OBJECT_0) << "updater did not end";
    result.milliseconds = GetTickCount() - start;
    GetExitCodeProcess(updater, &result.exitCode);
    CloseHandle(updater);
    if (boxCloser != nullptr) {
        // The closer writes what it saw before it presses OK, so once the updater has ended
        // there is nothing more to wait for.
        TerminateProcess(boxCloser, 0);
        // TerminateProcess returns before the process is gone, so its end is awaited before the
        // records are read.
        WaitForSingleObject(boxCloser, 10000);
        CloseHandle(boxCloser);
    }
    result.messageBox = waitForUtf16File(boxRecord, 0);
    if (auto error = waitForUtf16File(mutexRecord, 0)) {
        result.launcherMutexWithBox = std::wcstoul(error->c_str(), nullptr, 10);
    }
    readLog(result, logFolder);

    // What the updater starts may still be writing its record when the updater has ended; a
    // simulation says in its log that it starts nothing.
    const bool simulated =
        std::find(result.logTexts.begin(), result.logTexts.end(),
                  "Would run launcher, if this wasn't a simulation...") != result.logTexts.end();
    // Picks the wait below: up to 5000 ms when a launch is expected, otherwise 300 ms, enough to
    // notice an unexpected one without slowing each run.
    const bool launched = result.exitCode == 0 && !simulated;
    if (auto record = waitForUtf16File(launcherRecord, launched ? 5000 : 300)) {
        std::vector<std::wstring> entries = decodeRecord(*record);
        EXPECT_GE(entries.size(), 2u) << "incomplete launcher record";
        // Entry 0 is the whole command line; entry 1 is skipped, as launcherArguments holds only
        // what follows the program.
        if (entries.size() >= 2) {
            result.launcherCommandLine = entries[0];
            result.launcherArguments =
                std::vector<std::wstring>(entries.begin() + 2, entries.end());
        }
    }
    // Exit code 1 is the case in which an opened address is expected, hence its longer wait.
    result.openedAddress = waitForUtf16File(urlRecord, result.exitCode == 1 ? 5000 : 300);
    // Null removes the variable, so processes started later do not inherit this run's paths.
    SetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", nullptr);
    SetEnvironmentVariableW(L"TOLLWICK_URL_RECORD", nullptr);
    return result;
}

void readLog(UpdaterRun& result, const std::wstring& logFolder) {
    const std::string log = readFile(logFolder + L"\\updateLog.txt");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // getline strips only the line feed, so the carriage return must still be there. A line
        // without it fails the test but is still kept.
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF: " << line;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.logLines.push_back(line);
        // Cuts after the first ")] ": in "(a)] Done" it is found at 2, and the text from 5 on is
        // "Done". A line without it is kept whole.
        const size_t end = line.find(")] ");
        result.logTexts.push_back(end == std::string::npos ? line : line.substr(end + 3));
    }
}

} // namespace tollwick::testing
