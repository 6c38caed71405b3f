// The wide-to-UTF-8 conversion on pairs and on every kind of unpaired surrogate, the unchecked
// UTF-8-to-wide conversion and the ASCII lower-casing of options.
#include "utils/text_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace util {
namespace {

// Appends one unit per value, so a zero stays in the text and unpaired surrogates can be spelled
// as numbers. Where wchar_t is 16 bits the cast drops the high bits, so a value above 0xFFFF does
// not survive.
std::wstring units(std::initializer_list<uint32_t> values) {
    std::wstring text;
    for (uint32_t v : values) {
        text += static_cast<wchar_t>(v);
    }
    return text;
}

// Each value must fit in one byte. Listing bytes as numbers also keeps a following letter apart:
// in a literal, "\x80b" would be read as one longer hex escape.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string text;
    for (unsigned v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// Widens units to plain numbers, so the comparison is made on numeric values and a failure prints
// those.
std::vector<uint32_t> unitValues(const std::wstring& text) {
    std::vector<uint32_t> values;
    for (wchar_t unit : text) {
        values.push_back(static_cast<uint32_t>(unit));
    }
    return values;
}

struct WideCase {
    const char* name;
    std::wstring input;
    std::string expected;
};

TEST(TextConversionsTest, WideToUtf8) {
    // For a lead and the unit after it the result is 0x10000 + ((lead - 0xD800) << 10) + (next -
    // 0xDC00). With 0xD800 and 0x41 that gives 0x2441, written as E2 91 81, and 0x42 then stands
    // alone. With 0xDBFF and 0xFFFF it gives 0x111FFF, above the last code point but still within
    // four bytes.
    const WideCase cases[] = {
        {"empty", units({}), ""},
        {"ASCII", units({'C', ':', '\\', 'a', ' ', 0x7F}), "C:\\a \x7F"},
        {"two bytes", units({0x80, 0xE9, 0x7FF}), bytes({0xC2, 0x80, 0xC3, 0xA9, 0xDF, 0xBF})},
        {"three bytes", units({0x800, 0x20AC, 0xFFFF}),
         bytes({0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF})},
        {"surrogate pair", units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"highest pair", units({0xDBFF, 0xDFFF}), bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"pair between text", units({'a', 0xD800, 0xDC00, 'b'}),
         bytes({'a', 0xF0, 0x90, 0x80, 0x80, 'b'})},
        {"lone trail surrogate", units({0xDC00}), bytes({0xED, 0xB0, 0x80})},
        {"two trail surrogates", units({0xDFFF, 0xDC00}),
         bytes({0xED, 0xBF, 0xBF, 0xED, 0xB0, 0x80})},
        // The unit after a lead surrogate is taken whatever it is, and consumed.
        {"lead followed by a letter", units({0xD800, 0x41, 0x42}), bytes({0xE2, 0x91, 0x81, 0x42})},
        {"lead followed by zero", units({0xD800, 0}), bytes({0xE2, 0x90, 0x80})},
        {"lead followed by a lead", units({0xD800, 0xD800}), bytes({0xEF, 0xB0, 0x80})},
        {"lead followed by the highest unit", units({0xDBFF, 0xFFFF}),
         bytes({0xF4, 0x91, 0xBF, 0xBF})},
        // A lead surrogate with nothing after it: its own value, and nothing past the end.
        {"trailing lead surrogate", units({0xD800}), bytes({0xED, 0xA0, 0x80})},
        {"text then trailing lead", units({'a', 0xD83D}), bytes({'a', 0xED, 0xA0, 0xBD})},
        {"pair then trailing lead", units({0xD83D, 0xDE00, 0xDBFF}),
         bytes({0xF0, 0x9F, 0x98, 0x80, 0xED, 0xAF, 0xBF})},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideToUtf8(c.input), c.expected);
    }
}

TEST(TextConversionsTest, WideToUtf8OnUnitsWiderThanSixteenBits) {
    // With 16-bit units the larger values would be cut down, 0x1F600 to 0xF600, and the rows would
    // no longer match. The skip returns from the test at once.
    if (sizeof(wchar_t) == 2) {
        GTEST_SKIP() << "wide units are 16 bits in this build";
    }
    // The four-byte form ends at 0x1FFFFF; from 0x200000 on, EF BF BD is written instead and the
    // text after it is kept. In the pair formula 0xDBFF with 0xFFFFFFFF wraps to 0x101FFF, while
    // 0xD800 with 0x200000 gives 0x202400, past the limit.
    const WideCase cases[] = {
        {"a code point as one unit", units({0x1F600}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"highest code point", units({0x10FFFF}), bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"highest four-byte value", units({0x1FFFFF}), bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {"beyond four bytes", units({0x200000, 'a'}), bytes({0xEF, 0xBF, 0xBD, 'a'})},
        {"all bits set", units({0xFFFFFFFF}), bytes({0xEF, 0xBF, 0xBD})},
        {"lead followed by a wide unit", units({0xD800, 0x10000}), bytes({0xF0, 0x92, 0x90, 0x80})},
        // The pair formula wraps round in 32 bits: this one lands on a valid code point...
        {"lead followed by all bits set", units({0xDBFF, 0xFFFFFFFF}),
         bytes({0xF4, 0x81, 0xBF, 0xBF})},
        // ...and this one beyond four bytes.
        {"lead followed by a huge unit", units({0xD800, 0x200000, 'z'}),
         bytes({0xEF, 0xBF, 0xBD, 'z'})},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideToUtf8(c.input), c.expected);
    }
}

TEST(TextConversionsTest, Utf8ToWideUnchecked) {
    EXPECT_TRUE(utf8ToWideUnchecked("").empty());
    EXPECT_EQ(utf8ToWideUnchecked("https://help.example/x?a=1"), L"https://help.example/x?a=1");
    // Six characters become eight units: the last two lie above 0xFFFF and split into surrogate
    // pairs, even where wchar_t could hold them whole.
    const std::vector<uint32_t> expected = {'a',    0xE9,   0x20AC, 0xFFFF,
                                            0xD83D, 0xDE00, 0xDBFF, 0xDFFF};
    EXPECT_EQ(
        unitValues(utf8ToWideUnchecked(bytes({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF,
                                              0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}))),
        expected);
    // What comes out goes back unchanged.
    const std::wstring wide = units({'x', 0xE9, 0xD83D, 0xDE00});
    // The sample has to be free of unpaired surrogates: their three-byte forms are not well-formed
    // UTF-8, which the way back requires.
    EXPECT_EQ(utf8ToWideUnchecked(wideToUtf8(wide)), wide);
}

TEST(TextConversionsTest, AsciiLowerCopy) {
    // The marks beside the letter ranges, such as '@' and '[', must stay as they are. Replacement
    // goes by byte, so the two-byte C3 A9 yields two stars. The explicit length 3 keeps the text
    // after the embedded zero.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"--WorkDir", "--workdir"},
        {"--WORKDIR", "--workdir"},
        {"AZaz09 @[`{~\x7F", "azaz09 @[`{~\x7F"},
        {bytes({0xC3, 0xA9}), "**"},
        {bytes({'A', 0x80, 0xFF, 'B'}), "a**b"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        const std::string lowered = asciiLowerCopy(input);
        EXPECT_EQ(lowered, expected);
        EXPECT_EQ(lowered.size(), input.size());
    }
}

} // namespace
} // namespace util
