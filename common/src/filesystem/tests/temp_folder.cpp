// The temporary folder of each test, and file access with plain Windows and runtime calls.
#include "filesystem/tests/temp_folder.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace ostrel::filesystem::testing {

// SetUp makes a uniquely named folder and keeps it in the fixture, and TearDown hands its native
// form to removeTree, which works depth first because Windows removes a folder only when it is
// empty. Failed deletions are not reported. The other helpers reach single files and folders
// through their native names.
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would enter the same folder again or climb into its
            // parent and delete there.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = folder + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attribute is cleared first.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A Linux link to a folder shows as a folder; removing it must not empty its target.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removeTree(child);
            } else if (!DeleteFileW(child.c_str())) {
                // Links to folders come here: DeleteFileW fails on a folder link, and this call
                // removes the link without its target.
                RemoveDirectoryW(child.c_str());
            }
        } while (FindNextFileW(find, &entry));
        // An open search keeps the folder in use, so it ends before the folder is removed.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

void TempFolderTest::SetUp() {
    // The counter separates tests within one process, and the process id separates runs at the
    // same time.
    static int serial = 0;
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wstringstream name;
    name << temp << L"tollwick-fs-" << GetCurrentProcessId() << L"-" << ++serial << L"-"
         << info->name();
    ASSERT_TRUE(CreateDirectoryW(name.str().c_str(), nullptr)) << GetLastError();
    folder = path::from_windows_string(name.str());
}

void TempFolderTest::TearDown() {
    removeTree(folder.native_wstring());
}

void writeFile(const path& file, const std::string& bytes) {
    std::ofstream out(file.native_wstring().c_str(), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << file.windows_string();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const path& file) {
    std::ifstream in(file.native_wstring().c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool entryExists(const path& p) {
    return GetFileAttributesW(p.native_wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeFolder(const path& p) {
    ASSERT_TRUE(CreateDirectoryW(p.native_wstring().c_str(), nullptr))
        << p.windows_string() << ": " << GetLastError();
}

path fromLinuxPath(const std::string& linuxPath) {
    path result = path::from_posix_string(linuxPath);
    // "/tmp/a" becomes Z:\tmp\a.
    result.root = "Z";
    return result;
}

} // namespace ostrel::filesystem::testing
