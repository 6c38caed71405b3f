// File copy for every implementation of the interface, through its virtual operations only. The
// data goes to a ".tmp" file beside the target, which replaces the target only once the copy is
// complete, so an interrupted copy never leaves a partial file under the target's name.
#include "filesystem/base_filesystem.h"
#include "filesystem/catch_into_error_code.h"

namespace ostrel::filesystem {

namespace {

constexpr size_t copyChunk = 32768;

} // namespace

bool base_filesystem::copy_file(const path& from, const path& to, std::uintptr_t,
                                std::error_code& ec) noexcept {
    return detail::catchIntoErrorCode(ec, false, [&] {
        // Named before anything is opened: nothing after the opening can throw, so no stream is
        // left open by an exception.
        const path temporary = path::from_generic_string(to.generic_string() + ".tmp");
        file_handle source = open(from, "rb", ec);
        if (ec) {
            return false;
        }
        // Clean-up calls use codes of their own, so the caller's code keeps the first error.
        std::error_code ignored;
        file_handle target = open(temporary, "wb", ec);
        if (ec) {
            close(source, ignored);
            return false;
        }

        std::string buffer;
        while (read(source, buffer, copyChunk, ec) && !buffer.empty()) {
            if (!write(target, buffer.data(), buffer.size(), ec) || ec) {
                break;
            }
        }
        close(source, ignored);
        close(target, ec ? ignored : ec);
        if (!ec && rename(temporary, to, ec) && !ec) {
            return true;
        }

        std::error_code statusError;
        const file_type left = symlink_status(temporary, statusError).type;
        if (!statusError && left != file_type::none && left != file_type::not_found) {
            remove_file(temporary, ignored);
        }
        return false;
    });
}

} // namespace ostrel::filesystem
