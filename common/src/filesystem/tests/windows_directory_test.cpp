// Listing real folders with windows_filesystem::open_directory. Windows returns entries in an
// order of its own, so listings are compared as sets.
#include "filesystem/tests/temp_folder.h"
#include "filesystem/windows_filesystem.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace ostrel::filesystem {
namespace {

using testing::makeFolder;
using ::testing::UnorderedElementsAre;
using testing::writeFile;

// Checks the contract between at_end and next: a listing is read by calling next until at_end
// turns true, and the end shows only through a call that returns false, clears the name and leaves
// a cleared code. The list helper runs that loop for tests that need just the names, while the
// others call next themselves to look at single steps. Names go in and come out as UTF-8, though
// Windows keeps them as UTF-16.
class WindowsDirectoryTest : public testing::TempFolderTest {
protected:
    // Every name up to the end; the end must come with a cleared code.
    std::vector<std::string> list(const path& p) {
        std::error_code ec;
        std::unique_ptr<base_directory> listing = fs.open_directory(p, ec);
        EXPECT_FALSE(ec) << ec.message();
        std::vector<std::string> names;
        std::string name;
        // For a folder with "a" and "b" this takes three rounds: two give a name, and the third
        // returns false and turns at_end true. A failed read ends the loop too, since it also sets
        // the end.
        while (!listing->at_end()) {
            if (listing->next(ec, name)) {
                names.push_back(name);
            } else {
                EXPECT_TRUE(name.empty());
            }
            EXPECT_FALSE(ec) << ec.message();
        }
        return names;
    }

    windows_filesystem fs;
};

TEST_F(WindowsDirectoryTest, ListsFilesAndFoldersWithoutDotEntries) {
    writeFile(in("a"), "");
    makeFolder(in("b"));
    EXPECT_THAT(list(folder), UnorderedElementsAre("a", "b"));
}

TEST_F(WindowsDirectoryTest, AfterTheLastEntryNextIsFalseWithTheCodeCleared) {
    writeFile(in("only"), "");
    std::error_code ec;
    std::unique_ptr<base_directory> listing = fs.open_directory(folder, ec);
    std::string name;
    EXPECT_TRUE(listing->next(ec, name));
    EXPECT_EQ(name, "only");
    // The end is not known yet: only the next FindNextFileW call finds that nothing is left.
    EXPECT_FALSE(listing->at_end());
    // A planted error shows that reaching the end really clears the code.
    ec = std::make_error_code(std::errc::timed_out);
    EXPECT_FALSE(listing->next(ec, name));
    EXPECT_FALSE(ec);
    EXPECT_EQ(ec.category(), std::system_category());
    EXPECT_EQ(name, "");
    EXPECT_TRUE(listing->at_end());
}

TEST_F(WindowsDirectoryTest, EmptyFolderEndsAtOnce) {
    makeFolder(in("empty"));
    std::error_code ec;
    std::unique_ptr<base_directory> listing = fs.open_directory(in("empty"), ec);
    std::string name = "stale";
    // One call passes over any "." and ".." entries and reaches the end. The stale name shows that
    // a false result empties it.
    EXPECT_FALSE(listing->next(ec, name));
    EXPECT_FALSE(ec);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(listing->at_end());
}

TEST_F(WindowsDirectoryTest, MissingFolderGivesAListingAtItsEnd) {
    for (const char* missing : {"missing", "missing/deeper"}) {
        SCOPED_TRACE(missing);
        std::error_code ec;
        std::unique_ptr<base_directory> listing = fs.open_directory(in(missing), ec);
        ASSERT_NE(listing, nullptr);
        EXPECT_TRUE(listing->at_end());
        EXPECT_EQ(ec.category(), std::system_category());
        EXPECT_TRUE(ec.value() == ERROR_FILE_NOT_FOUND || ec.value() == ERROR_PATH_NOT_FOUND)
            << ec.value();
        std::string name = "stale";
        // No search handle was opened, so next reports its own invalid_argument in place of the
        // Windows error from opening.
        EXPECT_FALSE(listing->next(ec, name));
        EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));
        EXPECT_EQ(name, "");
    }
}

TEST_F(WindowsDirectoryTest, NamesBeyondAsciiComeBackAsUtf8) {
    // A folder with such a name too, reached through its UTF-16 form.
    const std::string folderName = "d\xC3\xA9j\xC3\xA0 vu";
    // Sequences of two, three and four bytes; the last needs a surrogate pair in UTF-16.
    const std::string names[] = {"caf\xC3\xA9.txt", "\xE6\x97\xA5\xE6\x9C\xAC",
                                 "smile\xF0\x9F\x98\x80"};
    makeFolder(in(folderName));
    for (const std::string& name : names) {
        writeFile(in(folderName) / name, "x");
    }
    EXPECT_THAT(list(in(folderName)), UnorderedElementsAre(names[0], names[1], names[2]));
}

TEST_F(WindowsDirectoryTest, ManyEntriesAllComeOnce) {
    std::set<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "entry" + std::to_string(i);
        writeFile(in(name), "");
        expected.insert(name);
    }
    const std::vector<std::string> listed = list(folder);
    // The size is compared first because the set below would hide a name that was listed twice.
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
}

} // namespace
} // namespace ostrel::filesystem
