// The contents operations of windows_filesystem on real files: streams, sizes, files of a given
// size, the writability probe, and the base class's copy over the Windows operations.
#include "filesystem/tests/temp_folder.h"
#include "filesystem/windows_filesystem.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel::filesystem {
namespace {

using ::testing::ElementsAre;
using testing::entryExists;
using testing::makeFolder;
using testing::readFile;
using testing::writeFile;

// Real files in each test's temporary folder are worked on through windows_filesystem, and the
// outcome is mostly checked with the plain helpers. Error codes start at this value, which no
// tested call is expected to give, so a call that leaves the code alone can be told from one that
// clears or sets it. The later tests run copy_file over recording_filesystem, which notes the
// sizes read and can fail a chosen write. They expect the copy to be built under the target's name
// plus ".tmp" before it takes the target's place.
const std::error_code sentinel = std::make_error_code(std::errc::timed_out);

class WindowsContentsTest : public testing::TempFolderTest {
protected:
    // Opens or fails the test.
    file_handle open(const path& p, const char* mode) {
        std::error_code openError;
        file_handle file = fs.open(p, mode, openError);
        // The fatal assertions return without a value and so cannot be used in a function that
        // returns a handle.
        EXPECT_FALSE(openError) << openError.message();
        EXPECT_NE(file.stream, nullptr);
        return file;
    }

    windows_filesystem fs;
    std::error_code ec = sentinel;
};

TEST_F(WindowsContentsTest, ReadsStopAtTheEndOfTheFile) {
    writeFile(in("forty"), std::string(40, 'x'));
    file_handle file = open(in("forty"), "rb");
    std::string buffer;
    // Asking for 100 bytes of a 40-byte file succeeds, and the buffer is cut to what was there.
    EXPECT_TRUE(fs.read(file, buffer, 100, ec));
    EXPECT_EQ(buffer, std::string(40, 'x'));
    EXPECT_TRUE(fs.read(file, buffer, 100, ec));
    // The end of the file shows as an empty buffer with a true result, not as an error.
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(ec, sentinel);
    EXPECT_TRUE(fs.close(file, ec));
}

TEST_F(WindowsContentsTest, NullHandlesAreInvalidArguments) {
    const file_handle none;
    std::string buffer = "ab";
    EXPECT_FALSE(fs.read(none, buffer, 7, ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));
    // The buffer takes the requested size even though the read fails, so its size says nothing
    // about bytes received; the result has to be checked.
    EXPECT_EQ(buffer.size(), 7u);

    ec = sentinel;
    // Writing nothing succeeds even on a null handle and leaves the code alone.
    EXPECT_TRUE(fs.write(none, "abc", 0, ec));
    EXPECT_EQ(ec, sentinel);
    EXPECT_FALSE(fs.write(none, "abc", 3, ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));

    for (int op = 0; op < 2; ++op) {
        SCOPED_TRACE(op);
        ec = sentinel;
        if (op == 0) {
            EXPECT_FALSE(fs.seek(none, 1, ec));
        } else {
            // The largest size_t is the failure value, as 0 is a valid size.
            EXPECT_EQ(fs.open_file_size(none, ec), static_cast<size_t>(-1));
        }
        EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));
    }
}

TEST_F(WindowsContentsTest, CloseNullsTheHandleAndASecondCloseDoesNothing) {
    file_handle file = open(in("new"), "wb");
    ec = sentinel;
    EXPECT_TRUE(fs.close(file, ec));
    EXPECT_EQ(file.stream, nullptr);
    EXPECT_FALSE(ec);
    // Unlike read and write, a successful close replaces the code.
    EXPECT_EQ(ec.category(), std::system_category());
    ec = sentinel;
    // The first close nulled the stream, so the second finds nothing to do and does not touch the
    // code.
    EXPECT_TRUE(fs.close(file, ec));
    EXPECT_EQ(ec, sentinel);
}

