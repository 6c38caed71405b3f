// The file-system library's UTF-8 to UTF-16 conversion. Valid UTF-8 is converted by utfcpp; any
// other text goes through the C runtime's multibyte conversion in the start-up locale.
#pragma once

#include <string>

namespace ostrel::filesystem {

// Throws, for a failed fallback conversion: std::invalid_argument, std::out_of_range,
// std::domain_error or std::runtime_error (see fallbackToWide).
std::wstring utf8ToWide(const std::string& text);

// The runtime's conversion of text that is not UTF-8; one implementation per platform.
std::wstring fallbackToWide(const std::string& text);

} // namespace ostrel::filesystem
