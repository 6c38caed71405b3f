// Little-endian reading of the REPARSE_DATA_BUFFER fields, with every name checked against the
// bytes that were returned.
#include "filesystem/reparse_data.h"

#include "filesystem/nt_path.h"

#include <iostream>

namespace ostrel::filesystem {

namespace {

// The fixed part of the buffer: tag (4 bytes), data length and reserved (2 each), then the offsets
// and lengths of the substitute and print names (2 bytes each). A symbolic link has a 32-bit
// flags field before its path buffer; a mount point's path buffer follows the names directly.
constexpr size_t nameFieldsAt = 8;
constexpr size_t mountPointPathsAt = 16;
constexpr size_t symlinkPathsAt = 20;

std::uint16_t readU16(std::span<const unsigned char> data, size_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

} // namespace

std::uint32_t reparseTag(std::span<const unsigned char> data) {
    if (data.size() < 4) {
        return 0;
    }
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) |
           (static_cast<std::uint32_t>(data[3]) << 24);
}

bool isSymlinkOrMountPointTag(std::uint32_t tag) {
    return tag == io_reparse_tag_symlink || tag == io_reparse_tag_mount_point;
}

bool readSubstituteName(std::span<const unsigned char> data, std::wstring& name) {
    const std::uint32_t tag = reparseTag(data);
    if (!isSymlinkOrMountPointTag(tag)) {
        return false;
    }
    const size_t pathsAt = tag == io_reparse_tag_symlink ? symlinkPathsAt : mountPointPathsAt;
    if (data.size() < pathsAt) {
        return false;
    }
    const size_t offset = readU16(data, nameFieldsAt);
    const size_t length = readU16(data, nameFieldsAt + 2);
    const size_t start = pathsAt + offset;
    if (start + length > data.size()) {
        return false;
    }
    name.clear();
    // The lengths are byte counts: two per UTF-16 unit.
    for (size_t unit = 0; unit < length / 2; ++unit) {
        name.push_back(static_cast<wchar_t>(readU16(data, start + 2 * unit)));
    }
    return true;
}

path symlinkTarget(std::span<const unsigned char> data, std::error_code& ec) {
    std::wstring name;
    if (!readSubstituteName(data, name)) {
        ec = std::make_error_code(std::errc::not_supported);
        return {};
    }
    const bool symlink = reparseTag(data) == io_reparse_tag_symlink;
    std::wcerr << (symlink ? L"Symlink?: " : L"Mount point?: ") << name << std::endl;
    if (!ntPathToWin32(name)) {
        ec = std::make_error_code(std::errc::not_supported);
        return {};
    }
    ec.clear();
    return path::from_windows_string(name);
}

} // namespace ostrel::filesystem
