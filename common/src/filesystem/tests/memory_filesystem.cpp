// The in-memory double: entries by generic form, handles by number, injected failures by
// operation and path.
#include "filesystem/tests/memory_filesystem.h"

namespace ostrel::filesystem::testing {

namespace {

// Operations look up and change one map of entries keyed by generic form, and open files are kept
// in a second map from handle number to key and read position. An operation that supports
// injection first looks for a registered failure under its name and path, and returns that before
// it changes any entry. Many operations also append a line to calls, and they do so before the
// failure check, so a test sees failed attempts too. Reads are logged by size in read_sizes
// instead.
std::error_code windowsError(int value) {
    return {value, std::system_category()};
}

// The values Windows uses for these errors. The tests compare against 5 in the same category.
constexpr int fileNotFound = 2;
constexpr int pathNotFound = 3;
constexpr int accessDenied = 5;

} // namespace

// Seeds the double directly: the parent is not checked, no failure applies, nothing is recorded,
// and an entry already under that key is replaced.
void memory_filesystem::add_directory(const std::string& generic) {
    entries[generic] = entry{true, {}};
}

void memory_filesystem::add_file(const std::string& generic, std::string contents) {
    entries[generic] = entry{false, std::move(contents)};
}

bool memory_filesystem::has_file(const std::string& generic) const {
    auto it = entries.find(generic);
    return it != entries.end() && !it->second.directory;
}

bool memory_filesystem::has_directory(const std::string& generic) const {
    auto it = entries.find(generic);
    return it != entries.end() && it->second.directory;
}

// A missing entry gives the same "" as an empty file, so a test that expects emptiness has to ask
// has_file as well.
std::string memory_filesystem::contents(const std::string& generic) const {
    auto it = entries.find(generic);
    return it == entries.end() ? std::string() : it->second.contents;
}

void memory_filesystem::fail(const std::string& operation, const std::string& generic,
                             std::error_code error) {
    // For example "rename /D/dir/target.tmp". The failure is not used up by the first call that
    // meets it, and registering the same key again replaces the code.
    failures[operation + " " + generic] = error;
}

// ec is written only when a failure is registered. On false the caller still has to set or clear
// it.
bool memory_filesystem::failing(const std::string& operation, const std::string& key,
                                std::error_code& ec) const {
    auto it = failures.find(operation + " " + key);
    if (it == failures.end()) {
        return false;
    }
    ec = it->second;
    return true;
}

// A path directly below a root has a parent without components, which counts as existing although
// no entry is stored for it.
bool memory_filesystem::parentIsDirectory(const path& p) const {
    const path parent = p.parent_path();
    return parent.components.empty() || has_directory(parent.generic_string());
}

// Entries cannot be links, so status and symlink_status give the same answer and differ only in
// the name under which a failure is injected.
file_status memory_filesystem::statusOf(const path& p, const char* operation,
                                        std::error_code& ec) const {
    const std::string key = p.generic_string();
    if (failing(operation, key, ec)) {
        // Some implementations report a missing path with an error of that meaning.
        return {ec == std::errc::no_such_file_or_directory ? file_type::not_found
                                                           : file_type::unavailable};
    }
    // Cleared before the lookup, because a missing path is an ordinary answer here: not_found with
    // no error.
    ec.clear();
    if (p.components.empty()) {
        return {file_type::directory};
    }
    auto it = entries.find(key);
    if (it == entries.end()) {
        return {file_type::not_found};
    }
    return {it->second.directory ? file_type::directory : file_type::regular};
}

// Recorded in calls, unlike the two status operations.
bool memory_filesystem::exists(const path& p, std::error_code& ec) noexcept {
    const std::string key = p.generic_string();
    calls.push_back("exists " + key);
    if (failing("exists", key, ec)) {
        return false;
    }
    if (p.components.empty() || entries.count(key) != 0) {
        ec.clear();
        return true;
    }
    return false;
}

file_status memory_filesystem::status(const path& p, std::error_code& ec) noexcept {
    return statusOf(p, "status", ec);
}

file_status memory_filesystem::symlink_status(const path& p, std::error_code& ec) noexcept {
    return statusOf(p, "symlink_status", ec);
}

path memory_filesystem::current_path(std::error_code& ec) noexcept {
    if (failing("current_path", "", ec)) {
        return {};
    }
    ec.clear();
    return working_directory;
}

bool memory_filesystem::current_path(const path& p, std::error_code& ec) noexcept {
    working_directory = p;
    ec.clear();
    return true;
}

bool memory_filesystem::create_directory(const path& p, std::error_code& ec) noexcept {
    const std::string key = p.generic_string();
    calls.push_back("create_directory " + key);
    if (failing("create_directory", key, ec)) {
        return false;
    }
    // Makes one level only, so a caller that wants a whole chain has to start from the top.
    if (!parentIsDirectory(p)) {
        ec = windowsError(pathNotFound);
        return false;
    }
    // Like Windows, an entry of any kind already there counts as success.
    entries.try_emplace(key, entry{true, {}});
    ec.clear();
    return true;
}

bool memory_filesystem::rename(const path& from, const path& to, std::error_code& ec) noexcept {
    const std::string source = from.generic_string();
    const std::string target = to.generic_string();
    calls.push_back("rename " + source + " " + target);
    if (failing("rename", source, ec)) {
        return false;
    }
    auto it = entries.find(source);
    if (it == entries.end()) {
        ec = windowsError(fileNotFound);
        return false;
    }
    // An existing file at the target is replaced, but a directory is not.
    if (!parentIsDirectory(to) || has_directory(target)) {
        ec = windowsError(accessDenied);
        return false;
    }
    // The entry is copied out because erase destroys it. Erasing before storing also keeps the
    // entry when source and target are the same path.
    entry moved = it->second;
    entries.erase(it);
    entries[target] = std::move(moved);
    ec.clear();
    return true;
}

bool memory_filesystem::remove_file(const path& p, std::error_code& ec) noexcept {
    const std::string key = p.generic_string();
    calls.push_back("remove_file " + key);
    if (failing("remove_file", key, ec)) {
        return false;
    }
    auto it = entries.find(key);
    if (it == entries.end()) {
        ec = windowsError(fileNotFound);
        return false;
    }
    if (it->second.directory) {
        ec = windowsError(accessDenied);
        return false;
    }
    entries.erase(it);
    ec.clear();
    return true;
}

file_handle memory_filesystem::open(const path& p, const char* mode, std::error_code& ec) noexcept {
    const std::string key = p.generic_string();
    const std::string how = mode;
    calls.push_back("open " + key + " " + how);
    if (failing("open", key, ec)) {
        return {};
    }
    // A mode starting with "r" needs an existing file. Any other mode creates the file, or empties
    // one that is there, and needs only the parent directory.
    if (how.starts_with("r")) {
        if (!has_file(key)) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
            return {};
        }
    } else {
        if (!parentIsDirectory(p) || has_directory(key)) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
            return {};
        }
        entries[key] = entry{false, {}};
    }
    // The number only serves as a key and the pointer made from it is never dereferenced. Each
    // open gets a new number, so two handles on one file keep separate positions.
    const std::uintptr_t handle = nextHandle;
    nextHandle += 16;
    files[handle] = open_file{key, 0};
    ec.clear();
    return {reinterpret_cast<std::FILE*>(handle)};
}

