// The C library's mbstowcs for the native build, in the same two steps as the Windows runtime's
// mbstowcs_s: ask for the size, then convert; failures report the same exceptions.
#include "filesystem/fallback_to_wide_error.h"
#include "filesystem/utf8_to_wide.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ostrel::filesystem {

std::wstring fallbackToWide(const std::string& text) {
    size_t needed = std::mbstowcs(nullptr, text.c_str(), 0);
    if (needed == static_cast<size_t>(-1)) {
        detail::throwConversionError(EILSEQ);
    }
    std::vector<wchar_t> buffer(needed + 1);
    size_t converted = std::mbstowcs(buffer.data(), text.c_str(), buffer.size());
    if (converted == static_cast<size_t>(-1)) {
        detail::throwConversionError(EILSEQ);
    }
    if (converted != needed) {
        detail::throwConversionSizeMismatch();
    }
    return std::wstring(buffer.data(), converted);
}

} // namespace ostrel::filesystem
