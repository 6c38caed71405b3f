// A directory listing handed out by base_filesystem::open_directory: the names of the entries,
// one at a time, without "." and "..".
#pragma once

#include <string>
#include <system_error>

namespace ostrel::filesystem {

class base_directory {
public:
    virtual ~base_directory() = default;
    // True with the next entry's name (UTF-8); false at the end or on an error, with name emptied.
    // Running out of entries is no error: the code is then cleared.
    virtual bool next(std::error_code& ec, std::string& name) = 0;
    // True once the listing failed to open or next has found no further entry.
    virtual bool at_end() const = 0;
};

} // namespace ostrel::filesystem
