// Owns one Windows handle and closes it when it goes; for the swap's tests and their helpers.
#pragma once

#include <windows.h>

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : handle(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle = other.handle;
            other.handle = nullptr;
        }
        return *this;
    }
    ~ScopedHandle() { close(); }

    HANDLE get() const { return handle; }
    // A null handle and INVALID_HANDLE_VALUE both mean that there is none.
    bool valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    void close() {
        if (valid()) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }

private:
    HANDLE handle;
};
