// The two NT prefixes of a reparse point's target, and what each kind of name becomes.
#include "filesystem/nt_path.h"

#include <iostream>

namespace ostrel::filesystem {

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale.
bool isAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// upper must be an ASCII capital: for L'U' the second comparison is with L'u'.
bool equalsIgnoringAsciiCase(wchar_t c, wchar_t upper) {
    return c == upper || c == static_cast<wchar_t>(upper - L'A' + L'a');
}

} // namespace

bool ntPathToWin32(std::wstring& name) {
    // Both prefixes are four characters long, so the name proper starts at index 4 either way.
    const bool prefixed = name.starts_with(L"\\??\\") || name.starts_with(L"\\\\?\\");
    if (!prefixed) {
        if (name.empty() || name[0] != L'\\') {
            return true;
        }
        std::wcerr << L"We do not understand this absolute NT path : " << name << std::endl;
        return false;
    }
    if (name.size() < 6) {
        return false;
    }
    if (name.size() >= 8 && equalsIgnoringAsciiCase(name[4], L'U') &&
        equalsIgnoringAsciiCase(name[5], L'N') && equalsIgnoringAsciiCase(name[6], L'C') &&
        name[7] == L'\\') {
        name = L"\\\\" + name.substr(8);
        return true;
    }
    if (isAsciiLetter(name[4]) && name[5] == L':') {
        name.erase(0, 4);
        return true;
    }
    // Other prefixed names, such as volume names, are refused without a message and left
    // unchanged.
    return false;
}

} // namespace ostrel::filesystem
