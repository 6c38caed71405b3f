// Stands in for the browser as the https handler of the test prefix: writes the address it was
// asked to open (UTF-16) to the file named by TOLLWICK_URL_RECORD.
#include "write_record.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t recordPath[1024];
    if (argc < 2 || GetEnvironmentVariableW(L"TOLLWICK_URL_RECORD", recordPath, 1024) == 0) {
        return 0;
    }
    return writeRecord(recordPath, argv[1]);
}
