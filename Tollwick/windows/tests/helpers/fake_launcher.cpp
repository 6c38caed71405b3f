// Plays the launcher that the updater starts again: writes the command line it was started with
// and the arguments as the runtime splits them to the file named by TOLLWICK_LAUNCHER_RECORD,
// as UTF-16, one entry per line after the command line; entries are written with their length
// first so that arguments holding line ends come back whole.
#include "write_record.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t recordPath[1024];
    if (GetEnvironmentVariableW(L"TOLLWICK_LAUNCHER_RECORD", recordPath, 1024) == 0) {
        return 0;
    }
    std::wstring record;
    auto add = [&record](const std::wstring& entry) {
        record += std::to_wstring(entry.size()) + L":" + entry + L"\n";
    };
    add(GetCommandLineW());
    for (int i = 0; i < argc; ++i) {
        add(argv[i]);
    }
    return writeRecord(recordPath, record);
}