TEST_F(WindowsContentsTest, WriteSeekAndReadBack) {
    file_handle file = open(in("data"), "w+b");
    EXPECT_TRUE(fs.write(file, "hello world", 11, ec));
    // Besides choosing the position, the seek is what the C runtime requires between a write and a
    // read on the same stream.
    EXPECT_TRUE(fs.seek(file, 6, ec));
    std::string buffer;
    EXPECT_TRUE(fs.read(file, buffer, 5, ec));
    EXPECT_EQ(buffer, "world");
    EXPECT_EQ(ec, sentinel);
    EXPECT_TRUE(fs.close(file, ec));
    // Checked after closing, when buffered bytes have reached the file.
    EXPECT_EQ(readFile(in("data")), "hello world");
}

TEST_F(WindowsContentsTest, OpenFailuresByNameLength) {
    // A missing file in a missing folder; the runtime reports it missing whatever its length.
    path shortName = in("missing/file");
    path longName = in("missing");
    // Neither path exists, so the length alone decides the error: from 260 characters on it is
    // filename_too_long instead of ENOENT.
    while (longName.native_wstring().size() < 260) {
        longName = longName / "abcdefghij";
    }
    struct Case {
        path p;
        std::error_code expected;
    };
    const Case cases[] = {
        {shortName, std::error_code(ENOENT, std::generic_category())},
        {longName, std::make_error_code(std::errc::filename_too_long)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.native_wstring().size());
        ec = sentinel;
        EXPECT_EQ(fs.open(c.p, "rb", ec).stream, nullptr);
        EXPECT_EQ(ec, c.expected);
    }
}

TEST_F(WindowsContentsTest, LongNamesInAnExistingFolderWork) {
    path deep = folder;
    // Each step adds eleven characters, so a folder that starts shorter ends between 240 and 250,
    // and the file's name then crosses 260.
    while (deep.native_wstring().size() < 240) {
        deep = deep / "abcdefghij";
        makeFolder(deep);
    }
    const path file = deep / "a-file-name-that-takes-the-path-past-260-characters.txt";
    // Without this check a name that is too short would let the test pass without trying a long
    // path.
    ASSERT_GE(file.native_wstring().size(), 260u);
    file_handle handle = open(file, "wb");
    EXPECT_TRUE(fs.write(handle, "12345", 5, ec));
    EXPECT_TRUE(fs.close(handle, ec));
    EXPECT_EQ(fs.file_size(file, ec), 5u);
}

