// Text as the JSON writer hands it on: well-formed UTF-8. JsonCpp's writer reads a stray byte as
// the start of a longer sequence and swallows the bytes after it, so text that is not UTF-8 (a
// Latin-1 byte from a narrow Windows API, the three-byte form of an unpaired surrogate) is
// repaired before it reaches JsonCpp.
#pragma once

#include <string>
#include <string_view>

namespace reflection {

// Whether the text is well-formed UTF-8 already, as nearly every text is: one pass over its bytes
// that copies nothing, so that only ill-formed text pays for a repaired copy.
bool isWellFormedUtf8(std::string_view text);

// The text with each maximal ill-formed subpart replaced by U+FFFD, in the manner the Unicode
// Standard recommends: a sequence that goes wrong after a valid start loses only the bytes read so
// far, and the byte that broke it starts afresh. Well-formed text comes back byte for byte.
std::string toWellFormedUtf8(const std::string& text);

} // namespace reflection
