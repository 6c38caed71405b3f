// The Windows runtime's mbstowcs_s, in the locale the program started with: the first call asks
// for the size (terminating null included), the second converts the whole input.
#include "filesystem/fallback_to_wide_error.h"
#include "filesystem/utf8_to_wide.h"

#include <cstdlib>
#include <vector>

namespace ostrel::filesystem {

std::wstring fallbackToWide(const std::string& text) {
    size_t needed = 0;
    if (errno_t error = mbstowcs_s(&needed, nullptr, 0, text.c_str(), 0); error != 0) {
        detail::throwConversionError(error);
    }
    std::vector<wchar_t> buffer(needed);
    size_t converted = 0;
    if (errno_t error =
            mbstowcs_s(&converted, buffer.data(), buffer.size(), text.c_str(), text.size());
        error != 0) {
        detail::throwConversionError(error);
    }
    if (converted != needed) {
        detail::throwConversionSizeMismatch();
    }
    // Both counts include the terminating null, which the result does not keep.
    return std::wstring(buffer.data(), converted == 0 ? 0 : converted - 1);
}

} // namespace ostrel::filesystem
