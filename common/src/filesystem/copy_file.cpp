// File copy for every implementation of the interface, through its virtual operations only. The
// data goes to a ".tmp" file beside the target, which replaces the target only once the copy is
// complete, so an interrupted copy never leaves a partial file under the target's name. A source
// that is itself that ".tmp" file is refused before anything is opened.
#include "filesystem/base_filesystem.h"
#include "filesystem/catch_into_error_code.h"

#include <algorithm>
#include <string>

namespace ostrel::filesystem {

namespace {

constexpr size_t copyChunk = 32768;

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether the two paths name one entry as far as their text tells: both made absolute where the
// implementation can, made lexically normal, and compared without regard to the case of ASCII
// letters, as Windows compares names. An implementation that tells such names apart sees a copy
// refused that it could have made; never a source lost.
bool namesSameEntry(base_filesystem& fs, const path& a, const path& b) {
    const auto comparable = [&fs](const path& p) {
        std::error_code ignored;
        const path full = fs.absolute(p, ignored);
        return (ignored ? p : full).lexically_normal();
    };
    const path x = comparable(a);
    const path y = comparable(b);
    return equalIgnoringAsciiCase(x.root, y.root) && x.components.size() == y.components.size() &&
           std::equal(x.components.begin(), x.components.end(), y.components.begin(),
                      equalIgnoringAsciiCase);
}

} // namespace

bool base_filesystem::copy_file(const path& from, const path& to, std::uintptr_t,
                                std::error_code& ec) noexcept {
    return detail::catchIntoErrorCode(ec, false, [&] {
        // Named before anything is opened: nothing after the opening can throw, so no stream is
        // left open by an exception.
        const path temporary = path::from_generic_string(to.generic_string() + ".tmp");
        // Opening the temporary file for writing would cut the source short while it is read, and
        // the empty file would then replace the target.
        if (namesSameEntry(*this, from, temporary)) {
            ec = std::make_error_code(std::errc::invalid_argument);
            return false;
        }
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
