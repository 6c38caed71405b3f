// One pass over the bytes, after the table of well-formed byte sequences in chapter 3 of the
// Unicode Standard: the lead byte fixes the length and the range of the second byte, which is
// where overlong forms, surrogates and code points beyond U+10FFFF are told apart; every later
// byte is a plain continuation byte. The check copies nothing, and a repair copies the
// well-formed start of the text whole and goes sequence by sequence only from there.
#include "reflection/well_formed_utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace reflection {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";

struct Lead {
    size_t length; // 0: the byte starts no sequence
    uint8_t secondLow;
    uint8_t secondHigh;
};

Lead leadOf(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (byte == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (byte == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (byte == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (byte == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

// The number of bytes from i on that form one well-formed sequence, or, as a negative number,
// the length of the maximal ill-formed subpart that starts there.
std::ptrdiff_t measure(std::string_view text, size_t i) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    if (byte(i) < 0x80) {
        return 1;
    }
    const Lead lead = leadOf(byte(i));
    if (lead.length == 0) {
        return -1;
    }
    for (size_t k = 1; k < lead.length; ++k) {
        const uint8_t low = k == 1 ? lead.secondLow : 0x80;
        const uint8_t high = k == 1 ? lead.secondHigh : 0xBF;
        if (i + k >= text.size() || byte(i + k) < low || byte(i + k) > high) {
            return -static_cast<std::ptrdiff_t>(k);
        }
    }
    return static_cast<std::ptrdiff_t>(lead.length);
}

// Where the run of ASCII bytes from i on ends: ASCII, the bulk of every text, is passed over eight
// bytes at a time with no look at the table.
size_t asciiRunEnd(std::string_view text, size_t i) {
    constexpr uint64_t highBits = 0x8080808080808080;
    for (uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & highBits) {
            break;
        }
    }
    while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

// The length of the longest well-formed start of the text.
size_t wellFormedPrefix(std::string_view text) {
    size_t i = asciiRunEnd(text, 0);
    while (i < text.size()) {
        const std::ptrdiff_t n = measure(text, i);
        if (n < 0) {
            break;
        }
        i = asciiRunEnd(text, i + static_cast<size_t>(n));
    }
    return i;
}

} // namespace

bool isWellFormedUtf8(std::string_view text) {
    return wellFormedPrefix(text) == text.size();
}

std::string toWellFormedUtf8(const std::string& text) {
    size_t i = wellFormedPrefix(text);
    std::string result;
    result.reserve(text.size());
    result.append(text, 0, i);
    while (i < text.size()) {
        const std::ptrdiff_t n = measure(text, i);
        if (n > 0) {
            result.append(text, i, static_cast<size_t>(n));
            i += static_cast<size_t>(n);
        } else {
            result += replacement;
            i += static_cast<size_t>(-n);
        }
    }
    return result;
}

} // namespace reflection
