// The file-system interface of the library.
//
// Contract of every operation: the last argument is a std::error_code& through which failures are
// reported, and nothing is thrown. A failure sets the code (Windows error numbers in the system
// category, runtime-library errno values and the library's own conditions in the generic
// category) and returns the operation's failure value: false, -1 (all bits set), an empty path, a
// null handle or pointer, the epoch, an all-zero space_info or a status of type unavailable.
// Success clears the code (value 0, system category), except where an operation says it leaves
// the code unchanged; a caller that wants a clean code then clears it before the call.
//
// The base class is not abstract: every operation answers std::errc::not_supported, except
// copy_file, which is built here from the other operations so that every implementation copies
// alike. The order of the virtual operations is part of the interface.
#pragma once

#include "filesystem/base_directory.h"
#include "filesystem/file_handle.h"
#include "filesystem/file_status.h"
#include "filesystem/path.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace ostrel::filesystem {

class base_filesystem {
public:
    virtual ~base_filesystem();

    // A missing file or folder (Windows errors 2 and 3) gives false and leaves the code unchanged.
    [[nodiscard]] virtual bool exists(const path& p, std::error_code& ec) noexcept;
    // Follows links. A missing path is type not_found with the code cleared.
    [[nodiscard]] virtual file_status status(const path& p, std::error_code& ec) noexcept;
    // Does not follow links.
    [[nodiscard]] virtual file_status symlink_status(const path& p, std::error_code& ec) noexcept;
    // Leaves the code unchanged on success.
    [[nodiscard]] virtual size_t open_file_size(const file_handle& file,
                                                std::error_code& ec) noexcept;
    [[nodiscard]] virtual size_t file_size(const path& p, std::error_code& ec) noexcept;
    [[nodiscard]] virtual path read_symlink(const path& p, std::error_code& ec) noexcept;
    // A directory is probed by writing a file into it.
    [[nodiscard]] virtual bool is_writable(const path& p, std::error_code& ec) noexcept;
    // Also returns a listing when it failed to open: the code then holds the failure and the
    // listing is at its end.
    [[nodiscard]] virtual std::unique_ptr<base_directory>
    open_directory(const path& p, std::error_code& ec) noexcept;
    [[nodiscard]] virtual space_info space(const path& p, std::error_code& ec) noexcept;
    virtual bool create_file_of_size(const path& p, size_t size, std::error_code& ec) noexcept;
    [[nodiscard]] virtual path temp_directory_path(std::error_code& ec) noexcept;
    [[nodiscard]] virtual path current_path(std::error_code& ec) noexcept;
    virtual bool current_path(const path& p, std::error_code& ec) noexcept;
    [[nodiscard]] virtual path absolute(const path& p, std::error_code& ec) noexcept;
    // An existing entry of any kind counts as success.
    virtual bool create_directory(const path& p, std::error_code& ec) noexcept;
    virtual bool remove_directory(const path& p, std::error_code& ec) noexcept;
    // Replaces an existing target.
    virtual bool rename(const path& from, const path& to, std::error_code& ec) noexcept;
    // Unused slot: nothing implements or calls it.
    virtual bool reserved_op_a(std::uintptr_t, std::uintptr_t, std::error_code& ec) noexcept;
    // Copies through a ".tmp" file beside the target, which is moved onto the target only after a
    // complete copy, so the target never holds a partial copy. Always replaces the target; the
    // third argument is not read. A source that is that ".tmp" file is refused with
    // std::errc::invalid_argument before anything is opened.
    virtual bool copy_file(const path& from, const path& to, std::uintptr_t unused,
                           std::error_code& ec) noexcept;
    // Unused slot: nothing implements or calls it.
    virtual bool reserved_op_b(std::uintptr_t, std::uintptr_t, std::error_code& ec) noexcept;
    // Leaves the code unchanged on success.
    [[nodiscard]] virtual std::chrono::system_clock::time_point
    last_write_time(const path& p, std::error_code& ec) noexcept;
    // mode is a runtime fopen mode such as "rb", "wb" or "w".
    [[nodiscard]] virtual file_handle open(const path& p, const char* mode,
                                           std::error_code& ec) noexcept;
    // Nulls the handle. A null handle succeeds and leaves the code unchanged.
    virtual bool close(file_handle& file, std::error_code& ec) noexcept;
    // Reads up to count bytes; a shorter buffer means the file ended. Leaves the code unchanged
    // on success.
    virtual bool read(const file_handle& file, std::string& buffer, size_t count,
                      std::error_code& ec) noexcept;
    // Leaves the code unchanged on success.
    virtual bool write(const file_handle& file, const char* data, size_t count,
                       std::error_code& ec) noexcept;
    // To an offset from the start. Leaves the code unchanged on success.
    virtual bool seek(const file_handle& file, size_t offset, std::error_code& ec) noexcept;
    virtual bool remove_file(const path& p, std::error_code& ec) noexcept;

    // Creates the directory and every missing ancestor; a relative path is taken from the current
    // directory.
    bool create_directories(const path& p, std::error_code& ec) noexcept;
    // Removes a file when something exists at the path; nothing there is success.
    bool remove_if_exists(const path& p, std::error_code& ec) noexcept;
};

// The recursive step of base_filesystem::create_directories, on an absolute normalised path.
bool create_directories_impl(base_filesystem& fs, const path& p, std::error_code& ec);

} // namespace ostrel::filesystem
