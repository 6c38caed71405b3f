#include "update_launcher_files.h"

#include "update_log.h"
#include "utils/text_conversions.h"

#include <windows.h>

#include <thread>

namespace {

// Runs attempts 1 to attempts of one stage until one succeeds. Before every attempt from the
// second on it logs the retry line at retryLevel and pauses; after the last failed attempt it
// does neither. Each failed attempt leaves GetLastError() in *lastError.
template <typename Attempt>
bool runStage(int attempts, logging::LogLevel retryLevel, int* lastError, bool simulate,
              Attempt attempt) {
    for (int k = 1; k <= attempts; ++k) {
        if (k > 1) {
            UPDATE_LOG(retryLevel) << *lastError << ", going for attempt " << k << "...";
            waitBeforeRetry(simulate);
        }
        if (attempt()) {
            return true;
        }
        *lastError = static_cast<int>(GetLastError());
    }
    return false;
}

// A read-only file under the backup name would block every update from now on: DeleteFileW
// refuses it, and so does, on Windows, the next backup move onto it. A read-only launcher file
// gives such a backup.
void clearReadOnly(const std::wstring& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
}

} // namespace

std::chrono::steady_clock::time_point retryDeadline(std::chrono::steady_clock::time_point now) {
    using Clock = std::chrono::steady_clock;
    constexpr auto pause = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1));
    return now > Clock::time_point::max() - pause ? Clock::time_point::max() : now + pause;
}

void waitBeforeRetry(bool simulate) {
    if (simulate) {
        return;
    }
    const auto deadline = retryDeadline(std::chrono::steady_clock::now());
    // The runtime's sleep rounds down to whole milliseconds and can wake just before the
    // deadline; the pause lasts until the deadline has passed.
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_until(deadline);
    }
}

int updateLauncherFiles(const std::wstring& newFile, const std::wstring& currentFile,
                        const std::wstring& backupFile, int* lastError, bool simulate,
                        int expectedResult) {
    using logging::Error;
    using logging::Info;
    using logging::Warning;
    const std::string newText = util::wideToUtf8(newFile);
    const std::string currentText = util::wideToUtf8(currentFile);
    const std::string backupText = util::wideToUtf8(backupFile);
    // Moves within the launcher's folder; only the install may copy across volumes.
    constexpr DWORD sameVolumeMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    constexpr DWORD installMove =
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

    UPDATE_LOG(Info) << "Backing up previous version of the launcher...";
    const bool backedUp = runStage(30, Warning, lastError, simulate, [&] {
        if (simulate) {
            return expectedResult != BACKUP_FAILED;
        }
        clearReadOnly(backupFile);
        return MoveFileExW(currentFile.c_str(), backupFile.c_str(), sameVolumeMove) != 0;
    });
    if (!backedUp) {
        UPDATE_LOG(Error) << "Could not back up file: " << currentText << " by moving to "
                          << backupText << ".";
        return BACKUP_FAILED;
    }
    *lastError = 0;
    UPDATE_LOG(Info) << "Previous version has been backed up as " << backupText << ".";

    UPDATE_LOG(Info) << "Installing new version of the launcher...";
    const bool installed = runStage(30, Error, lastError, simulate, [&] {
        return simulate ? expectedResult == COMPLETE_SUCCESS || expectedResult == LEFTOVER_BACKUP
                        : MoveFileExW(newFile.c_str(), currentFile.c_str(), installMove) != 0;
    });
    if (!installed) {
        UPDATE_LOG(Error) << "Failed to install update: " << newText
                          << ". Going to attempt a rollback.";
        UPDATE_LOG(Info) << "Restoring the old version of the launcher...";
        const bool restored = runStage(120, Error, lastError, simulate, [&] {
            return simulate
                       ? expectedResult == ROLLED_BACK
                       : MoveFileExW(backupFile.c_str(), currentFile.c_str(), sameVolumeMove) != 0;
        });
        if (!restored) {
            UPDATE_LOG(Error) << "Could not restore file by moving: " << backupText << " to "
                              << currentText << "!!! This is a fatal error.";
            return COMPLETE_FAILURE;
        }
        UPDATE_LOG(Info) << "Restored " << backupText << " to " << currentText << " successfully.";
        // The install's error is not kept: the rollback made good of it.
        *lastError = 0;
        return ROLLED_BACK;
    }
    UPDATE_LOG(Info) << "Moved " << newText << " to " << currentText << " successfully.";

    *lastError = 0;
    UPDATE_LOG(Info) << "Removing backup file " << backupText;
    const bool removed = runStage(30, Error, lastError, simulate, [&] {
        if (simulate) {
            return expectedResult == COMPLETE_SUCCESS;
        }
        clearReadOnly(backupFile);
        return DeleteFileW(backupFile.c_str()) != 0;
    });
    if (!removed) {
        UPDATE_LOG(Warning) << "Couldn't remove previous version backup: " << backupText
                            << " with error code " << *lastError
                            << ". This is probably OK, but we are not happy about it...";
        return LEFTOVER_BACKUP;
    }
    UPDATE_LOG(Info) << "Removed backup " << backupText << " successfully.";
    return COMPLETE_SUCCESS;
}
