// The file swap of the updater: the current launcher file is moved aside as a backup, the new
// file is moved into its place and the backup is deleted; when the new file cannot be put in
// place the backup is moved back. Each stage is one Windows call, tried a fixed number of times
// one second apart, and everything is logged. A simulation runs the same flow, derives each
// attempt's outcome from an expected result, and touches no file.
#pragma once

#include <chrono>
#include <string>

enum UpdateResult : int {
    // New file installed, backup removed.
    COMPLETE_SUCCESS = 0,
    // New file installed, but every attempt to delete the backup failed.
    LEFTOVER_BACKUP = 1,
    // The current file could not be moved to the backup name; nothing was moved.
    BACKUP_FAILED = 2,
    // The new file could not be installed; the backup was moved back.
    ROLLED_BACK = 3,
    // The new file could not be installed and the backup could not be moved back.
    COMPLETE_FAILURE = 4,
};

// Returns an UpdateResult. The paths are taken as given. *lastError (set to 0 by the caller)
// receives GetLastError() after every failed attempt and 0 after a successful backup, after a
// successful rollback and when the removal stage begins. With simulate set no file is moved or
// deleted and no pause is made; the attempts succeed or fail so that the run yields
// expectedResult (0 to 4), which is read only then. Failed Windows calls are never errors of
// the routine: it throws nothing of its own.
int updateLauncherFiles(const std::wstring& newFile, const std::wstring& currentFile,
                        const std::wstring& backupFile, int* lastError, bool simulate,
                        int expectedResult);

// The pause between two attempts: one second on the steady clock, none in a simulation.
void waitBeforeRetry(bool simulate);

// The end of one pause that starts at now: one second later, or the clock's last time point when
// that would overflow.
std::chrono::steady_clock::time_point retryDeadline(std::chrono::steady_clock::time_point now);
