// Test helper: holds a file open with share mode 0, so that no other process can open, move or
// delete it, until it is told to let go.
//
//     hold_file <file> <ready event> <release event>
//
// Both events are named events made by the caller. The helper sets the first once it holds the
// file and closes the file when the second is set. Exit code 0 after a release; 2 for a wrong
// command line, 3 when the file cannot be opened, 4 when an event is missing, 5 when no release
// came within two minutes (so that a failed test leaves no process behind for long).
#include "scoped_handle.h"

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    ScopedHandle file(CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return 3;
    }
    ScopedHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]));
    ScopedHandle release(OpenEventW(SYNCHRONIZE, FALSE, argv[3]));
    if (!ready.valid() || !release.valid()) {
        return 4;
    }
    SetEvent(ready.get());
    const DWORD waited = WaitForSingleObject(release.get(), 120000);
    file.close();
    return waited == WAIT_OBJECT_0 ? 0 : 5;
}
