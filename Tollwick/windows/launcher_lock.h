// Whether the launcher still runs, learnt from its named mutex: the launcher keeps a mutex of that
// name while it runs, so creating one that did not exist yet means it has exited. While held, the
// updater keeps the mutex object alive, so a launcher started meanwhile finds the name taken.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class LauncherLock {
public:
    // Probes once, as tryAcquire.
    explicit LauncherLock(const std::string& name);
    ~LauncherLock();
    LauncherLock(const LauncherLock&) = delete;
    LauncherLock& operator=(const LauncherLock&) = delete;

    // True once a probe created the mutex; later calls make no Windows call until release.
    bool tryAcquire();
    bool release();

private:
    std::string name;
    std::unique_ptr<HANDLE> handle;
    bool held;
};
