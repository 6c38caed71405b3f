// A fresh folder per test under the Windows temporary folder, removed with everything in it at
// the end of the test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace tollwick::testing {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder joined with a name (no separator handling beyond one backslash).
    std::wstring in(const std::wstring& name) const { return folder + L"\\" + name; }

    std::wstring folder;
};

// A Linux path of the build tree as Windows sees it through drive Z:.
std::wstring fromLinuxPath(const std::string& linuxPath);

void writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);
bool fileExists(const std::wstring& path);

} // namespace tollwick::testing
