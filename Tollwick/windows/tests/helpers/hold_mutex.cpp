// Plays a running launcher: holds the named mutex for the given milliseconds, then exits.
// Usage: hold_mutex <name> <milliseconds> <ready file>. The ready file appears once the mutex
// is held.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    char name[256];
    std::snprintf(name, sizeof name, "%ls", argv[1]);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return 3;
    }
    HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(ready);
    Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    CloseHandle(mutex);
    return 0;
}
