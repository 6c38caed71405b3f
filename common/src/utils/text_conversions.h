// Unvalidating conversions between the updater's wide (UTF-16) text and the library's UTF-8
// text, and the lower-casing used to compare command-line options. None of them reports errors.
#pragma once

#include <string>

namespace util {

// UTF-16 units to UTF-8, one pass without validation: a lead surrogate combines with whatever
// unit follows it; a lone trail surrogate, and a lead surrogate that ends the text, are written
// as the three-byte form of their own value. Nothing past the end is read.
std::string wideToUtf8(const std::wstring& text);

// Well-formed UTF-8 to UTF-16; the caller guarantees the input is well formed.
std::wstring utf8ToWideUnchecked(const std::string& text);

// A copy with ASCII capitals lowered and every byte of 0x80 or above turned into '*'.
std::string asciiLowerCopy(const std::string& text);

} // namespace util
