// How the recording helpers hand a record to the test: written under a side name and moved into
// place, so a reader never sees half a record. Returns the helper's exit code.
#pragma once

#include <windows.h>

#include <string>

inline int writeRecord(const wchar_t* recordPath, const std::wstring& record) {
    const std::wstring partial = std::wstring(recordPath) + L".partial";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    return MoveFileExW(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
