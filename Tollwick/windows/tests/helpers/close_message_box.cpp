// Plays the user in front of a message box: waits for a visible box with the given caption that
// belongs to the given process, writes its caption and text (UTF-16, caption first, then a line
// feed) to the output file, and presses OK. Given a mutex name and a second output file, it also
// writes there, while the box is still up, the error of opening that mutex (0 when it opened) as
// decimal UTF-16 text.
// Usage: close_message_box <caption> <process id> <output file> <timeout milliseconds>
//        [<mutex name> <mutex output file>]
#include "write_record.h"

#include <windows.h>

#include <string>

namespace {

struct Search {
    const wchar_t* caption;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[512];
    if (owner == search.processId && IsWindowVisible(window) &&
        GetWindowTextW(window, title, 512) > 0 && wcscmp(title, search.caption) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 && argc != 7) {
        return 2;
    }
    Search search = {argv[1], static_cast<DWORD>(_wtoi(argv[2])), nullptr};
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(_wtoi(argv[4]));
    while (search.found == nullptr) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
                return 1;
            }
            Sleep(20);
        }
    }
    if (argc == 7) {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, argv[5]);
        const DWORD error = mutex == nullptr ? GetLastError() : 0;
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
        writeRecord(argv[6], std::to_wstring(error));
    }
    // The body of a message box is its static control with the id 65535.
    wchar_t text[4096] = {};
    GetWindowTextW(GetDlgItem(search.found, 0xFFFF), text, 4096);
    std::wstring record = std::wstring(argv[1]) + L"\n" + text;
    HANDLE file = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)),
                  &written, nullptr);
        CloseHandle(file);
    }
    PostMessageW(search.found, WM_COMMAND, IDOK, 0);
    return 0;
}
