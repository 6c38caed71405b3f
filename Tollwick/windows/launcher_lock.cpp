#include "launcher_lock.h"

LauncherLock::LauncherLock(const std::string& name)
    : name(name), handle(std::make_unique<HANDLE>(nullptr)), held(false) {
    tryAcquire();
}

LauncherLock::~LauncherLock() {
    if (*handle != nullptr) {
        CloseHandle(*handle);
    }
}

bool LauncherLock::tryAcquire() {
    if (held) {
        return true;
    }
    *handle = CreateMutexA(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    // A launcher running with higher rights owns a mutex this process may not open: that is
    // ERROR_ACCESS_DENIED, and the launcher is just as present as with ERROR_ALREADY_EXISTS.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        if (*handle != nullptr) {
            CloseHandle(*handle);
        }
        *handle = nullptr;
        held = false;
    } else {
        held = true;
    }
    return held;
}

bool LauncherLock::release() {
    if (*handle != nullptr) {
        CloseHandle(*handle);
    }
    *handle = nullptr;
    held = false;
    return true;
}
