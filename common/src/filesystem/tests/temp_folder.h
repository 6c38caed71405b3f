// A fresh folder per test under the Windows temporary folder, removed with everything in it at the
// end of the test, and small helpers that reach the files with plain Windows calls, independent
// of the file system under test.
#pragma once

#include "filesystem/path.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::filesystem::testing {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder joined with a relative path in the POSIX form.
    path in(const std::string& relative) const { return folder / relative; }

    path folder;
};

void writeFile(const path& file, const std::string& bytes);
std::string readFile(const path& file);
bool entryExists(const path& p);
void makeFolder(const path& p);
// Removes a folder with everything in it, read-only files included.
void removeTree(const std::wstring& folder);

// A Linux path as Windows programs see it through drive Z:.
path fromLinuxPath(const std::string& linuxPath);

} // namespace ostrel::filesystem::testing
