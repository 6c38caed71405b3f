// Test helper: opens an existing file for reading and writing, as another program would while the
// updater writes its log, and reads a byte of it. Exit code 0 on success, else the Windows error.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return -1;
    }
    HANDLE file =
        CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    char byte = 0;
    DWORD read = 0;
    const int result = ReadFile(file, &byte, 1, &read, nullptr) && read == 1
                           ? 0
                           : static_cast<int>(GetLastError());
    CloseHandle(file);
    return result;
}
