#include "utils/text_conversions.h"

#include <utf8.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace util {

namespace {

// wchar_t is 16 bits on Windows but wider (and signed) natively; a unit is taken as its
// unsigned value, so natively a unit above 0xFFFF stands for a code point of its own value.
uint32_t unitValue(wchar_t unit) {
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(unit));
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x200000) {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Beyond what four bytes can carry: only a native wide unit can get here.
        out += "\xEF\xBF\xBD";
    }
}

} // namespace

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = unitValue(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            // Unsigned arithmetic on purpose: a following unit below 0xDC00 wraps round into
            // the range below 0x10000, as the pair formula gives it.
            const uint32_t next = unitValue(text[++i]);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::wstring utf8ToWideUnchecked(const std::string& text) {
    std::wstring out;
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

std::string asciiLowerCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        c = byte >= 0x80 ? '*' : static_cast<char>(std::tolower(byte));
    }
    return out;
}

} // namespace util
