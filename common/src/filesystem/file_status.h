// What a status query reports about a path, and what a free-space query reports about a volume.
#pragma once

#include <cstdint>

namespace ostrel::filesystem {

enum class file_type : std::int8_t {
    not_found = -1, // nothing exists at the path; reported without an error
    none = 0,       // the type of an unset status
    regular = 1,    // a file that is not a directory
    directory = 2,
    symlink = 3,     // a symbolic link or a mount point, seen without following it
    unknown = 8,     // another kind of reparse point, seen without following it
    unavailable = 9, // the query failed; reported with an error
};

struct file_status {
    file_type type = file_type::none;
    // The library keeps no permission information: always all bits of the low word.
    std::uint32_t permissions = 0xFFFF;

    bool operator==(const file_status&) const = default;
};

// All zero when the query failed.
struct space_info {
    bool valid = false;
    std::uint64_t capacity = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0; // free bytes the calling user may use
};

} // namespace ostrel::filesystem
