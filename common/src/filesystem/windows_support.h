// Small helpers of the Windows implementation: the last Windows error as an error code, and the
// owner of a file handle.
#pragma once

#include <windows.h>

#include <system_error>

namespace ostrel::filesystem::detail {

inline std::error_code lastWindowsError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Closes its handle when it goes; INVALID_HANDLE_VALUE holds nothing.
class scoped_handle {
public:
    explicit scoped_handle(HANDLE handle) : handle_(handle) {}
    scoped_handle(const scoped_handle&) = delete;
    scoped_handle& operator=(const scoped_handle&) = delete;
    ~scoped_handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace ostrel::filesystem::detail
