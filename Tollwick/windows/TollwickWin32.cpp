// The updater's entry point and its whole control flow: the launcher starts it with its current
// file, the new file and its own arguments; it waits for the launcher to exit, swaps the files,
// reports the outcome and starts the launcher again or opens the help page.
#include "build_info.h"
#include "current_time_string.h"
#include "default_work_dir.h"
#include "launch_process.h"
#include "launcher_lock.h"
#include "update_launcher_files.h"
#include "update_log.h"
#include "user_message.h"

#include "filesystem/path.h"
#include "filesystem/windows_filesystem.h"
#include "logging/file_log.h"
#include "utils/text_conversions.h"

#include <windows.h>

#include <shellapi.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The first "--workdir" of the process's whole command line (any ASCII case) that has an entry
// after it names the work directory.
void applyWorkDirOption(ostrel::filesystem::path& workDir) {
    // The process's own full command line is read here, so the function needs neither argc nor
    // argv. When the line or its split is not available, workDir keeps the default it came with.
    const wchar_t* commandLine = GetCommandLineW();
    if (commandLine == nullptr) {
        return;
    }
    int count = 0;
    wchar_t** entries = CommandLineToArgvW(commandLine, &count);
    if (entries == nullptr) {
        return;
    }
    // Entry 0 is the program itself and is skipped. The index moves on before the test, so at a
    // match i already names the value: in "updater.exe a b --workdir D:\w" entry 3 matches with i
    // at 4, and entry 4 becomes the work directory. A "--workdir" in last place has no value and
    // is ignored.
    for (int i = 1; i < count;) {
        const std::string entry = util::wideToUtf8(entries[i]);
        ++i;
        if (i < count && util::asciiLowerCopy(entry) == "--workdir") {
            workDir = ostrel::filesystem::path::from_windows_string(util::wideToUtf8(entries[i]));
            break;
        }
    }
    // CommandLineToArgvW puts the array and its strings in one block, so this single call frees
    // both.
    LocalFree(entries);
}

// Pairs an argument with the result code that a simulated run is told to expect.
struct SimulationOption {
    const wchar_t* text;
    int expected;
};

// In the order in which an argument is compared with them.
const SimulationOption simulationOptions[] = {
    {L"--simulate_COMPLETE_SUCCESS", COMPLETE_SUCCESS},
    {L"--simulate_LEFTOVER_BACKUP", LEFTOVER_BACKUP},
    {L"--simulate_ROLLED_BACK", ROLLED_BACK},
    {L"--simulate_COMPLETE_FAILURE", COMPLETE_FAILURE},
    {L"--simulate_BACKUP_FAILED", BACKUP_FAILED},
};

