// The metadata operations of the Windows file system: existence, status, links, free space, the
// special folders, the current directory, absolute paths, creating, renaming and removing.
#include "filesystem/windows_filesystem.h"

#include "filesystem/catch_into_error_code.h"
#include "filesystem/file_time.h"
#include "filesystem/reparse_data.h"
#include "filesystem/windows_support.h"

#include <windows.h>
#include <winioctl.h>

#include <array>

namespace ostrel::filesystem {

namespace {

using detail::catchIntoErrorCode;
using detail::lastWindowsError;
using detail::scoped_handle;

// Wraps single Windows calls so that results come back as values and failures as an error_code in
// the system category. The methods are noexcept, so each body runs inside catchIntoErrorCode,
// which also takes the value to give back on an exception. GetLastError must be read straight
// after the failed call, before another call replaces it. The two status queries share
// mapStatusError, and space and remove_directory build on them. Success usually clears ec, but
// last_write_time leaves it alone, and exists does so for a missing path.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The result of a failed status query, used for Windows errors and for exceptions alike.
constexpr file_status unavailableStatus{file_type::unavailable};

// Errors of a status query that mean nothing is there rather than that the query failed.
file_status mapStatusError(std::error_code& ec) {
    // Must run directly after the failed call, since it reads that call's error. For example,
    // ERROR_INVALID_NAME for "a<b" becomes not_found with a cleared code, while
    // ERROR_ACCESS_DENIED stays in ec and gives unavailable.
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        ec.clear();
        return {file_type::not_found};
    default:
        ec.assign(static_cast<int>(error), std::system_category());
        return unavailableStatus;
    }
}

// The reparse point itself, not what it points to.
HANDLE openReparsePoint(const std::wstring& p) {
    // Backup semantics are needed to open a folder at all. Full sharing lets the open succeed
    // beside other users of the entry, and reading extended attributes asks for little access.
    return CreateFileW(p.c_str(), FILE_READ_EA, shareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

using ReparseBuffer = std::array<unsigned char, 16384>;

// A single call with a fixed buffer: data that does not fit makes it fail, and no larger buffer is
// tried. On success only the first returned bytes are meaningful.
bool queryReparsePoint(HANDLE handle, ReparseBuffer& buffer, DWORD& returned) {
    return DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                           static_cast<DWORD>(buffer.size()), &returned, nullptr) != FALSE;
}

// False also covers an entry that cannot be opened or queried, so it means "not known to be a
// link". No error is reported; symlink_status turns false into unknown.
bool isSymlinkOrMountPoint(const std::wstring& p) {
    scoped_handle handle(openReparsePoint(p));
    if (!handle.valid()) {
        return false;
    }
    alignas(8) ReparseBuffer buffer;
    DWORD returned = 0;
    // The buffer is not initialised, so the tag may be read only after a successful query and only
    // within the returned bytes.
    return queryReparsePoint(handle.get(), buffer, returned) &&
           isSymlinkOrMountPointTag(reparseTag({buffer.data(), returned}));
}

// Needs real attributes: INVALID_FILE_ATTRIBUTES has every bit set and would pass for a directory.
file_type typeOf(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? file_type::directory : file_type::regular;
}

} // namespace

bool windows_filesystem::exists(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const std::wstring name = p.native_wstring();
        if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ec.clear();
            return true;
        }
        const DWORD error = GetLastError();
        // A missing path leaves ec as the caller had it, so false together with a set code means
        // an error only if ec was cleared before the call.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            ec.assign(static_cast<int>(error), std::system_category());
        }
        return false;
    });
}

file_status windows_filesystem::status(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, unavailableStatus, [&]() -> file_status {
        const std::wstring name = p.native_wstring();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return mapStatusError(ec);
        }
        // GetFileAttributesW describes the link and not its target, so a second step must follow
        // it. Opening without the reparse flag does that, and zero access is enough to learn
        // whether the target is there.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // The target must be reachable: a dangling link is nothing.
            scoped_handle target(CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (!target.valid()) {
                return mapStatusError(ec);
            }
        }
        ec.clear();
        // For a link this is still the link's own directory attribute; the target was opened only
        // to prove that it can be reached.
        return {typeOf(attributes)};
    });
}

