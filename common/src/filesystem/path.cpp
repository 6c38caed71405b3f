// Parsing and printing of path values in their three text forms.
#include "filesystem/path.h"

#include "filesystem/utf8_to_wide.h"

#include <utf8.h>

namespace ostrel::filesystem {

namespace {

// Appends the components of text from pos on; start must equal pos on entry. Runs of separators
// count as one and "." is dropped, while ".." is kept for lexically_normal: "a//./../b" gives "a",
// "..", "b".
template <typename IsSeparator>
void splitComponents(size_t& pos, size_t& start, std::vector<std::string>& components,
                     const std::string& text, IsSeparator isSeparator) {
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos])) {
            ++pos;
            start = pos;
        }
        // A trailing separator ends the text here, so it adds no empty component.
        if (pos == text.size()) {
            return;
        }
        while (pos < text.size() && !isSeparator(text[pos])) {
            ++pos;
        }
        std::string part = text.substr(start, pos - start);
        start = pos;
        if (part != ".") {
            components.push_back(std::move(part));
        }
    }
}

// Separators go only between components, so an empty list gives an empty string and the callers
// add whatever follows the root.
std::string joinComponents(const std::vector<std::string>& components, char separator) {
    std::string text;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += components[i];
    }
    return text;
}

} // namespace

void split_posix_components(size_t& pos, size_t& start, std::vector<std::string>& components,
                            const std::string& text) {
    splitComponents(pos, start, components, text, [](char c) { return c == '/'; });
}

void split_windows_components(size_t& pos, size_t& start, std::vector<std::string>& components,
                              const std::string& text) {
    splitComponents(pos, start, components, text, [](char c) { return c == '/' || c == '\\'; });
}

// A drive is stored without its colon and a UNC path with two backslashes as its root: "C:\a\b"
// becomes root "C" with "a" and "b", and "\\server\share" becomes root "\\" with "server" and
// "share". Text with neither start has an empty root.
path path::from_windows_string(const std::string& text) {
    path result;
    size_t pos = 0;
    if (text.size() >= 2 && text[1] == ':') {
        result.root = text.substr(0, 1);
        pos = 2;
    } else if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        result.root = "\\\\";
        pos = 2;
    }
    size_t start = pos;
    split_windows_components(pos, start, result.components, text);
    return result;
}

// Throws a utf8::exception on an unpaired surrogate, which appDataDir catches.
path path::from_windows_string(const std::wstring& text) {
    std::string utf8;
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(utf8));
    return from_windows_string(utf8);
}

path path::from_posix_string(const std::string& text) {
    path result;
    size_t pos = 0;
    if (!text.empty() && text[0] == '/') {
        result.root = "/";
        pos = 1;
    }
    size_t start = pos;
    split_posix_components(pos, start, result.components, text);
    return result;
}

// The first component after a leading slash is the root, so "/C/dir" becomes root "C" with "dir".
// This differs from from_posix_string, where the root is "/" and "C" an ordinary component.
path path::from_generic_string(const std::string& text) {
    path result;
    size_t pos = 0;
    if (!text.empty() && text[0] == '/') {
        result.root = "/";
        pos = 1;
        if (text.size() > 1) {
            size_t next = text.find('/', 1);
            if (next == std::string::npos) {
                next = text.size();
            }
            // For "//a" the next slash is at index 1 and would give an empty root, so the root
            // stays "/" and "a" becomes a component.
            if (next > 1) {
                result.root = text.substr(1, next - 1);
                pos = next;
            }
        }
    }
    size_t start = pos;
    split_posix_components(pos, start, result.components, text);
    return result;
}

// Writes the form from_generic_string reads: root "C" with "x" gives "/C/x". copy_file depends on
// this when it appends ".tmp" to the text and parses it again.
std::string path::generic_string() const {
    std::string text;
    if (!root.empty()) {
        text = "/" + root;
        if (!components.empty()) {
            text += '/';
        }
    }
    return text + joinComponents(components, '/');
}

std::string path::windows_string() const {
    if (root.empty() && components.empty()) {
        return ".";
    }
    std::string text = root;
    // The UNC root already ends in its separators and takes no colon. A drive alone prints as
    // "C:", without a backslash.
    if (!root.empty() && root != "\\\\") {
        text += ':';
        if (!components.empty()) {
            text += '\\';
        }
    }
    return text + joinComponents(components, '\\');
}

// Goes through windows_string, so an empty path comes out as ".".
std::wstring path::native_wstring() const {
    return utf8ToWide(windows_string());
}

// A path with a root replaces this one; otherwise its components are appended as they are, so any
// ".." stays until lexically_normal is called.
path& path::operator/=(const path& other) {
    if (!other.root.empty()) {
        if (&other != this) {
            components = other.components;
            root = other.root;
        }
        return *this;
    }
    // Copied first: other may be this path itself.
    std::vector<std::string> appended = other.components;
    components.insert(components.end(), appended.begin(), appended.end());
    return *this;
}

// The text is read as POSIX: a backslash stays inside its component, and a leading slash replaces
// the whole path.
path path::operator/(const std::string& text) const {
    path result = *this;
    result /= from_posix_string(text);
    return result;
}

// Without components the result is the empty path, even when there was a root.
// create_directories_impl therefore checks for components before it climbs.
path path::parent_path() const {
    if (components.empty()) {
        return path();
    }
    path result = *this;
    result.components.pop_back();
    return result;
}

std::string path::extension() const {
    const std::string& name = components.empty() ? root : components.back();
    size_t dot = name.rfind('.');
    // A dot at the front starts a name, not an extension: ".profile" has none, while "a.tar.gz"
    // gives ".gz".
    if (dot == std::string::npos || dot == 0) {
        return std::string();
    }
    return name.substr(dot);
}

// Works on the text alone and does not look at links on disk. A relative "a/../../b" becomes
// "../b", because a ".." with nothing before it to cancel must stay.
path path::lexically_normal() const {
    path result = *this;
    std::vector<std::string>& parts = result.components;
    std::erase(parts, ".");
    size_t i = 0;
    while (i < parts.size()) {
        if (parts[i] == ".." && i > 0 && parts[i - 1] != "..") {
            // Removes the name and the ".." after it. Stepping back one puts i on the component
            // that followed the pair, so "a/b/../.." cancels fully.
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i - 1),
                        parts.begin() + static_cast<std::ptrdiff_t>(i + 1));
            --i;
        } else {
            ++i;
        }
    }
    // Nothing lies above a root, so leading ".." components are dropped: "C:\..\x" becomes "C:\x".
    if (!result.root.empty()) {
        size_t leading = 0;
        while (leading < parts.size() && parts[leading] == "..") {
            ++leading;
        }
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(leading));
    }
    return result;
}

} // namespace ostrel::filesystem
