// Validating UTF-8 to UTF-16 conversion with the runtime fallback for other text.
#include "filesystem/utf8_to_wide.h"

#include <utf8.h>

#include <iterator>

namespace ostrel::filesystem {

namespace {

bool isValidUtf8(const std::string& text) {
    std::string::const_iterator it = text.begin();
    while (it != text.end()) {
        if (utf8::internal::validate_next(it, text.end()) != utf8::internal::UTF8_OK) {
            return false;
        }
    }
    return true;
}

} // namespace

std::wstring utf8ToWide(const std::string& text) {
    if (!isValidUtf8(text)) {
        return fallbackToWide(text);
    }
    std::wstring wide;
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
    return wide;
}

} // namespace ostrel::filesystem
