// Reading the REPARSE_DATA_BUFFER that FSCTL_GET_REPARSE_POINT returns: its tag and the substitute
// name of a symbolic link or a mount point. Kept apart from the Windows calls so that it works on
// any bytes, also where no link can be made.
#pragma once

#include "filesystem/path.h"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace ostrel::filesystem {

inline constexpr std::uint32_t io_reparse_tag_mount_point = 0xA0000003;
inline constexpr std::uint32_t io_reparse_tag_symlink = 0xA000000C;

// The first 32-bit field (little-endian); 0 when the data is too short to hold one.
std::uint32_t reparseTag(std::span<const unsigned char> data);

bool isSymlinkOrMountPointTag(std::uint32_t tag);

// The substitute name of a symbolic link or a mount point, still in its NT form, as UTF-16 units.
// False for any other tag, and for a name that does not lie inside the data.
bool readSubstituteName(std::span<const unsigned char> data, std::wstring& name);

// The target of a symbolic link or a mount point as read_symlink reports it: names the kind of
// link and the NT name on the wide error stream, then converts the name to a Win32 path (code
// cleared). A buffer of another kind or a name that cannot be converted gives the empty path with
// std::errc::not_supported. Throws utf8::invalid_utf16 for a name with an unpaired surrogate.
path symlinkTarget(std::span<const unsigned char> data, std::error_code& ec);

} // namespace ostrel::filesystem