// Needs argc to be at least 3, which wmain checks before the call. Returns the exit code of the
// process: 0 on the path that starts the launcher again, be it the new or the old version, and 1
// when the help page is opened instead.
int runUpdate(int argc, wchar_t** argv, LauncherLock& lock) {
    // Not const, because launchProcess rewrites the slashes in it.
    std::wstring currentFile = argv[1];
    const std::wstring newFile = argv[2];
    const std::wstring backupFile = currentFile + L".backup";

    bool simulate = false;
    int expectedResult = 0;
    std::vector<std::wstring> passOn;
    // Simulation options are matched with exact case and taken out; the other arguments,
    // "--workdir" and its value among them, are passed on in their order. If several simulation
    // options are given, the last one sets the expected result.
    for (int i = 3; i < argc; ++i) {
        bool isOption = false;
        for (const SimulationOption& option : simulationOptions) {
            if (std::wstring(argv[i]) == option.text) {
                simulate = true;
                expectedResult = option.expected;
                isOption = true;
                break;
            }
        }
        if (!isOption) {
            passOn.emplace_back(argv[i]);
        }
    }

    int lastError = 0;
    UPDATE_LOG(logging::Info) << currentTimeString() << " - going to update "
                              << util::wideToUtf8(currentFile) << " using "
                              << util::wideToUtf8(newFile);
    // If wmain's probes already got the lock, this answers at once. The answer only chooses the
    // log line; the swap is tried in both cases.
    if (lock.tryAcquire()) {
        UPDATE_LOG(logging::Info) << "Launcher is definitely closed.";
    } else {
        UPDATE_LOG(logging::Info) << "Launcher isn't closed. :(";
    }

    std::wostringstream message;
    bool success = false;
    bool relaunch = false;
    if (simulate) {
        UPDATE_LOG(logging::Info) << "Simulating update run...";
    }
    // The new file goes first here, the reverse of the command line's order. All three paths are
    // plain wide strings, so the compiler would not notice a mix-up.
    const int result =
        updateLauncherFiles(newFile, currentFile, backupFile, &lastError, simulate, expectedResult);
    // The comparison only reaches the log. The steps below follow the returned result, not the
    // expected one.
    if (simulate) {
        if (result == expectedResult) {
            UPDATE_LOG(logging::Info)
                << "Simulation successful, result matched the expected result.";
        } else {
            UPDATE_LOG(logging::Info)
                << "Simulation failed, result did not match the expected result.";
        }
    }

    const std::wstring helpUrl = util::utf8ToWideUnchecked(buildInfo.helpUrl);
    switch (result) {
    case COMPLETE_SUCCESS:
    // A leftover backup takes the same path as a full success: no message, and a restart without
    // "--skipUpdate".
    case LEFTOVER_BACKUP:
        UPDATE_LOG(logging::Info) << "Update succeeded!";
        success = true;
        relaunch = true;
        break;
    // Here and in ROLLED_BACK the old version can still start, so relaunch is set while success
    // stays false.
    case BACKUP_FAILED:
        UPDATE_EVENT(logging::Error) << "Update failed!";
        message << L"The updater encountered a problem while backing up the original file "
                << currentFile << L" as " << backupFile << L"\n"
                << L"Error code: " << lastError << L"\n"
                << L"The old version will start again.";
        relaunch = true;
        break;
    case ROLLED_BACK:
        UPDATE_EVENT(logging::Error) << "Update failed!";
        message << L"The updater encountered a problem and rolled back to the previous version.\n"
                << L"Error code: " << lastError << L"\n"
                << L"The old version will start again.";
        relaunch = true;
        break;
    // COMPLETE_FAILURE and any code not listed above end here. With relaunch still false, control
    // goes on to the help page.
    default:
        UPDATE_EVENT(logging::Error)
            << "Update failed completely and the launcher is unrecoverable!";
        message << L"The updater encountered a problem and was unable to roll back to the "
                   L"previous version.\n"
                << L"Error code: " << lastError << L"\n"
                << L"\n"
                << L"Please reinstall the launcher from: " << helpUrl << L"\n"
                << L"\n"
                << L"We'll just open it for you...";
        break;
    }

    if (success) {
        // This has to come before the restart: while the updater holds the mutex, a launcher that
        // starts finds the name taken.
        lock.release();
    } else {
        showUserMessage(lock, message.str());
    }

    if (relaunch) {
        // After a failed update the old launcher gets one more argument at the end, so "a b"
        // becomes "a b --skipUpdate".
        if (!success) {
            passOn.emplace_back(L"--skipUpdate");
        }
        if (simulate) {
            UPDATE_LOG(logging::Info) << "Would run launcher, if this wasn't a simulation...";
            UPDATE_LOG(logging::Info) << "currentFile would be: " << util::wideToUtf8(currentFile);
            if (!passOn.empty()) {
                UPDATE_LOG(logging::Info) << "Args would be:";
                for (const std::wstring& argument : passOn) {
                    UPDATE_LOG(logging::Info) << util::wideToUtf8(argument);
                }
            }
        } else {
            // A failed start is only logged in there, so the exit code is 0 all the same.
            launchProcess(currentFile, passOn);
        }
        return 0;
    }
    if (simulate) {
        UPDATE_LOG(logging::Info) << "Would exit with error, if this wasn't a simulation...";
    }
    // The shell's result is a number in a handle's clothes; 32 or less is a failure.
    const INT_PTR opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, helpUrl.c_str(), nullptr, nullptr, SW_SHOW));
    if (opened <= 32) {
        UPDATE_EVENT(logging::Error) << "Could not open the help page: " << buildInfo.helpUrl
                                     << ", result " << static_cast<int>(opened) << ".";
    }
    return 1;
}

} // namespace

// Fewer than two arguments after the program name end the run with -1 before the lock or the log
// exists.
int wmain(int argc, wchar_t** argv, wchar_t** /*environment*/) {
    if (argc < 3) {
        return -1;
    }
    LauncherLock lock("OstrelLauncher");
    ostrel::filesystem::windows_filesystem fileSystem;
    ostrel::filesystem::path workDir = makeDefaultWorkDir();
    // The option replaces the whole default folder, so it must be applied before the log's file
    // name is appended.
    applyWorkDirOption(workDir);
    workDir /= ostrel::filesystem::path::from_posix_string("updateLog.txt");
    logging::setupFileLog(fileSystem, workDir, false);

    // The lock's constructor has probed once already; this adds up to five probes with a wait
    // after each failed one. Running out of probes does not end the program.
    for (int probe = 0; probe < 5; ++probe) {
        if (lock.tryAcquire()) {
            break;
        }
        waitBeforeRetry(false);
    }

    // An exception that leaves runUpdate ends in a message and exit code 1 instead of terminating
    // the process.
    try {
        return runUpdate(argc, argv, lock);
    } catch (...) {
        showUserMessage(lock, L"Unexpected error has occured, please restart the game.");
        return 1;
    }
}
