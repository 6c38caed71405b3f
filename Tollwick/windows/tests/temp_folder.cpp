/*
 * Gives each test its own folder, whose path SetUp builds from the process id, the tick count and
 * the test's name and TearDown removes, together with small helpers for whole files.
 */
#include "temp_folder.h"

#include "filesystem/tests/temp_folder.h"

#include <fstream>
#include <sstream>

namespace tollwick::testing {

void TempFolderTest::SetUp() {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wstringstream name;
    name << temp << L"tollwick-" << GetCurrentProcessId() << L"-" << GetTickCount() << L"-"
         << info->name();
    folder = name.str();
    // Creation fails if the folder already exists, so a test does not start among another's files.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
}

void TempFolderTest::TearDown() {
    ostrel::filesystem::testing::removeTree(folder);
}

std::wstring fromLinuxPath(const std::string& linuxPath) {
    return ostrel::filesystem::testing::fromLinuxPath(linuxPath).native_wstring();
}

void writeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
}

std::string readFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::wstring& path) {
    // Folders count as existing too.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace tollwick::testing
