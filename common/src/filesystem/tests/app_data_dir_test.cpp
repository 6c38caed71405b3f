// appDataDir under a roaming folder that each test points elsewhere. The tests change the user's
// shell folders in the registry, so they run only in a private copy of the Wine prefix (the
// build's wrapper makes one and says so in TOLLWICK_PRIVATE_PREFIX).
#include "filesystem/app_data_dir.h"
#include "filesystem/tests/temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel::filesystem {
namespace {

using testing::entryExists;
using testing::writeFile;

const wchar_t* const shellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

class AppDataDirTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        if (std::getenv("TOLLWICK_PRIVATE_PREFIX") == nullptr) {
            GTEST_SKIP() << "changes the prefix's registry: run through wine-run-own-prefix";
        }
        TempFolderTest::SetUp();
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, shellFolders, 0, KEY_SET_VALUE, &key), 0);
    }

    void TearDown() override {
        if (key != nullptr) {
            RegCloseKey(key);
            TempFolderTest::TearDown();
        }
    }

    void pointRoamingFolderAt(const path& roaming) {
        const std::wstring value = roaming.native_wstring();
        ASSERT_EQ(RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  0);
    }

    HKEY key = nullptr;
};

TEST_F(AppDataDirTest, ProductFolderIsADotFolderInTheRoamingFolderWhichIsCreated) {
    pointRoamingFolderAt(in("Users/u/AppData/Roaming"));
    const path result = appDataDir("quillmere");
    EXPECT_EQ(result, in("Users/u/AppData/Roaming/.quillmere"));
    EXPECT_EQ(result.windows_string(),
              folder.windows_string() + "\\Users\\u\\AppData\\Roaming\\.quillmere");
    EXPECT_TRUE(entryExists(in("Users/u/AppData/Roaming")));
    // Only the roaming folder is made; the product's folder is its user's business.
    EXPECT_FALSE(entryExists(result));
}

TEST_F(AppDataDirTest, EmptyNameGivesTheRoamingFolderItself) {
    pointRoamingFolderAt(in("Roaming"));
    EXPECT_EQ(appDataDir(""), in("Roaming"));
}

TEST_F(AppDataDirTest, NameWithSlashesGivesOneComponentPerPart) {
    pointRoamingFolderAt(in("Roaming"));
    const path result = appDataDir("vendor/product");
    EXPECT_EQ(result, in("Roaming/.vendor/product"));
}

TEST_F(AppDataDirTest, RoamingFolderBeyondAsciiComesBackAsUtf8) {
    pointRoamingFolderAt(in("Donn\xC3\xA9"
                            "es/Roaming"));
    EXPECT_EQ(appDataDir("quillmere"), in("Donn\xC3\xA9"
                                          "es/Roaming/.quillmere"));
}

TEST_F(AppDataDirTest, RoamingFolderThatCannotBeMadeGivesTheCurrentDirectory) {
    writeFile(in("file.txt"), "");
    pointRoamingFolderAt(in("file.txt/Roaming"));
    const path result = appDataDir("quillmere");
    EXPECT_EQ(result, path());
    EXPECT_EQ(result.windows_string(), ".");
}

} // namespace
} // namespace ostrel::filesystem
