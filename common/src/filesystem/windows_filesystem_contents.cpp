// The contents operations of the Windows file system: files are runtime-library streams, opened,
// read, written, positioned and closed with the runtime's calls; sizes, a file of a given size,
// and the writability probe.
#include "filesystem/windows_filesystem.h"

#include "filesystem/catch_into_error_code.h"
#include "filesystem/utf8_to_wide.h"
#include "filesystem/windows_support.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <io.h>

namespace ostrel::filesystem {

namespace {

using detail::catchIntoErrorCode;

// Implements work on file contents over the FILE stream held in a file_handle, turning errno into
// error codes; file_size alone asks the Windows API through a handle of its own. Functions that
// build strings do so inside catchIntoErrorCode, because they are noexcept and allocation can
// throw. create_file_of_size and the directory case of is_writable are assembled from open, write
// and close, and rely on open clearing the error code when it succeeds. noSize marks a failed size
// query, which keeps 0 for empty files.
constexpr size_t noSize = static_cast<size_t>(-1);
// The runtime's limit on path length: a missing file with a name this long is reported as such.
constexpr size_t maxPath = 260;

// Interrupted or would-block calls are repeated at once.
bool isRetryable(int error) {
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// A failed runtime call that left no error number is still a failure.
std::error_code runtimeError(int error) {
    return error != 0 ? std::error_code(error, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

std::error_code invalidArgument() {
    return std::make_error_code(std::errc::invalid_argument);
}

} // namespace

file_handle windows_filesystem::open(const path& p, const char* mode,
                                     std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, file_handle(), [&] {
        file_handle result;
        const std::wstring wideMode = utf8ToWide(std::string(mode));
        const std::wstring name = p.native_wstring();
        for (;;) {
            // A successful runtime call need not reset errno, so it is zeroed before each attempt;
            // otherwise an older value could be taken for this call's error or cause a needless
            // retry.
            errno = 0;
            if (FILE* stream = _wfopen(name.c_str(), wideMode.c_str())) {
                result.stream = stream;
                ec.clear();
                return result;
            }
            const int error = errno;
            if (isRetryable(error)) {
                continue;
            }
            // Windows reports an overlong name as merely missing. With ENOENT, a name of 259
            // characters stays "not found", while one of 260 becomes filename_too_long.
            if (error == ENOENT && std::wcslen(name.c_str()) >= maxPath) {
                ec = std::make_error_code(std::errc::filename_too_long);
            } else {
                ec = runtimeError(error);
            }
            return result;
        }
    });
}

bool windows_filesystem::close(file_handle& file, std::error_code& ec) noexcept {
    // Closing an empty handle succeeds and leaves ec as it was, so a second close of the same
    // handle does no harm.
    if (file.stream == nullptr) {
        return true;
    }
    errno = 0;
    const int result = std::fclose(file.stream);
    // The runtime releases the stream even when closing fails, so the handle never names it again.
    file.stream = nullptr;
    if (result != 0) {
        ec = runtimeError(errno);
        return false;
    }
    ec.clear();
    return true;
}

bool windows_filesystem::read(const file_handle& file, std::string& buffer, size_t count,
                              std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        buffer.resize(count);
        if (file.stream == nullptr) {
            ec = invalidArgument();
            return false;
        }
        size_t total = 0;
        bool atEnd = false;
        // A short read ends the loop only at the end of the file or on a stream error; otherwise
        // the rest is asked for again. With count 10 and 4 bytes left, fread gives 4, atEnd is
        // set, and the buffer is cut to 4 with true returned. A count of 0 skips the loop and
        // gives an empty buffer.
        while (!atEnd && total < count) {
            const size_t wanted = count - total;
            const size_t got = std::fread(buffer.data() + total, 1, wanted, file.stream);
            if (got < wanted) {
                atEnd = std::feof(file.stream) != 0;
                if (std::ferror(file.stream)) {
                    ec = std::make_error_code(std::errc::io_error);
                    return false;
                }
            }
            total += got;
        }
        buffer.resize(total);
        return true;
    });
}

bool windows_filesystem::write(const file_handle& file, const char* data, size_t count,
                               std::error_code& ec) noexcept {
    // Tested before the handle, so writing nothing succeeds even on an empty one.
    if (count == 0) {
        return true;
    }
    if (file.stream == nullptr) {
        ec = invalidArgument();
        return false;
    }
    size_t written = 0;
    while (written < count) {
        errno = 0;
        // A partial write resumes where it stopped: if 6 of 10 bytes are taken and errno is
        // retryable, the next pass sends 4 from data + 6. Bytes counted here may still sit in the
        // stream's buffer until it is flushed or closed.
        written += std::fwrite(data + written, 1, count - written, file.stream);
        if (written < count && !isRetryable(errno)) {
            ec = runtimeError(errno);
            return false;
        }
    }
    return true;
}

bool windows_filesystem::seek(const file_handle& file, size_t offset,
                              std::error_code& ec) noexcept {
    if (file.stream == nullptr) {
        ec = invalidArgument();
        return false;
    }
    errno = 0;
    // The 64-bit call is needed because long has 32 bits on Windows, which would stop plain fseek
    // at 2 GiB. Positions beyond the end are accepted, and create_file_of_size depends on that.
    if (_fseeki64(file.stream, static_cast<__int64>(offset), SEEK_SET) != 0) {
        ec = runtimeError(errno);
        return false;
    }
    return true;
}

size_t windows_filesystem::open_file_size(const file_handle& file, std::error_code& ec) noexcept {
    if (file.stream == nullptr) {
        ec = invalidArgument();
        return noSize;
    }
    errno = 0;
    const __int64 position = _ftelli64(file.stream);
    if (position < 0 || _fseeki64(file.stream, 0, SEEK_END) != 0) {
        ec = runtimeError(errno);
        return noSize;
    }
    const __int64 size = _ftelli64(file.stream);
    // Saved now because the seek back may overwrite errno before the size is checked.
    const int sizeError = errno;
    // Back to where the caller was, whatever the size query gave.
    if (_fseeki64(file.stream, position, SEEK_SET) != 0) {
        ec = runtimeError(errno);
        return noSize;
    }
    if (size < 0) {
        ec = runtimeError(sizeError);
        return noSize;
    }
    return static_cast<size_t>(size);
}

size_t windows_filesystem::file_size(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, noSize, [&] {
        const std::wstring name = p.native_wstring();
        // Sharing for writing lets a file be measured while another process, or a stream of this
        // one, has it open for writing; without it the open would fail with a sharing violation.
        detail::scoped_handle file(CreateFileW(name.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            ec = detail::lastWindowsError();
            return noSize;
        }
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file.get(), &size)) {
            ec = detail::lastWindowsError();
            return noSize;
        }
        ec.clear();
        return static_cast<size_t>(size.QuadPart);
    });
}

