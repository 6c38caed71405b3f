// Text as the JSON writer hands it on: well-formed UTF-8. JsonCpp's writer reads a stray byte as
// the start of a longer sequence and swallows the bytes after it, so text that is not UTF-8 (a
// Latin-1 byte from a narrow Windows API, the three-byte form of an unpaired surrogate) is
// repaired before it reaches JsonCpp.
#pragma once

#include <string>

namespace reflection {

// The text with each maximal ill-formed subpart replaced by U+FFFD, in the manner the Unicode
// Standard recommends: a sequence that goes wrong after a valid start loses only the bytes read so
// far, and the byte that broke it starts afresh. Well-formed text comes back byte for byte.
std::string toWellFormedUtf8(const std::string& text);

} // namespace reflection
