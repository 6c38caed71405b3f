// A file opened by base_filesystem::open: the runtime library's stream, or null when none is open.
#pragma once

#include <cstdio>

namespace ostrel::filesystem {

// Owns nothing: the stream stays open until base_filesystem::close is called with the handle, and
// a copy of a handle names the same stream.
struct file_handle {
    std::FILE* stream = nullptr;
};

} // namespace ostrel::filesystem
