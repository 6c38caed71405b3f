// The file-system library's path value: a list of UTF-8 components and a root, independent of any
// one text form. It parses and prints the Windows form, the POSIX form and the library's generic
// form (a forward-slash text that parses back to exactly the same value).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel::filesystem {

struct path {
    // Never empty and never "."; ".." stays until lexically_normal removes it.
    std::vector<std::string> components;
    // "" relative, "/" POSIX root, a drive letter without its colon, or two backslashes (UNC:
    // the server is then the first component).
    std::string root;

    static path from_windows_string(const std::string& text);
    // Throws utf8::invalid_utf16 for an unpaired surrogate.
    static path from_windows_string(const std::wstring& text);
    static path from_posix_string(const std::string& text);
    static path from_generic_string(const std::string& text);

    std::string generic_string() const;
    std::string windows_string() const;
    std::wstring native_wstring() const;

    path& operator/=(const path& other);
    path operator/(const std::string& text) const;

    path parent_path() const;
    std::string extension() const;
    path lexically_normal() const;

    bool operator==(const path&) const = default;
};

// Splitters shared by the parsers: they append the parts of text from pos on, reading and
// updating the scan position and the start of the current component.
void split_posix_components(size_t& pos, size_t& start, std::vector<std::string>& components,
                            const std::string& text);
void split_windows_components(size_t& pos, size_t& start, std::vector<std::string>& components,
                              const std::string& text);

} // namespace ostrel::filesystem