TEST_F(WindowsContentsTest, SizesOfAFile) {
    writeFile(in("five"), "12345");
    ec = sentinel;
    EXPECT_EQ(fs.file_size(in("five"), ec), 5u);
    EXPECT_FALSE(ec);

    file_handle file = open(in("five"), "rb");
    ASSERT_TRUE(fs.seek(file, 2, ec));
    ec = sentinel;
    // Measuring must put the position back: it stays at 2, so the read below gives "345" and not
    // the whole file or nothing.
    EXPECT_EQ(fs.open_file_size(file, ec), 5u);
    EXPECT_EQ(ec, sentinel);
    std::string rest;
    EXPECT_TRUE(fs.read(file, rest, 10, ec));
    EXPECT_EQ(rest, "345");
    EXPECT_TRUE(fs.close(file, ec));

    EXPECT_EQ(fs.file_size(in("missing"), ec), static_cast<size_t>(-1));
    // The size query reports the Windows error in the system category, whereas a failed open
    // reports the runtime's ENOENT in the generic one.
    EXPECT_EQ(ec, std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
}

TEST_F(WindowsContentsTest, CreateFileOfSizeMakesZeroBytes) {
    // Longer than the size asked for later, and not zero, so both a missing cut and surviving old
    // bytes would show.
    writeFile(in("longer"), std::string(10000, 'x'));
    struct Case {
        const char* name;
        size_t size;
    };
    // Sizes 1 and 0 are the edges: an empty file has no last byte to write.
    const Case cases[] = {{"new", 4096}, {"longer", 4096}, {"one", 1}, {"empty", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ec = sentinel;
        EXPECT_TRUE(fs.create_file_of_size(in(c.name), c.size, ec));
        EXPECT_FALSE(ec);
        EXPECT_EQ(readFile(in(c.name)), std::string(c.size, '\0'));
    }
    EXPECT_FALSE(fs.create_file_of_size(in("missing/file"), 10, ec));
    EXPECT_EQ(ec, std::error_code(ENOENT, std::generic_category()));
}

TEST_F(WindowsContentsTest, WritableFolderLeavesNoProbeBehind) {
    ec = sentinel;
    EXPECT_TRUE(fs.is_writable(folder, ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(entryExists(in(".is_writable_check")));
}

TEST_F(WindowsContentsTest, FolderWhereTheProbeCannotBeWrittenIsNotWritable) {
    // A folder in the probe's place: opening the probe for writing fails.
    makeFolder(in(".is_writable_check"));
    EXPECT_FALSE(fs.is_writable(folder, ec));
    // The runtime answers EACCES when a folder is opened for writing.
    EXPECT_EQ(ec, std::error_code(EACCES, std::generic_category()));
}

TEST_F(WindowsContentsTest, WritabilityOfFiles) {
    writeFile(in("plain"), "x");
    writeFile(in("readonly"), "x");
    // The attribute does not hinder the clean-up, since removeTree resets it before deleting.
    ASSERT_TRUE(
        SetFileAttributesW(in("readonly").native_wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    ec = sentinel;
    EXPECT_TRUE(fs.is_writable(in("plain"), ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs.is_writable(in("readonly"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::permission_denied));
    EXPECT_FALSE(fs.is_writable(in("missing"), ec));
    // A missing path is reported as an input/output error here, not as a missing file.
    EXPECT_EQ(ec, std::make_error_code(std::errc::io_error));
}

// Records the sizes the copy reads and can make a write fail, over the real operations.
class recording_filesystem : public windows_filesystem {
public:
    // The copy in the base class calls read and write virtually, so these overrides see its
    // blocks.
    bool read(const file_handle& file, std::string& buffer, size_t count,
              std::error_code& ec) noexcept override {
        requested.push_back(count);
        const bool ok = windows_filesystem::read(file, buffer, count, ec);
        // Noted whatever the result, so both lists have one entry per read.
        received.push_back(buffer.size());
        return ok;
    }
    bool write(const file_handle& file, const char* data, size_t count,
               std::error_code& ec) noexcept override {
        // Writes count from 1, so the default failingWrite of 0 makes none fail.
        if (++writes == failingWrite) {
            ec = std::error_code(ERROR_DISK_FULL, std::system_category());
            return false;
        }
        return windows_filesystem::write(file, data, count, ec);
    }

    std::vector<size_t> requested;
    std::vector<size_t> received;
    int writes = 0;
    int failingWrite = 0;
};

class CopyFileOnWindowsTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        // The base fixture goes first because in() needs its folder.
        TempFolderTest::SetUp();
        for (size_t i = 0; i < 70000; ++i) {
            // Multiplying by 7 runs through all 256 byte values, line ends and zero among them, so
            // a copy in text mode would change the data.
            data.push_back(static_cast<char>(i * 7 % 256));
        }
        writeFile(in("source.bin"), data);
    }

    recording_filesystem fs;
    std::string data;
    std::error_code ec = sentinel;
};

TEST_F(CopyFileOnWindowsTest, CopiesInThreeChunksAndReplacesTheTarget) {
    writeFile(in("target.bin"), "old");
    EXPECT_TRUE(fs.copy_file(in("source.bin"), in("target.bin"), 0, ec));
    EXPECT_FALSE(ec);
    // Two full blocks and 4464 bytes make 70000. The short block does not end the copy; the empty
    // read after it does.
    EXPECT_THAT(fs.received, ElementsAre(32768, 32768, 4464, 0));
    EXPECT_THAT(fs.requested, ElementsAre(32768, 32768, 32768, 32768));
    EXPECT_EQ(readFile(in("target.bin")), data);
    EXPECT_FALSE(entryExists(in("target.bin.tmp")));
}

TEST_F(CopyFileOnWindowsTest, ASourceThatIsTheTemporaryFileIsRefusedWithNothingTouched) {
    // This is the name under which the copy builds its result. Opening it for writing would empty
    // the source before it was read.
    writeFile(in("target.bin.tmp"), "source contents");
    writeFile(in("target.bin"), "old");
    makeFolder(in("sub"));
    struct Case {
        const char* name;
        path source;
        // Made from the folder "sub" as the current directory.
        bool relative;
    };
    // The sources differ as text but name one file, so comparing the strings alone would miss the
    // last three.
    const Case cases[] = {
        {"the same name", in("target.bin.tmp"), false},
        {"in other letter case", in("TARGET.Bin.TMP"), false},
        {"through a parent step", in("sub/../target.bin.tmp"), false},
        {"relative to the current directory", path::from_windows_string("..\\target.bin.tmp"),
         true},
    };
    // The current directory belongs to the whole process, so it is saved here and put back in each
    // round. Windows also cannot remove a folder that is the current one.
    const path working = fs.current_path(ec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.relative) {
            ASSERT_TRUE(fs.current_path(in("sub"), ec));
        }
        ec = sentinel;
        const bool copied = fs.copy_file(c.source, in("target.bin"), 0, ec);
        // Kept apart because restoring the directory writes to ec as well.
        const std::error_code result = ec;
        ASSERT_TRUE(fs.current_path(working, ec));
        EXPECT_FALSE(copied);
        EXPECT_EQ(result, std::make_error_code(std::errc::invalid_argument));
        // The refusal must come before the first read.
        EXPECT_TRUE(fs.requested.empty());
        EXPECT_EQ(readFile(in("target.bin.tmp")), "source contents");
        EXPECT_EQ(readFile(in("target.bin")), "old");
    }
}

TEST_F(CopyFileOnWindowsTest, FailedCopyLeavesNoPartialTarget) {
    // The third write is the last 4464 bytes, so two full blocks are already in the temporary file
    // when the copy fails.
    fs.failingWrite = 3;
    EXPECT_FALSE(fs.copy_file(in("source.bin"), in("target.bin"), 0, ec));
    // The write's error must outlast the removal of the temporary file.
    EXPECT_EQ(ec, std::error_code(ERROR_DISK_FULL, std::system_category()));
    EXPECT_FALSE(entryExists(in("target.bin")));
    EXPECT_FALSE(entryExists(in("target.bin.tmp")));
}

TEST_F(CopyFileOnWindowsTest, MissingSourceCreatesNothing) {
    EXPECT_FALSE(fs.copy_file(in("missing"), in("target.bin"), 0, ec));
    EXPECT_EQ(ec, std::error_code(ENOENT, std::generic_category()));
    EXPECT_FALSE(entryExists(in("target.bin")));
    // The temporary name is checked too, since a leftover there would not show under the target's
    // name.
    EXPECT_FALSE(entryExists(in("target.bin.tmp")));
}

TEST_F(CopyFileOnWindowsTest, TargetInAMissingFolderFailsAtTheTemporaryFile) {
    EXPECT_FALSE(fs.copy_file(in("source.bin"), in("missing/target.bin"), 0, ec));
    EXPECT_EQ(ec, std::error_code(ENOENT, std::generic_category()));
    // The temporary file is opened before any of the source is read, so a missing folder costs no
    // reads.
    EXPECT_TRUE(fs.requested.empty());
}

} // namespace
} // namespace ostrel::filesystem
