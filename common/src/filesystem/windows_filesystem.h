// The Windows implementation of the file-system interface. It holds no state: any number of
// instances may exist and all behave alike.
#pragma once

#include "filesystem/base_filesystem.h"

namespace ostrel::filesystem {

// Carries out the file-system interface with calls to the Windows runtime and system. The
// operations are noexcept and report failure through the returned value and the error code. Work
// on an open file runs through a file_handle: open yields it, read, write, seek and open_file_size
// use the stream inside it, and close empties it, so close takes the handle by non-const
// reference.
class windows_filesystem : public base_filesystem {
public:
    bool exists(const path& p, std::error_code& ec) noexcept override;
    file_status status(const path& p, std::error_code& ec) noexcept override;
    file_status symlink_status(const path& p, std::error_code& ec) noexcept override;
    // Moves the stream to its end and back to measure it, so nothing else may use the handle
    // meanwhile. A failure gives the largest size_t, not 0.
    size_t open_file_size(const file_handle& file, std::error_code& ec) noexcept override;
    size_t file_size(const path& p, std::error_code& ec) noexcept override;
    // Names every link it reads, and every NT target it cannot convert, on std::wcerr.
    path read_symlink(const path& p, std::error_code& ec) noexcept override;
    // For a directory this creates and removes a small file inside it, so the call is not a pure
    // query.
    bool is_writable(const path& p, std::error_code& ec) noexcept override;
    std::unique_ptr<base_directory> open_directory(const path& p,
                                                   std::error_code& ec) noexcept override;
    space_info space(const path& p, std::error_code& ec) noexcept override;
    bool create_file_of_size(const path& p, size_t size, std::error_code& ec) noexcept override;
    path temp_directory_path(std::error_code& ec) noexcept override;
    path current_path(std::error_code& ec) noexcept override;
    bool current_path(const path& p, std::error_code& ec) noexcept override;
    path absolute(const path& p, std::error_code& ec) noexcept override;
    bool create_directory(const path& p, std::error_code& ec) noexcept override;
    bool remove_directory(const path& p, std::error_code& ec) noexcept override;
    bool rename(const path& from, const path& to, std::error_code& ec) noexcept override;
    std::chrono::system_clock::time_point last_write_time(const path& p,
                                                          std::error_code& ec) noexcept override;
    file_handle open(const path& p, const char* mode, std::error_code& ec) noexcept override;
    bool close(file_handle& file, std::error_code& ec) noexcept override;
    // Reaching the end of the file is a success that leaves buffer shorter than count.
    bool read(const file_handle& file, std::string& buffer, size_t count,
              std::error_code& ec) noexcept override;
    bool write(const file_handle& file, const char* data, size_t count,
               std::error_code& ec) noexcept override;
    bool seek(const file_handle& file, size_t offset, std::error_code& ec) noexcept override;
    bool remove_file(const path& p, std::error_code& ec) noexcept override;
};

} // namespace ostrel::filesystem
