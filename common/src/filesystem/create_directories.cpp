// The two compound members of the interface that every implementation shares: creating a folder
// chain and removing a file that may be missing. Both work only through the virtual operations.
#include "filesystem/base_filesystem.h"
#include "filesystem/catch_into_error_code.h"

namespace ostrel::filesystem {

namespace {

bool isNothing(file_type type) {
    return type == file_type::none || type == file_type::not_found;
}

} // namespace

bool create_directories_impl(base_filesystem& fs, const path& p, std::error_code& ec) {
    file_status status = fs.status(p, ec);
    // Nothing being there is what this step expects; any other failure ends the climb.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return false;
    }
    if (status.type == file_type::directory) {
        ec.clear();
        return true;
    }
    if (!isNothing(status.type)) {
        ec = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    if (p.components.empty()) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    if (!create_directories_impl(fs, p.parent_path(), ec)) {
        return false;
    }
    return fs.create_directory(p, ec);
}

bool base_filesystem::create_directories(const path& p, std::error_code& ec) noexcept {
    return detail::catchIntoErrorCode(ec, false, [&] {
        path target;
        if (!p.root.empty()) {
            target = p.lexically_normal();
        } else {
            path joined = current_path(ec);
            if (ec) {
                return false;
            }
            joined /= p;
            target = joined.lexically_normal();
        }
        return create_directories_impl(*this, target, ec);
    });
}

bool base_filesystem::remove_if_exists(const path& p, std::error_code& ec) noexcept {
    file_status status = symlink_status(p, ec);
    if (ec) {
        return false;
    }
    if (!isNothing(status.type)) {
        // A directory is handed on too, and fails there.
        return remove_file(p, ec);
    }
    ec.clear();
    return true;
}

} // namespace ostrel::filesystem
