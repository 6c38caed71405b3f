// Reading link targets out of crafted REPARSE_DATA_BUFFERs, and turning NT names into Win32
// paths. Windows is not needed: the bytes are made here as Windows lays them out.
#include "filesystem/nt_path.h"
#include "filesystem/reparse_data.h"
#include "filesystem/tests/wide_error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ostrel::filesystem {
namespace {

using Bytes = std::vector<unsigned char>;

// Reparse buffers are put together byte by byte and handed to the readers, so exact offsets and
// lengths are under the tests' control. The tests go from the tag to the substitute name, and then
// to the path and the message that symlinkTarget makes of it. The last test gives names straight
// to ntPathToWin32, without a buffer. Where a message on std::wcerr matters, a WideErrorCapture
// lives around the call.
void putU16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void putU32(Bytes& bytes, std::uint32_t value) {
    // The low half goes first, so 0xA000000C is stored as 0C 00 00 A0.
    putU16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// A buffer as FSCTL_GET_REPARSE_POINT returns it, with the print name stored before the
// substitute name so that the substitute's offset is not zero. A symbolic link carries a flags
// field before its names; a mount point does not.
Bytes reparseBuffer(std::uint32_t tag, const std::u16string& substitute,
                    const std::u16string& print = u"shown name") {
    // Any other tag, unknown ones included, gets the mount point layout.
    const bool symlink = tag == io_reparse_tag_symlink;
    Bytes names;
    for (char16_t c : print) {
        putU16(names, c);
    }
    for (char16_t c : substitute) {
        putU16(names, c);
    }
    Bytes bytes;
    putU32(bytes, tag);
    // The length counts what follows the first eight bytes: four two-byte name fields make 8, and
    // the four-byte flags of a symbolic link make 12, plus the names.
    putU16(bytes, static_cast<std::uint16_t>(names.size() + (symlink ? 12 : 8)));
    putU16(bytes, 0);
    // Offsets and lengths are in bytes and count from the start of the names. The ten characters
    // of "shown name" put the substitute name at offset 20.
    putU16(bytes, static_cast<std::uint16_t>(print.size() * 2)); // substitute name offset
    putU16(bytes, static_cast<std::uint16_t>(substitute.size() * 2));
    putU16(bytes, 0); // print name offset
    putU16(bytes, static_cast<std::uint16_t>(print.size() * 2));
    if (symlink) {
        putU32(bytes, 1); // flags: a relative link
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    return bytes;
}

// Units are copied one to one, so a surrogate pair stays two elements even where wchar_t is 32
// bits wide.
std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(ReparseDataTest, TagIsTheFirstLittleEndianWord) {
    EXPECT_EQ(reparseTag(reparseBuffer(io_reparse_tag_symlink, u"x")), 0xA000000Cu);
    EXPECT_EQ(reparseTag(reparseBuffer(io_reparse_tag_mount_point, u"x")), 0xA0000003u);
    // Three bytes cannot hold the four-byte tag. The answer is then 0, which the check below
    // counts as neither kind of link.
    const Bytes shortData = {0x0C, 0x00, 0x00};
    EXPECT_EQ(reparseTag(shortData), 0u);
    EXPECT_TRUE(isSymlinkOrMountPointTag(0xA000000C));
    EXPECT_TRUE(isSymlinkOrMountPointTag(0xA0000003));
    EXPECT_FALSE(isSymlinkOrMountPointTag(0x80000013));
    EXPECT_FALSE(isSymlinkOrMountPointTag(0));
}

TEST(ReparseDataTest, SubstituteNameComesFromEachLayout) {
    const std::u16string target = u"\\??\\C:\\Program Files\\caf\u00e9\U0001F600";
    // The names start at byte 20 in a symbolic link and at byte 16 in a mount point. Using one
    // start for both would shift the name by two characters.
    for (std::uint32_t tag : {io_reparse_tag_symlink, io_reparse_tag_mount_point}) {
        SCOPED_TRACE(tag);
        std::wstring name;
        ASSERT_TRUE(readSubstituteName(reparseBuffer(tag, target), name));
        EXPECT_EQ(name, wide(target));
    }
}

TEST(ReparseDataTest, OtherTagsAndNamesOutsideTheDataGiveNoName) {
    std::wstring name = L"untouched";
    EXPECT_FALSE(readSubstituteName(reparseBuffer(0x80000013, u"\\??\\C:\\x"), name));
    Bytes cut = reparseBuffer(io_reparse_tag_mount_point, u"\\??\\C:\\x");
    // The header still states the full length, and the substitute name is stored last, so its
    // final character now ends one byte outside the data.
    cut.pop_back();
    EXPECT_FALSE(readSubstituteName(cut, name));
    const Bytes header(12, 0);
    EXPECT_FALSE(readSubstituteName(header, name));
    // A refused buffer must leave the caller's string as it was.
    EXPECT_EQ(name, L"untouched");
}

TEST(ReparseDataTest, SymlinkTargetNamesTheLinkAndConvertsItsName) {
    struct Case {
        std::uint32_t tag;
        std::u16string substitute;
        std::string windows; // the result's Windows form; empty for a rejected name
        std::wstring diagnostic;
    };
    // The message shows the name as stored, even when it is then rejected. The trailing backslash
    // of the mounted folder is missing from the result because a path keeps components, not
    // separators. The volume name is rejected for having no drive letter after its prefix.
    const Case cases[] = {
        {io_reparse_tag_symlink, u"\\??\\C:\\target\\dir", "C:\\target\\dir",
         L"Symlink?: \\??\\C:\\target\\dir\n"},
        {io_reparse_tag_symlink, u"..\\sibling", "..\\sibling", L"Symlink?: ..\\sibling\n"},
        {io_reparse_tag_mount_point, u"\\??\\D:\\mounted\\", "D:\\mounted",
         L"Mount point?: \\??\\D:\\mounted\\\n"},
        {io_reparse_tag_mount_point, u"\\??\\Volume{0b1d}\\", "",
         L"Mount point?: \\??\\Volume{0b1d}\\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        testing::WideErrorCapture errors;
        // Starting from an unrelated error shows whether success really replaces the code.
        std::error_code ec = std::make_error_code(std::errc::timed_out);
        const path target = symlinkTarget(reparseBuffer(c.tag, c.substitute), ec);
        EXPECT_EQ(errors.text(), c.diagnostic);
        if (c.windows.empty()) {
            EXPECT_EQ(ec, std::make_error_code(std::errc::not_supported));
            EXPECT_EQ(target, path());
        } else {
            EXPECT_FALSE(ec);
            // A zero code means no error in any category, so the category is checked separately:
            // the preset error had the generic one.
            EXPECT_EQ(ec.category(), std::system_category());
            EXPECT_EQ(target.windows_string(), c.windows);
        }
    }
}

TEST(ReparseDataTest, SymlinkTargetOfAnotherKindSaysNothing) {
    testing::WideErrorCapture errors;
    std::error_code ec;
    EXPECT_EQ(symlinkTarget(reparseBuffer(0x80000013, u"\\??\\C:\\x"), ec), path());
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_supported));
    EXPECT_EQ(errors.text(), L"");
}

TEST(NtPathTest, NamesAreConvertedOrRejected) {
    struct Case {
        std::wstring name;
        bool accepted;
        std::wstring result;
        std::wstring diagnostic;
    };
    const Case cases[] = {
        {L"\\??\\C:\\a\\b", true, L"C:\\a\\b", L""},
        {L"\\\\?\\d:\\b", true, L"d:\\b", L""},
        {L"\\??\\C:", true, L"C:", L""},
        {L"\\??\\UNC\\server\\share\\f", true, L"\\\\server\\share\\f", L""},
        {L"\\\\?\\uNc\\server\\share", true, L"\\\\server\\share", L""},
        {L"relative\\target", true, L"relative\\target", L""},
        {L"", true, L"", L""},
        {L"\\??\\C", false, L"\\??\\C", L""},
        {L"\\??\\1:\\x", false, L"\\??\\1:\\x", L""},
        {L"\\??\\UNCx", false, L"\\??\\UNCx", L""},
        {L"\\??\\Volume{0b1d}\\", false, L"\\??\\Volume{0b1d}\\", L""},
        {L"\\Device\\HarddiskVolume2\\x", false, L"\\Device\\HarddiskVolume2\\x",
         L"We do not understand this absolute NT path : \\Device\\HarddiskVolume2\\x\n"},
        {L"\\\\server\\share", false, L"\\\\server\\share",
         L"We do not understand this absolute NT path : \\\\server\\share\n"},
    };
    for (const Case& c : cases) {
        // Narrowing character by character loses nothing here, as the names in the table are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        testing::WideErrorCapture errors;
        // The conversion works in place, so it gets a copy. On rejection the copy must still equal
        // the original.
        std::wstring name = c.name;
        EXPECT_EQ(ntPathToWin32(name), c.accepted);
        EXPECT_EQ(name, c.result);
        EXPECT_EQ(errors.text(), c.diagnostic);
    }
}

} // namespace
} // namespace ostrel::filesystem