// The pointer leads into the files map and ends with the handle, so it must not be used after
// close has erased the entry.
memory_filesystem::open_file* memory_filesystem::find(const file_handle& file) {
    auto it = files.find(reinterpret_cast<std::uintptr_t>(file.stream));
    return it == files.end() ? nullptr : &it->second;
}

bool memory_filesystem::close(file_handle& file, std::error_code& ec) noexcept {
    if (file.stream == nullptr) {
        return true;
    }
    open_file* open = find(file);
    // Copied now, since the erase below destroys the record that open points to.
    const std::string key = open ? open->key : std::string();
    calls.push_back("close " + key);
    files.erase(reinterpret_cast<std::uintptr_t>(file.stream));
    // The handle is given up before the failure check, so a failed close also ends it and a second
    // close does nothing.
    file.stream = nullptr;
    if (failing("close", key, ec)) {
        return false;
    }
    ec.clear();
    return true;
}

bool memory_filesystem::read(const file_handle& file, std::string& buffer, size_t count,
                             std::error_code& ec) noexcept {
    buffer.resize(count);
    open_file* open = find(file);
    if (open == nullptr) {
        ec = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    if (failing("read", open->key, ec)) {
        return false;
    }
    const std::string& data = entries[open->key].contents;
    // substr throws when its start lies beyond the end, which in a noexcept function would end the
    // program. The position can be too large if the file was emptied by another open. At the end
    // of the data the result is "", which tells the reader to stop.
    buffer = data.substr(std::min(open->position, data.size()), count);
    open->position += buffer.size();
    read_sizes.push_back(buffer.size());
    return true;
}

bool memory_filesystem::write(const file_handle& file, const char* data, size_t count,
                              std::error_code& ec) noexcept {
    // Writing nothing succeeds before the handle is looked at, and an injected write failure does
    // not apply.
    if (count == 0) {
        return true;
    }
    open_file* open = find(file);
    if (open == nullptr) {
        ec = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    if (failing("write", open->key, ec)) {
        return false;
    }
    // Data always goes to the end of the file; the handle's position is used only by read.
    entries[open->key].contents.append(data, count);
    return true;
}

} // namespace ostrel::filesystem::testing
