// The interface's own behaviour: the base class's answers, and the members built on the virtual
// operations (create_directories, remove_if_exists, copy_file), through an in-memory double.
#include "filesystem/base_filesystem.h"
#include "filesystem/tests/memory_filesystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace ostrel::filesystem {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::memory_filesystem;
using ::testing::Not;

// Two kinds of test share these codes. One runs a table of calls on a bare base_filesystem and
// expects each to fail with not_supported. The others run create_directories, remove_if_exists and
// copy_file on a memory_filesystem, seed its entries, inject failures by operation and path, and
// then compare the recorded calls and remaining entries. The sentinel is a stale code put into ec
// before a call, so that a success which forgets to clear ec is noticed.
const std::error_code sentinel = std::make_error_code(std::errc::timed_out);
// The double gives the same value and category when remove_file meets a directory, so this
// constant serves both as an injected failure and as the double's own answer.
const std::error_code accessDenied(5, std::system_category());
// Means a missing path in the system category of both Windows and POSIX.
const std::error_code fileNotFound(2, std::system_category());

path generic(const std::string& text) {
    return path::from_generic_string(text);
}

// The operations fail in different shapes (false, an empty path, a null stream, a size, a status),
// so each lambda reduces its own to a bool and one loop can check them all.
TEST(BaseFilesystemTest, EveryOperationOfTheBareBaseIsUnsupported) {
    const path p = generic("/D/x");
    // The largest size_t, which keeps a failed size query distinct from the 0 of an empty file.
    const size_t noSize = static_cast<size_t>(-1);
    // Each returns whether the operation gave the base class's failure value.
    const std::pair<const char*, std::function<bool(base_filesystem&, std::error_code&)>> cases[] =
        {
            {"exists", [&](auto& fs, auto& ec) { return !fs.exists(p, ec); }},
            {"status",
             [&](auto& fs, auto& ec) {
                 // Both fields must match: the right type with another second value fails the
                 // case.
                 return fs.status(p, ec) == file_status{file_type::unavailable, 0xFFFF};
             }},
            {"symlink_status",
             [&](auto& fs, auto& ec) {
                 return fs.symlink_status(p, ec) == file_status{file_type::unavailable, 0xFFFF};
             }},
            {"open_file_size",
             [&](auto& fs, auto& ec) { return fs.open_file_size(file_handle{}, ec) == noSize; }},
            {"file_size", [&](auto& fs, auto& ec) { return fs.file_size(p, ec) == noSize; }},
            {"read_symlink", [&](auto& fs, auto& ec) { return fs.read_symlink(p, ec) == path(); }},
            {"is_writable", [&](auto& fs, auto& ec) { return !fs.is_writable(p, ec); }},
            {"open_directory",
             [&](auto& fs, auto& ec) { return fs.open_directory(p, ec) == nullptr; }},
            {"space",
             [&](auto& fs, auto& ec) {
                 // Compared field by field, so that no figure is left filled in beside a false
                 // valid flag.
                 space_info s = fs.space(p, ec);
                 return !s.valid && s.capacity == 0 && s.free == 0 && s.available == 0;
             }},
            {"create_file_of_size",
             [&](auto& fs, auto& ec) { return !fs.create_file_of_size(p, 10, ec); }},
            {"temp_directory_path",
             [&](auto& fs, auto& ec) { return fs.temp_directory_path(ec) == path(); }},
            {"current_path get", [&](auto& fs, auto& ec) { return fs.current_path(ec) == path(); }},
            {"current_path set", [&](auto& fs, auto& ec) { return !fs.current_path(p, ec); }},
            {"absolute", [&](auto& fs, auto& ec) { return fs.absolute(p, ec) == path(); }},
            {"create_directory", [&](auto& fs, auto& ec) { return !fs.create_directory(p, ec); }},
            {"remove_directory", [&](auto& fs, auto& ec) { return !fs.remove_directory(p, ec); }},
            {"rename", [&](auto& fs, auto& ec) { return !fs.rename(p, p, ec); }},
            {"reserved_op_a", [&](auto& fs, auto& ec) { return !fs.reserved_op_a(1, 2, ec); }},
            {"copy_file", [&](auto& fs, auto& ec) { return !fs.copy_file(p, p, 0, ec); }},
            {"reserved_op_b", [&](auto& fs, auto& ec) { return !fs.reserved_op_b(1, 2, ec); }},
            {"last_write_time",
             [&](auto& fs, auto& ec) {
                 return fs.last_write_time(p, ec).time_since_epoch().count() == 0;
             }},
            {"open", [&](auto& fs, auto& ec) { return fs.open(p, "rb", ec).stream == nullptr; }},
            {"close",
             [&](auto& fs, auto& ec) {
                 // close takes the handle by non-const reference, so a temporary would not compile
                 // here.
                 file_handle file;
                 return !fs.close(file, ec);
             }},
            {"read",
             [&](auto& fs, auto& ec) {
                 std::string buffer;
                 return !fs.read(file_handle{}, buffer, 4, ec);
             }},
            {"write", [&](auto& fs, auto& ec) { return !fs.write(file_handle{}, "abc", 3, ec); }},
            {"seek", [&](auto& fs, auto& ec) { return !fs.seek(file_handle{}, 3, ec); }},
            {"remove_file", [&](auto& fs, auto& ec) { return !fs.remove_file(p, ec); }},
        };
    base_filesystem fs;
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        // A new code for each case, so that not_supported left by the previous operation cannot
        // satisfy the check.
        std::error_code ec;
        EXPECT_TRUE(call(fs, ec));
        EXPECT_EQ(ec, std::make_error_code(std::errc::not_supported));
    }
}