file_status windows_filesystem::symlink_status(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, unavailableStatus, [&]() -> file_status {
        const std::wstring name = p.native_wstring();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return mapStatusError(ec);
        }
        // Cleared before the link check, which has no way to report an error: a reparse point that
        // cannot be read is a successful answer of unknown.
        ec.clear();
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            return {isSymlinkOrMountPoint(name) ? file_type::symlink : file_type::unknown};
        }
        return {typeOf(attributes)};
    });
}

path windows_filesystem::read_symlink(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, path(), [&]() -> path {
        const std::wstring name = p.native_wstring();
        scoped_handle handle(openReparsePoint(name));
        if (!handle.valid()) {
            ec = lastWindowsError();
            return {};
        }
        alignas(8) ReparseBuffer buffer;
        DWORD returned = 0;
        if (!queryReparsePoint(handle.get(), buffer, returned)) {
            ec = lastWindowsError();
            return {};
        }
        // Opening and querying have succeeded here; whether the data holds a usable target is left
        // to symlinkTarget, which gets ec to report on.
        return symlinkTarget({buffer.data(), returned}, ec);
    });
}

space_info windows_filesystem::space(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, space_info(), [&]() -> space_info {
        // Free space is asked of the deepest folder that exists on the way up.
        path folder = p;
        // Drops the last component until something other than a regular file or a missing entry is
        // found. For "dir\file.txt\x" with a real file, x goes as not found, file.txt as regular,
        // and dir ends the loop.
        while (!folder.components.empty()) {
            const file_type type = status(folder, ec).type;
            // status clears ec for not_found, so a set code here means the query itself failed and
            // going further up would hide that.
            if (ec) {
                return {};
            }
            if (type == file_type::not_found) {
                ec.clear();
            } else if (type != file_type::regular) {
                break;
            }
            folder.components.pop_back();
        }
        ULARGE_INTEGER available{};
        ULARGE_INTEGER total{};
        ULARGE_INTEGER free{};
        const std::wstring name = folder.native_wstring();
        // The first number is what the caller may use and can be lower than the free total under a
        // quota, so the two are kept apart. The result lists them in a different order from this
        // call.
        if (!GetDiskFreeSpaceExW(name.c_str(), &available, &total, &free)) {
            ec = lastWindowsError();
            return {};
        }
        ec.clear();
        return {true, total.QuadPart, free.QuadPart, available.QuadPart};
    });
}

path windows_filesystem::temp_directory_path(std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, path(), [&] {
        std::wstring buffer(MAX_PATH, L'\0');
        DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        // A length that fits leaves out the terminator, while a larger one is the size needed with
        // it. If 300 is returned for a buffer of 260, the buffer grows to 300, the second call
        // returns 299 and the text is cut to that.
        while (length > buffer.size()) {
            buffer.resize(length);
            length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        }
        ec.clear();
        // A failed call is not reported: the caller gets this fixed folder and a cleared code.
        if (length == 0) {
            return path::from_windows_string(std::string("C:\\TEMP"));
        }
        buffer.resize(length);
        return path::from_windows_string(buffer);
    });
}

path windows_filesystem::current_path(std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, path(), [&]() -> path {
        // With no buffer the call returns the size including the terminator. For "C:\work" that is
        // 8, so the buffer gets 9 characters, and the second call returns 7, the length alone.
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) {
            ec = lastWindowsError();
            return {};
        }
        std::wstring buffer(needed + 1, L'\0');
        DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        // The directory may have changed in between to a longer one: the call then asks for more.
        while (length >= buffer.size()) {
            buffer.resize(length + 1);
            length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        }
        // Zero is below any buffer size, so a failure leaves the loop as well and has to be told
        // apart here.
        if (length == 0) {
            ec = lastWindowsError();
            return {};
        }
        buffer.resize(length);
        ec.clear();
        return path::from_windows_string(buffer);
    });
}

