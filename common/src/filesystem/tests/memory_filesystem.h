// A test double of the file-system interface for code that works only through it: folders and
// files held in memory under their generic form, the calls that look or change recorded in order,
// and failures injected per operation and path. Paths with no components (a root alone) are
// always folders. Unsupported operations keep the base class's answers.
#pragma once

#include "filesystem/base_filesystem.h"

#include <map>
#include <string>
#include <vector>

namespace ostrel::filesystem::testing {

class memory_filesystem : public base_filesystem {
public:
    void add_directory(const std::string& generic);
    void add_file(const std::string& generic, std::string contents = {});
    bool has_file(const std::string& generic) const;
    bool has_directory(const std::string& generic) const;
    std::string contents(const std::string& generic) const;
    // Every later call of the operation ("exists", "status", "open", "read", "rename", ...) on the
    // path (for read, write and close: the path the handle was opened with) fails with error. A
    // failing status query reports not_found when the error means a missing path, else
    // unavailable.
    void fail(const std::string& operation, const std::string& generic, std::error_code error);

    // "exists P", "create_directory P", "rename A B", "remove_file P", "open P MODE", "close P",
    // with generic forms.
    std::vector<std::string> calls;
    // The sizes that successive reads handed back.
    std::vector<size_t> read_sizes;
    path working_directory = path::from_generic_string("/D/work");

    bool exists(const path& p, std::error_code& ec) noexcept override;
    file_status status(const path& p, std::error_code& ec) noexcept override;
    file_status symlink_status(const path& p, std::error_code& ec) noexcept override;
    path current_path(std::error_code& ec) noexcept override;
    bool current_path(const path& p, std::error_code& ec) noexcept override;
    bool create_directory(const path& p, std::error_code& ec) noexcept override;
    bool rename(const path& from, const path& to, std::error_code& ec) noexcept override;
    file_handle open(const path& p, const char* mode, std::error_code& ec) noexcept override;
    bool close(file_handle& file, std::error_code& ec) noexcept override;
    bool read(const file_handle& file, std::string& buffer, size_t count,
              std::error_code& ec) noexcept override;
    bool write(const file_handle& file, const char* data, size_t count,
               std::error_code& ec) noexcept override;
    bool remove_file(const path& p, std::error_code& ec) noexcept override;

private:
    struct entry {
        bool directory = false;
        std::string contents;
    };
    struct open_file {
        std::string key;
        size_t position = 0;
    };

    bool failing(const std::string& operation, const std::string& key, std::error_code& ec) const;
    bool parentIsDirectory(const path& p) const;
    file_status statusOf(const path& p, const char* operation, std::error_code& ec) const;
    open_file* find(const file_handle& file);

    std::map<std::string, entry> entries;
    std::map<std::string, std::error_code> failures;
    // Handles carry a number in place of a stream; the runtime never sees them.
    std::map<std::uintptr_t, open_file> files;
    std::uintptr_t nextHandle = 16;
};

} // namespace ostrel::filesystem::testing
