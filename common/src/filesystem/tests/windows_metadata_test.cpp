// The metadata operations of windows_filesystem on real files and folders, each test in a fresh
// temporary folder.
#include "filesystem/tests/temp_folder.h"
#include "filesystem/tests/wide_error_capture.h"
#include "filesystem/windows_filesystem.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace ostrel::filesystem {
namespace {

using testing::entryExists;
using testing::makeFolder;
using testing::writeFile;

// Runs each operation against real entries and checks its result, its code and often the state on
// disk. The fixtures start ec at this sentinel, and many tests set it again before a call, so a
// code that was cleared can be told from one left alone. The sentinel is in the generic category,
// so a check for the system category also proves that the code was written. Expected failures are
// mostly built with windowsError or asked of Windows through attributesError.
const std::error_code sentinel = std::make_error_code(std::errc::timed_out);

// Error codes are equal only when value and category both match, so a Windows error number must be
// paired with the system category here.
std::error_code windowsError(int value) {
    return {value, std::system_category()};
}

// The error GetFileAttributesW itself gives for a path, to compare a report with.
std::error_code attributesError(const path& p) {
    // A path that exists gives an empty code, so a test that needs a failure must assert that the
    // result is set.
    if (GetFileAttributesW(p.native_wstring().c_str()) != INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    return windowsError(static_cast<int>(GetLastError()));
}

class WindowsMetadataTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because both entries go into its folder.
        TempFolderTest::SetUp();
        writeFile(in("file.txt"), "12345");
        makeFolder(in("dir"));
    }

    windows_filesystem fs;
    std::error_code ec = sentinel;
};