// These two members are built on other operations, so on the bare base the not_supported of an
// inner call has to reach the caller.
TEST(BaseFilesystemTest, BareBaseCannotCreateDirectories) {
    base_filesystem fs;
    std::error_code ec;
    EXPECT_FALSE(fs.create_directories(generic("/D/a"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_supported));
    EXPECT_FALSE(fs.remove_if_exists(generic("/D/a"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_supported));
}

// Starts with one directory, /D/work, which the relative-path test also relies on as the current
// directory. /D itself is a root without components, so the double counts it as existing although
// it is not added.
class CreateDirectoriesTest : public ::testing::Test {
protected:
    // Adding an entry is not recorded in calls, so the lists compared below hold only what
    // create_directories did.
    void SetUp() override { fs.add_directory("/D/work"); }

    memory_filesystem fs;
    std::error_code ec = sentinel;
};

// The "." and the trailing slash must not turn into components. The double refuses a directory
// whose parent is missing, so the order a, a/b, a/b/c is needed for success as well as for the
// comparison.
TEST_F(CreateDirectoriesTest, CreatesEveryMissingAncestorFromTheTop) {
    EXPECT_TRUE(fs.create_directories(generic("/D/a/./b/c/"), ec));
    EXPECT_FALSE(ec);
    // The sentinel is in the generic category, while clear() gives value 0 in the system category.
    // This tells a cleared code from one whose value alone became 0.
    EXPECT_EQ(ec.category(), std::system_category());
    EXPECT_THAT(fs.calls, ElementsAre("create_directory /D/a", "create_directory /D/a/b",
                                      "create_directory /D/a/b/c"));
    EXPECT_TRUE(fs.has_directory("/D/a/b/c"));
}

// The double records exists and create_directory but not status, so an empty list also shows that
// the check for the directory is made through a status call.
TEST_F(CreateDirectoriesTest, ExistingDirectoryCreatesNothing) {
    EXPECT_TRUE(fs.create_directories(generic("/D/work"), ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(fs.calls.empty());
}

// x/.. cancels out before anything is created: /D/work plus x/../y/z becomes /D/work/y/z, and x
// never appears on disk.
TEST_F(CreateDirectoriesTest, RelativePathIsTakenFromTheCurrentDirectoryAndNormalised) {
    EXPECT_TRUE(fs.create_directories(generic("x/../y/z"), ec));
    EXPECT_FALSE(ec);
    EXPECT_THAT(fs.calls,
                ElementsAre("create_directory /D/work/y", "create_directory /D/work/y/z"));
}

// work/.. leads back to the root, b/.. does so again, and the last .. has nothing left to remove
// and is dropped, which leaves /D/c.
TEST_F(CreateDirectoriesTest, RootedPathIsNormalised) {
    EXPECT_TRUE(fs.create_directories(generic("/D/work/../b/../../c"), ec));
    EXPECT_THAT(fs.calls, ElementsAre("create_directory /D/c"));
}

// The climb passes the missing deeper and sub and then meets a regular file. It must stop there
// with an error before the first create_directory.
TEST_F(CreateDirectoriesTest, BelowAFileIsNotADirectory) {
    fs.add_file("/D/work/f");
    EXPECT_FALSE(fs.create_directories(generic("/D/work/f/sub/deeper"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_a_directory));
    EXPECT_TRUE(fs.calls.empty());
}

// Each case breaks one step: finding the start of a relative path, looking at an ancestor, making
// an ancestor, making the last directory. The injected code must come back unchanged.
TEST_F(CreateDirectoriesTest, FailuresEndTheClimbWithTheirCode) {
    // The double never produces this value itself, so seeing it shows that the code came from
    // current_path.
    const std::error_code currentPathError(8, std::system_category());
    struct Case {
        const char* name;
        const char* operation;
        const char* where;
        std::string target;
        std::error_code expected;
    };
    // current_path has no path argument and the double looks its failure up under an empty one,
    // hence the "" in the first case.
    const Case cases[] = {
        {"current directory unknown", "current_path", "", "rel", currentPathError},
        {"status of an ancestor fails", "status", "/D/work/a", "/D/work/a/b", accessDenied},
        {"creating an ancestor fails", "create_directory", "/D/work/a", "/D/work/a/b",
         accessDenied},
        {"creating the last fails", "create_directory", "/D/work/a/b", "/D/work/a/b", accessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A double of its own for each case, since an injected failure stays registered for the
        // life of the object.
        memory_filesystem local;
        local.add_directory("/D/work");
        local.fail(c.operation, c.where, c.expected);
        std::error_code code;
        EXPECT_FALSE(local.create_directories(generic(c.target), code));
        EXPECT_EQ(code, c.expected);
        // Only the deepest directory is checked: in the last case /D/work/a is created before the
        // failure.
        EXPECT_FALSE(local.has_directory("/D/work/a/b"));
    }
}

// Here status returns not_found and sets an error at the same time. create_directories has to go
// by the file type, because treating a non-zero code as failure would make the path impossible to
// create.
TEST_F(CreateDirectoriesTest, MissingPathReportedWithAnErrorIsStillCreated) {
    fs.fail("status", "/D/work/a", fileNotFound);
    EXPECT_TRUE(fs.create_directories(generic("/D/work/a"), ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(fs.has_directory("/D/work/a"));
}

// The double normally reports a root as a directory, so the failure is injected to make /E look
// missing. The climb goes from /E/a/b to /E/a to /E and then has no parent left to try.
TEST_F(CreateDirectoriesTest, NothingThereAndNoComponentsLeftIsNoSuchDirectory) {
    fs.fail("status", "/E", fileNotFound);
    EXPECT_FALSE(fs.create_directories(generic("/E/a/b"), ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(fs.calls.empty());
}

// A missing path is the wanted end state, so the sentinel must be cleared and remove_file must not
// even be attempted.
TEST(RemoveIfExistsTest, MissingPathIsSuccessWithTheCodeCleared) {
    memory_filesystem fs;
    std::error_code ec = sentinel;
    EXPECT_TRUE(fs.remove_if_exists(generic("/D/missing"), ec));
    EXPECT_FALSE(ec);
    EXPECT_THAT(fs.calls, Not(Contains("remove_file /D/missing")));
}

TEST(RemoveIfExistsTest, ExistingFileIsRemoved) {
    memory_filesystem fs;
    fs.add_file("/D/f", "x");
    std::error_code ec = sentinel;
    EXPECT_TRUE(fs.remove_if_exists(generic("/D/f"), ec));
    EXPECT_FALSE(ec);
    EXPECT_FALSE(fs.has_file("/D/f"));
}

// remove_if_exists does not sort out directories itself. The refusal and its code are those of
// remove_file.
TEST(RemoveIfExistsTest, DirectoryIsHandedToRemoveFileAndFailsThere) {
    memory_filesystem fs;
    fs.add_directory("/D/d");
    std::error_code ec;
    EXPECT_FALSE(fs.remove_if_exists(generic("/D/d"), ec));
    EXPECT_EQ(ec, accessDenied);
    EXPECT_TRUE(fs.has_directory("/D/d"));
}

// The failure is registered for symlink_status only, so the test passes only if that is the lookup
// used. With plain status the file would be found and removed.
TEST(RemoveIfExistsTest, StatusErrorRemovesNothing) {
    memory_filesystem fs;
    fs.add_file("/D/f");
    fs.fail("symlink_status", "/D/f", accessDenied);
    std::error_code ec;
    EXPECT_FALSE(fs.remove_if_exists(generic("/D/f"), ec));
    EXPECT_EQ(ec, accessDenied);
    EXPECT_TRUE(fs.has_file("/D/f"));
}

class CopyFileTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }

    // Replacing the whole double also drops injected failures, recorded calls and open handles,
    // which lets a test run several cases in one body. It leaves ec alone.
    void reset() {
        fs = memory_filesystem();
        data.clear();
        fs.add_directory("/D/dir");
        // 70000 bytes need two full chunks of 32768 and a rest of 4464. The pattern repeats every
        // 23 bytes, which does not divide the chunk size, so swapped or repeated chunks would
        // change the contents.
        for (size_t i = 0; i < 70000; ++i) {
            data.push_back(static_cast<char>('a' + i % 23));
        }
        fs.add_file("/D/dir/source", data);
        // The target exists beforehand, so a failed copy can be shown to have left it alone.
        fs.add_file("/D/dir/target", "old contents");
    }

    bool copy() { return fs.copy_file(generic("/D/dir/source"), generic("/D/dir/target"), 0, ec); }

    memory_filesystem fs;
    std::string data;
    std::error_code ec = sentinel;
};

// The last read returns 0 bytes and ends the loop. Both files are closed before the rename, so the
// target is replaced only once the temporary file is complete.
TEST_F(CopyFileTest, CopiesInChunksThroughATemporaryFileThatReplacesTheTarget) {
    EXPECT_TRUE(copy());
    EXPECT_FALSE(ec);
    EXPECT_THAT(fs.read_sizes, ElementsAre(32768, 32768, 4464, 0));
    EXPECT_EQ(fs.contents("/D/dir/target"), data);
    EXPECT_FALSE(fs.has_file("/D/dir/target.tmp"));
    EXPECT_THAT(fs.calls, ElementsAre("open /D/dir/source rb", "open /D/dir/target.tmp wb",
                                      "close /D/dir/source", "close /D/dir/target.tmp",
                                      "rename /D/dir/target.tmp /D/dir/target"));
}

// The first read already returns 0 and nothing is written. The target still becomes empty because
// opening the temporary file created it and the rename is not skipped.
TEST_F(CopyFileTest, EmptySourceGivesAnEmptyTarget) {
    fs.add_file("/D/dir/source", "");
    EXPECT_TRUE(copy());
    EXPECT_TRUE(fs.has_file("/D/dir/target"));
    EXPECT_EQ(fs.contents("/D/dir/target"), "");
}

// The source is opened first, so a missing one is noticed before a temporary file exists.
TEST_F(CopyFileTest, MissingSourceCreatesNothing) {
    EXPECT_FALSE(fs.copy_file(generic("/D/dir/missing"), generic("/D/dir/new"), 0, ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_THAT(fs.calls, ElementsAre("open /D/dir/missing rb"));
    EXPECT_FALSE(fs.has_file("/D/dir/new"));
    EXPECT_FALSE(fs.has_file("/D/dir/new.tmp"));
}

// The temporary name is the target's plus ".tmp", here the source itself. Opening it for writing
// would empty the source before the first read, so the copy is refused before any open.
TEST_F(CopyFileTest, ASourceNamedAsTheTemporaryFileIsRefusedWithNothingTouched) {
    fs.add_file("/D/dir/target.tmp", "source contents");
    EXPECT_FALSE(fs.copy_file(generic("/D/dir/target.tmp"), generic("/D/dir/target"), 0, ec));
    EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));
    EXPECT_THAT(fs.calls, ElementsAre());
    EXPECT_EQ(fs.contents("/D/dir/target.tmp"), "source contents");
    EXPECT_EQ(fs.contents("/D/dir/target"), "old contents");
}

// What matters is a clash of whole names, not the ending. Copying to other goes through other.tmp,
// and copying to target.tmp goes through target.tmp.tmp.
TEST_F(CopyFileTest, ASourceWhoseNameOnlyEndsInTmpIsCopied) {
    fs.add_file("/D/dir/target.tmp", "source contents");
    EXPECT_TRUE(fs.copy_file(generic("/D/dir/target.tmp"), generic("/D/dir/other"), 0, ec));
    EXPECT_EQ(fs.contents("/D/dir/other"), "source contents");
    EXPECT_TRUE(fs.copy_file(generic("/D/dir/target"), generic("/D/dir/target.tmp"), 0, ec));
    EXPECT_EQ(fs.contents("/D/dir/target.tmp"), "old contents");
    EXPECT_FALSE(fs.has_file("/D/dir/target.tmp.tmp"));
}

// Whichever step fails, three things hold: the target keeps its contents, the temporary file is
// gone and the source is closed.
TEST_F(CopyFileTest, FailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const std::error_code injected(1117, std::system_category());
    struct Case {
        const char* operation;
        const char* where;
    };
    // A failure is keyed by the path the operation works on. For rename that is the path moved
    // from, so its case names the temporary file.
    const Case cases[] = {
        {"open", "/D/dir/target.tmp"},   {"read", "/D/dir/source"},
        {"write", "/D/dir/target.tmp"},  {"close", "/D/dir/target.tmp"},
        {"rename", "/D/dir/target.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        reset();
        fs.fail(c.operation, c.where, injected);
        // reset() does not touch ec, which still holds the code of the previous case.
        ec = sentinel;
        EXPECT_FALSE(copy());
        EXPECT_EQ(ec, injected);
        EXPECT_EQ(fs.contents("/D/dir/target"), "old contents");
        EXPECT_FALSE(fs.has_file("/D/dir/target.tmp"));
        EXPECT_THAT(fs.calls, Contains("close /D/dir/source"));
    }
}

// After the failed read the clean-up closes the temporary file, and that fails too. The caller
// must get the cause, 23, and not the later 5.
TEST_F(CopyFileTest, TheFirstErrorStays) {
    const std::error_code readError(23, std::system_category());
    fs.fail("read", "/D/dir/source", readError);
    fs.fail("close", "/D/dir/target.tmp", accessDenied);
    EXPECT_FALSE(copy());
    EXPECT_EQ(ec, readError);
}

// If the temporary file cannot be removed it stays behind, but the target is safe because only the
// rename touches it. The failed removal must not replace the write error.
TEST_F(CopyFileTest, FailedCleanUpLeavesTheTemporaryFileButNeverAPartialTarget) {
    const std::error_code writeError(112, std::system_category());
    fs.fail("write", "/D/dir/target.tmp", writeError);
    fs.fail("remove_file", "/D/dir/target.tmp", accessDenied);
    EXPECT_FALSE(copy());
    EXPECT_EQ(ec, writeError);
    EXPECT_TRUE(fs.has_file("/D/dir/target.tmp"));
    EXPECT_EQ(fs.contents("/D/dir/target"), "old contents");
}

} // namespace
} // namespace ostrel::filesystem
