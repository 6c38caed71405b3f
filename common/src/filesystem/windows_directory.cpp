// Directory listing on Windows with FindFirstFileW and FindNextFileW. The listing class is private
// to this file; callers see it as a base_directory from windows_filesystem::open_directory.
#include "filesystem/windows_filesystem.h"

#include "filesystem/catch_into_error_code.h"
#include "filesystem/utf8_to_wide.h"

#include <windows.h>

#include <utf8.h>

#include <iterator>
#include <string_view>

namespace ostrel::filesystem {

namespace {

// Lists a folder one UTF-8 name at a time. FindFirstFileW opens the search and reads an entry in
// one step, so the constructor stores that name and the first call of next hands it out before
// FindNextFileW is used. The handle decides whether next can work at all, and the ended flag is
// what at_end reports. A name that cannot be converted stops the opening if it comes first, but is
// thrown out of next if it comes later.
std::string nameOf(const WIN32_FIND_DATAW& entry) {
    const std::wstring_view name(entry.cFileName);
    std::string utf8;
    utf8::utf16to8(name.begin(), name.end(), std::back_inserter(utf8));
    return utf8;
}

class windows_directory final : public base_directory {
public:
    windows_directory(const path& directory, std::error_code& ec) {
        // The wildcard asks for the entries inside: "C:\data" becomes "C:\data\*", while the bare
        // path would find only the folder itself.
        const std::wstring pattern = utf8ToWide(directory.windows_string()) + L"\\*";
        WIN32_FIND_DATAW entry;
        handle = FindFirstFileW(pattern.c_str(), &entry);
        if (handle == INVALID_HANDLE_VALUE) {
            ec.assign(static_cast<int>(GetLastError()), std::system_category());
            ended = true;
            return;
        }
        // Caught here because a constructor that throws never gets its destructor run, and the
        // open search handle would leak.
        try {
            pending_name = nameOf(entry);
        } catch (const utf8::exception&) {
            // A first name that cannot be converted: the listing does not open.
            FindClose(handle);
            // Keeps the destructor from closing the handle twice and makes next answer
            // invalid_argument.
            handle = INVALID_HANDLE_VALUE;
            ended = true;
            ec = std::make_error_code(std::errc::invalid_argument);
            return;
        }
        has_pending = true;
        ec.clear();
    }

    windows_directory(const windows_directory&) = delete;
    windows_directory& operator=(const windows_directory&) = delete;

    ~windows_directory() override {
        if (handle != INVALID_HANDLE_VALUE) {
            FindClose(handle);
        }
    }

    // Throws utf8::invalid_utf16 for an entry whose name has an unpaired surrogate.
    bool next(std::error_code& ec, std::string& name) override {
        if (handle == INVALID_HANDLE_VALUE) {
            ec = std::make_error_code(std::errc::invalid_argument);
            name.clear();
            return false;
        }
        std::string candidate;
        if (has_pending) {
            has_pending = false;
            candidate = pending_name;
        } else {
            WIN32_FIND_DATAW entry;
            if (!FindNextFileW(handle, &entry)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES) {
                    ec.clear();
                } else {
                    ec.assign(static_cast<int>(error), std::system_category());
                }
                name.clear();
                // Set after an error as well as at the real end, so a loop over at_end always
                // stops.
                ended = true;
                return false;
            }
            // If this throws, name, ec and the ended flag are unchanged and the search has moved
            // on, so a further call continues with the following entry.
            candidate = nameOf(entry);
            ec.clear();
        }
        // Recursion stays shallow, since a folder has at most one of each dot entry.
        if (candidate == "." || candidate == "..") {
            return next(ec, name);
        }
        name = std::move(candidate);
        ec.clear();
        return true;
    }

    bool at_end() const override { return ended; }

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool ended = false;
    bool has_pending = false;
    std::string pending_name;
};

} // namespace

std::unique_ptr<base_directory> windows_filesystem::open_directory(const path& p,
                                                                   std::error_code& ec) noexcept {
    return detail::catchIntoErrorCode(ec, std::unique_ptr<base_directory>(), [&] {
        // A folder that cannot be opened still gives a listing object, already at its end, with
        // the reason in ec.
        return std::unique_ptr<base_directory>(std::make_unique<windows_directory>(p, ec));
    });
}

} // namespace ostrel::filesystem