TEST_F(WindowsMetadataTest, ExistsOfFilesAndFolders) {
    EXPECT_TRUE(fs.exists(in("file.txt"), ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(ec.category(), std::system_category());
    ec = sentinel;
    EXPECT_TRUE(fs.exists(in("dir"), ec));
    EXPECT_FALSE(ec);
}

TEST_F(WindowsMetadataTest, ExistsOfAMissingPathLeavesTheCodeUnchanged) {
    // The last name is missing, then its parent, then the parent is a file. In each case false
    // comes with an untouched code, so a caller must clear ec beforehand to tell absence from an
    // error.
    for (const char* missing : {"missing.txt", "missing/below.txt", "file.txt/below"}) {
        SCOPED_TRACE(missing);
        ec = sentinel;
        EXPECT_FALSE(fs.exists(in(missing), ec));
        EXPECT_EQ(ec, sentinel);
    }
}

TEST_F(WindowsMetadataTest, ExistsReportsOtherErrors) {
    const path invalid = in("a<b");
    // Pins down what Windows says first, so that a failure below points at exists and not at the
    // platform.
    ASSERT_EQ(attributesError(invalid), windowsError(ERROR_INVALID_NAME));
    EXPECT_FALSE(fs.exists(invalid, ec));
    EXPECT_EQ(ec, windowsError(ERROR_INVALID_NAME));
}

TEST_F(WindowsMetadataTest, StatusOfFilesFoldersAndMissingPaths) {
    struct Case {
        path p;
        file_type type;
    };
    const Case cases[] = {
        {in("file.txt"), file_type::regular},
        {in("dir"), file_type::directory},
        {in("missing"), file_type::not_found},
        {in("missing/below"), file_type::not_found},
        // Windows answers ERROR_INVALID_NAME: nothing can be there.
        {in("a<b"), file_type::not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.windows_string());
        // None of these paths is a link, so both queries must agree.
        for (bool follow : {true, false}) {
            ec = sentinel;
            const file_status status = follow ? fs.status(c.p, ec) : fs.symlink_status(c.p, ec);
            EXPECT_EQ(status.type, c.type);
            // The implementation fills in only the type, so the permissions keep their default
            // even for a missing path.
            EXPECT_EQ(status.permissions, 0xFFFFu);
            EXPECT_FALSE(ec);
            EXPECT_EQ(ec.category(), std::system_category());
        }
    }
}

TEST_F(WindowsMetadataTest, StatusQueryThatFailsIsUnavailable) {
    // A share on a server that does not exist fails with an error that says nothing of the path.
    const path unreachable = path::from_windows_string(std::string("\\\\nosuchserver\\share\\x"));
    // The expected code is asked of Windows instead of written down. The test needs one that
    // mapStatusError does not list, since a listed error would give not_found.
    const std::error_code expected = attributesError(unreachable);
    ASSERT_TRUE(expected);
    for (bool follow : {true, false}) {
        // Starts from a cleared code, so the error can only come from the query itself.
        ec.clear();
        const file_status status =
            follow ? fs.status(unreachable, ec) : fs.symlink_status(unreachable, ec);
        EXPECT_EQ(status.type, file_type::unavailable);
        EXPECT_EQ(ec, expected);
    }
}

// Links made by the build with Linux's ln -s, since Wine cannot make Windows links: a link to a
// folder shows as a reparse point whose data Wine does not return.
class LinuxLinkTest : public ::testing::Test {
protected:
    path links = testing::fromLinuxPath(LINK_FIXTURE_DIR);
    windows_filesystem fs;
    std::error_code ec = sentinel;
};

TEST_F(LinuxLinkTest, LinkToAFolderIsFollowedByStatusButNotUnderstoodAsALink) {
    const path link = links / "to_folder";
    EXPECT_EQ(fs.status(link, ec).type, file_type::directory);
    EXPECT_FALSE(ec);
    ec = sentinel;
    // The reparse attribute is set but the query for its data fails, so the entry cannot be told
    // to be a symlink or mount point and becomes unknown, without an error.
    EXPECT_EQ(fs.symlink_status(link, ec).type, file_type::unknown);
    EXPECT_FALSE(ec);
    ec = sentinel;
    EXPECT_TRUE(fs.exists(link, ec));
}

TEST_F(LinuxLinkTest, ReadingALinkFailsWithTheReparseQueryError) {
    testing::WideErrorCapture errors;
    // The link opens but its data cannot be read, and the plain file has none; both fail at the
    // same query. The missing path below fails earlier, when it is opened, and so has another
    // error.
    for (const char* name : {"to_folder", "folder/inside.txt"}) {
        SCOPED_TRACE(name);
        ec = sentinel;
        EXPECT_EQ(fs.read_symlink(links / name, ec), path());
        EXPECT_EQ(ec, windowsError(ERROR_NOT_A_REPARSE_POINT));
    }
    ec = sentinel;
    EXPECT_EQ(fs.read_symlink(links / "missing", ec), path());
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errors.text(), L"");
}

TEST_F(LinuxLinkTest, DanglingLinkIsNothing) {
    for (bool follow : {true, false}) {
        ec = sentinel;
        const path link = links / "dangling";
        // symlink_status gives not_found only when its attribute query fails, so a dangling link
        // already fails there and never gets to the reparse check.
        EXPECT_EQ((follow ? fs.status(link, ec) : fs.symlink_status(link, ec)).type,
                  file_type::not_found);
        EXPECT_FALSE(ec);
    }
}

TEST_F(WindowsMetadataTest, SpaceIsAskedOfTheDeepestExistingFolder) {
    // For "file.txt/x" the search drops x as not found, then file.txt as a regular file, and asks
    // about the test folder. For "missing/deeper" it drops both names as not found.
    for (const char* below : {"", "file.txt", "missing/deeper", "file.txt/x"}) {
        SCOPED_TRACE(below);
        ec = sentinel;
        const space_info space = fs.space(in(below), ec);
        EXPECT_TRUE(space.valid);
        EXPECT_GT(space.capacity, 0u);
        EXPECT_LE(space.free, space.capacity);
        // Available space is what the calling user may use, which a quota can make smaller than
        // the free space.
        EXPECT_LE(space.available, space.free);
        EXPECT_FALSE(ec);
    }
}

TEST_F(WindowsMetadataTest, SpaceOfAMissingDriveIsAllZero) {
    const DWORD drives = GetLogicalDrives();
    char letter = 'Q';
    // Bit 0 of the mask stands for drive A, so 'Q' looks at bit 16; the search moves down while
    // the drive is in use.
    while (letter > 'D' && (drives & (1u << (letter - 'A')))) {
        --letter;
    }
    const path onMissingDrive = path::from_windows_string(std::string(1, letter) + ":\\x\\y");
    // Whether the status query or the free-space query fails, the result is a default space_info,
    // so all its numbers are zero.
    const space_info space = fs.space(onMissingDrive, ec);
    EXPECT_FALSE(space.valid);
    EXPECT_EQ(space.capacity, 0u);
    EXPECT_EQ(space.free, 0u);
    EXPECT_EQ(space.available, 0u);
    EXPECT_TRUE(ec);
    EXPECT_EQ(ec.category(), std::system_category());
}

TEST_F(WindowsMetadataTest, TempDirectoryIsTheWindowsOneWithoutATrailingSeparator) {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its text with a backslash. Both sides are parsed into a path, so equality
    // alone might hide an empty last component; the check of back() below rules that out.
    const path expected = path::from_windows_string(std::wstring(temp));
    const path result = fs.temp_directory_path(ec);
    EXPECT_EQ(result, expected);
    ASSERT_FALSE(result.components.empty());
    EXPECT_FALSE(result.components.back().empty());
    EXPECT_FALSE(ec);
}

TEST_F(WindowsMetadataTest, CurrentPathIsSetAndRead) {
    const path before = fs.current_path(ec);
    ASSERT_FALSE(ec);
    ec = sentinel;
    EXPECT_TRUE(fs.current_path(in("dir"), ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(fs.current_path(ec), in("dir"));
    EXPECT_FALSE(fs.current_path(in("missing"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));
    // A failed change leaves the earlier directory in force.
    EXPECT_EQ(fs.current_path(ec), in("dir"));
    // The current directory belongs to the whole process, so it must be put back: later tests
    // would inherit it, and Windows does not remove a folder that is still a current directory.
    EXPECT_TRUE(fs.current_path(before, ec));
}

TEST_F(WindowsMetadataTest, AbsoluteJoinsRelativePathsToTheCurrentDirectory) {
    const path before = fs.current_path(ec);
    ASSERT_TRUE(fs.current_path(folder, ec));
    // "dir\..\x\y" loses "dir\.." and becomes x\y below the test folder. Neither x nor y exists,
    // since the full path is worked out from the text alone.
    EXPECT_EQ(fs.absolute(path::from_windows_string(std::string("dir\\..\\x\\y")), ec), in("x/y"));
    EXPECT_FALSE(ec);
    ASSERT_TRUE(fs.current_path(before, ec));
}

TEST_F(WindowsMetadataTest, AbsoluteOfAPathLongerThanTheFirstBuffer) {
    path deep = folder;
    // Each round adds 26 characters, separator included, so the path ends up longer than 400. That
    // is beyond the MAX_PATH buffer of 260 that absolute tries first and forces its second call.
    while (deep.windows_string().size() <= 400) {
        deep = deep / "a-rather-long-folder-name";
    }
    ec = sentinel;
    EXPECT_EQ(fs.absolute(deep, ec), deep);
    EXPECT_FALSE(ec);
}

TEST_F(WindowsMetadataTest, CreateDirectoryOfNewAndExistingEntries) {
    EXPECT_TRUE(fs.create_directory(in("new"), ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(GetFileAttributesW(in("new").native_wstring().c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // Anything already there counts as success, even a file.
    for (const char* existing : {"new", "file.txt"}) {
        SCOPED_TRACE(existing);
        ec = sentinel;
        EXPECT_TRUE(fs.create_directory(in(existing), ec));
        EXPECT_FALSE(ec);
    }
    // Only the last folder of a path is made, so a missing parent is an error.
    EXPECT_FALSE(fs.create_directory(in("missing/new"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_PATH_NOT_FOUND));
}

TEST_F(WindowsMetadataTest, CreateDirectoriesMakesTheWholeChain) {
    EXPECT_TRUE(fs.create_directories(in("a/b/c"), ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(entryExists(in("a/b/c")));
    ec = sentinel;
    // Repeating the call on a complete chain succeeds as well.
    EXPECT_TRUE(fs.create_directories(in("a/b/c"), ec));
    EXPECT_FALSE(ec);
}

TEST_F(WindowsMetadataTest, CreateDirectoriesOfARelativePathStartsAtTheCurrentDirectory) {
    const path before = fs.current_path(ec);
    ASSERT_TRUE(fs.current_path(in("dir"), ec));
    EXPECT_TRUE(fs.create_directories(path::from_windows_string(std::string("x\\y")), ec));
    EXPECT_FALSE(ec);
    // Put back before the check, and asserted, because a current directory left inside the test
    // folder would affect later tests.
    ASSERT_TRUE(fs.current_path(before, ec));
    EXPECT_TRUE(entryExists(in("dir/x/y")));
}

TEST_F(WindowsMetadataTest, CreateDirectoriesBelowAFileFails) {
    EXPECT_FALSE(fs.create_directories(in("file.txt/sub/deeper"), ec));
    // This code is from the generic category, unlike the Windows errors expected for the
    // single-step operations.
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_a_directory));
    EXPECT_FALSE(entryExists(in("file.txt/sub")));
}

TEST_F(WindowsMetadataTest, RenameReplacesTheTarget) {
    writeFile(in("other.txt"), "other");
    EXPECT_TRUE(fs.rename(in("other.txt"), in("file.txt"), ec));
    EXPECT_FALSE(ec);
    EXPECT_EQ(testing::readFile(in("file.txt")), "other");
    EXPECT_FALSE(entryExists(in("other.txt")));
    // The first rename moved the source away, so using it again finds nothing.
    EXPECT_FALSE(fs.rename(in("other.txt"), in("again.txt"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));
}

TEST_F(WindowsMetadataTest, RemoveFileOfFilesMissingAndReadOnly) {
    EXPECT_TRUE(fs.remove_file(in("file.txt"), ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(entryExists(in("file.txt")));
    EXPECT_FALSE(fs.remove_file(in("file.txt"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));

    writeFile(in("readonly.txt"), "x");
    ASSERT_TRUE(
        SetFileAttributesW(in("readonly.txt").native_wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    // DeleteFileW does not override the read-only attribute: the call is refused and the file
    // stays.
    EXPECT_FALSE(fs.remove_file(in("readonly.txt"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(entryExists(in("readonly.txt")));
}

TEST_F(WindowsMetadataTest, RemoveDirectoryOfEmptyMissingAndFullFolders) {
    EXPECT_TRUE(fs.remove_directory(in("dir"), ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(entryExists(in("dir")));
    // The status query clears the code for a missing path, so the removal itself reports it.
    EXPECT_FALSE(fs.remove_directory(in("dir"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));

    makeFolder(in("full"));
    writeFile(in("full/f"), "x");
    // Removal does not descend: one file inside is enough to refuse it.
    EXPECT_FALSE(fs.remove_directory(in("full"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_DIR_NOT_EMPTY));
}

TEST_F(WindowsMetadataTest, RemoveIfExists) {
    ec = sentinel;
    EXPECT_TRUE(fs.remove_if_exists(in("missing"), ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(fs.remove_if_exists(in("file.txt"), ec));
    EXPECT_FALSE(entryExists(in("file.txt")));
    // Only a missing entry is forgiven. A folder is refused with the error DeleteFileW gives for
    // one, and stays in place.
    EXPECT_FALSE(fs.remove_if_exists(in("dir"), ec));
    EXPECT_EQ(ec, windowsError(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(entryExists(in("dir")));
}

TEST_F(WindowsMetadataTest, LastWriteTimeCountsWholeMicrosecondsSince1970) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    struct Case {
        std::uint64_t fileTime;
        std::int64_t ticks;
    };
    // 116444736000000000 is 1970 in 100-nanosecond ticks since 1601. In the first case 12345678
    // ticks are 1234567.8 microseconds; the fraction is dropped, which leaves 12345670 ticks. The
    // second lies before 1970 and must come out negative.
    const Case cases[] = {
        {116444736000000000 + 12345678, 12345670},  // 1970-01-01 00:00:01.2345678 UTC
        {116444736000000000 - 20000000, -20000000}, // two seconds before 1970
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        {
            HANDLE file = CreateFileW(in("file.txt").native_wstring().c_str(),
                                      FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            FILETIME time{static_cast<DWORD>(c.fileTime), static_cast<DWORD>(c.fileTime >> 32)};
            // Expected rather than asserted, so that a failure still reaches CloseHandle. The file
            // is opened without sharing and must be closed before it is used again.
            EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
            CloseHandle(file);
        }
        ec = sentinel;
        const auto written = fs.last_write_time(in("file.txt"), ec);
        EXPECT_EQ(std::chrono::duration_cast<Ticks>(written.time_since_epoch()).count(), c.ticks);
        // Success leaves the code as it was, unlike the other queries here.
        EXPECT_EQ(ec, sentinel);
    }
    // A failure gives the clock's epoch, which could also be a real time, so only the code tells
    // them apart.
    EXPECT_EQ(fs.last_write_time(in("missing"), ec).time_since_epoch().count(), 0);
    EXPECT_EQ(ec, windowsError(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace ostrel::filesystem
