// The base class's answers: every operation is unsupported until an implementation overrides it.
#include "filesystem/base_filesystem.h"

namespace ostrel::filesystem {

namespace {

// The code is overwritten whatever it held before. Each operation below that has a failure value
// shared with a valid result relies on this code to tell the two apart.
void notSupported(std::error_code& ec) {
    ec = std::make_error_code(std::errc::not_supported);
}

// Zero is the size of an empty file, so failure needs a value no real file has: all bits set.
constexpr size_t noSize = static_cast<size_t>(-1);

} // namespace

base_filesystem::~base_filesystem() = default;

// False by itself would read as a missing file; the code marks it as an unanswered question.
bool base_filesystem::exists(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// The type is not not_found, and the code is set, so create_directories_impl ends its climb here
// instead of trying to create the folder.
file_status base_filesystem::status(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {file_type::unavailable};
}

// With the code set, remove_if_exists gives up before it calls remove_file, and copy_file leaves
// its temporary file alone.
file_status base_filesystem::symlink_status(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {file_type::unavailable};
}

size_t base_filesystem::open_file_size(const file_handle&, std::error_code& ec) noexcept {
    notSupported(ec);
    return noSize;
}

size_t base_filesystem::file_size(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return noSize;
}

path base_filesystem::read_symlink(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

bool base_filesystem::is_writable(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// No listing object exists here, so the pointer must be tested before at_end or next is called on
// it.
std::unique_ptr<base_directory> base_filesystem::open_directory(const path&,
                                                                std::error_code& ec) noexcept {
    notSupported(ec);
    return nullptr;
}

space_info base_filesystem::space(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

bool base_filesystem::create_file_of_size(const path&, size_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

path base_filesystem::temp_directory_path(std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

// create_directories needs this for a relative path and fails with this code; a path with a root
// does not ask for it.
path base_filesystem::current_path(std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

bool base_filesystem::current_path(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// This failure does not stop copy_file: its name comparison then uses the path as it was given.
path base_filesystem::absolute(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

bool base_filesystem::create_directory(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::remove_directory(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::rename(const path&, const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// The body keeps the slot's place among the virtual operations; removing it would shift the ones
// declared after it.
bool base_filesystem::reserved_op_a(std::uintptr_t, std::uintptr_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::reserved_op_b(std::uintptr_t, std::uintptr_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// The epoch is also a possible file time, so only the code shows the failure.
std::chrono::system_clock::time_point
base_filesystem::last_write_time(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

// A null stream. copy_file returns at its first open with this code, so without overrides a copy
// is reported as unsupported too.
file_handle base_filesystem::open(const path&, const char*, std::error_code& ec) noexcept {
    notSupported(ec);
    return {};
}

bool base_filesystem::close(file_handle&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

// The buffer is left untouched and may hold older data, so the result has to be tested first, as
// copy_file's loop does.
bool base_filesystem::read(const file_handle&, std::string&, size_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::write(const file_handle&, const char*, size_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::seek(const file_handle&, size_t, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

bool base_filesystem::remove_file(const path&, std::error_code& ec) noexcept {
    notSupported(ec);
    return false;
}

} // namespace ostrel::filesystem