bool windows_filesystem::create_file_of_size(const path& p, size_t size,
                                             std::error_code& ec) noexcept {
    file_handle file = open(p, "w", ec);
    if (ec) {
        return false;
    }
    if (file.stream == nullptr) {
        ec = invalidArgument();
        return false;
    }
    // Opening has cut the file to nothing, which is all a size of 0 asks for.
    if (size > 0) {
        // One zero byte at the last offset; the system fills the bytes before it with zeros.
        std::error_code ignored;
        // For size 5 this seeks to offset 4 and writes one byte, giving a length of 5. A size of 0
        // must not get here, as size - 1 would wrap to the largest size_t.
        if (!seek(file, size - 1, ec) || !write(file, "", 1, ec)) {
            // close clears its error code on success, so it gets a separate one and the cause of
            // the failed seek or write stays in ec.
            close(file, ignored);
            return false;
        }
    }
    // The byte reaches the file only when the stream is flushed here.
    return close(file, ec);
}

bool windows_filesystem::is_writable(const path& p, std::error_code& ec) noexcept {
    return catchIntoErrorCode(ec, false, [&] {
        const file_type type = status(p, ec).type;
        if (ec) {
            return false;
        }
        // The runtime's access check tells only whether a directory exists, so writability is
        // tried out by creating a file in it.
        if (type == file_type::directory) {
            const path probe = path(p) /= path::from_posix_string(".is_writable_check");
            file_handle file = open(probe, "w", ec);
            if (ec) {
                return false;
            }
            const bool written = write(file, "_", 1, ec);
            std::error_code closeError;
            std::error_code removeError;
            // The file is closed before removal because Windows refuses to delete a file the
            // runtime still holds open. Both steps use their own error codes, leaving ec with the
            // outcome of the write.
            close(file, closeError);
            remove_if_exists(probe, removeError);
            return written;
        }
        const std::wstring name = p.native_wstring();
        // Mode 2 asks for write permission. The error number is the return value, so errno is not
        // consulted; a number without its own case, such as ENOENT, is reported as io_error.
        switch (_waccess_s(name.c_str(), 2)) {
        case 0:
            return true;
        case EACCES:
            ec = std::make_error_code(std::errc::permission_denied);
            return false;
        case EINVAL:
            ec = invalidArgument();
            return false;
        default:
            ec = std::make_error_code(std::errc::io_error);
            return false;
        }
    });
}

} // namespace ostrel::filesystem
