// Stands in for the browser as the https handler of the test prefix: writes the address it was
// asked to open (UTF-16) to the file named by TOLLWICK_URL_RECORD.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t recordPath[1024];
    if (argc < 2 || GetEnvironmentVariableW(L"TOLLWICK_URL_RECORD", recordPath, 1024) == 0) {
        return 0;
    }
    std::wstring partial = std::wstring(recordPath) + L".partial";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(file, argv[1], static_cast<DWORD>(wcslen(argv[1]) * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING);
    return 0;
}