bool windows_filesystem::current_path(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const std::wstring name = p.native_wstring();
        // Changes the directory for the whole process, so relative paths used by other threads are
        // affected too.
        if (!SetCurrentDirectoryW(name.c_str())) {
            ec = lastWindowsError();
            return false;
        }
        ec.clear();
        return true;
    });
}

path windows_filesystem::absolute(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, path(), [&]() -> path {
        const std::wstring name = p.native_wstring();
        std::wstring buffer(MAX_PATH, L'\0');
        // Works on the text and the current directory without looking at the disk, so the path
        // need not exist.
        DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()),
                                        buffer.data(), nullptr);
        // A full path that does not fit: the call gave the size it needs and filled nothing.
        while (length >= buffer.size()) {
            // The size asked for includes the terminator, so no extra character is needed: for a
            // full path of 430 characters the first call returns 431, and the second returns 430,
            // which is below the new size and ends the loop.
            buffer.resize(length);
            length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(buffer.size()),
                                      buffer.data(), nullptr);
        }
        if (length == 0) {
            ec = lastWindowsError();
            return {};
        }
        buffer.resize(length);
        ec.clear();
        return path::from_windows_string(buffer);
    });
}

bool windows_filesystem::create_directory(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const std::wstring name = p.native_wstring();
        // An existing entry of any kind is accepted, so true does not prove that p is a folder.
        // The error is tested right after the call, while it is still the one from
        // CreateDirectoryW.
        if (!CreateDirectoryW(name.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            ec = lastWindowsError();
            return false;
        }
        ec.clear();
        return true;
    });
}

bool windows_filesystem::remove_directory(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        (void)symlink_status(p, ec);
        if (ec == std::errc::no_such_file_or_directory) {
            return true;
        }
        const std::wstring name = p.native_wstring();
        // Removes empty folders only. Both outcomes write ec, so whatever the status query above
        // left in it does not reach the caller from here on.
        if (!RemoveDirectoryW(name.c_str())) {
            ec = lastWindowsError();
            return false;
        }
        ec.clear();
        return true;
    });
}

bool windows_filesystem::rename(const path& from, const path& to, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const std::wstring source = from.native_wstring();
        const std::wstring target = to.native_wstring();
        // An existing target file is replaced, and the call returns only once the move is on disk.
        // Copying is not allowed by these flags, so a file cannot be moved to another volume this
        // way.
        if (!MoveFileExW(source.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ec = lastWindowsError();
            return false;
        }
        ec.clear();
        return true;
    });
}

bool windows_filesystem::remove_file(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const std::wstring name = p.native_wstring();
        // Folders and read-only files are refused with ERROR_ACCESS_DENIED, and a missing file is
        // an error too.
        if (!DeleteFileW(name.c_str())) {
            ec = lastWindowsError();
            return false;
        }
        ec.clear();
        return true;
    });
}

std::chrono::system_clock::time_point
windows_filesystem::last_write_time(const path& p, std::error_code& ec) noexcept {
    using time_point = std::chrono::system_clock::time_point;
    return catchIntoErrorCode(ec, time_point(), [&]() -> time_point {
        WIN32_FILE_ATTRIBUTE_DATA data;
        const std::wstring name = p.native_wstring();
        // Asks by name, without opening a handle that would have to be closed. On failure the
        // epoch is returned, so the caller must look at ec.
        if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
            ec = lastWindowsError();
            return {};
        }
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 0x019DB1DE and low 0xD53E8000 join to 116444736000000000, the start of
        // 1970. ec is not touched on this way out.
        return fileTimeToTimePoint(
            (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime);
    });
}

} // namespace ostrel::filesystem
