// The check and the repair of text that is not UTF-8: one U+FFFD for each maximal ill-formed
// subpart, the bytes around it kept, and well-formed text returned unchanged.
#include "reflection/well_formed_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace reflection {
namespace {

// Runs toWellFormedUtf8 over two tables: text that must come back byte for byte, and damaged text
// with its exact repair. The macro holds the three bytes of U+FFFD as a literal, so the compiler
// joins it to neighbouring literals and an expected result reads as one string. It is undefined
// again after the last test.
#define U_FFFD "\xEF\xBF\xBD"

TEST(WellFormedUtf8Test, WellFormedTextIsUnchanged) {
    const std::string texts[] = {
        "",
        "plain ASCII",
        std::string("nul \0 inside", 12),
        "caf\xC3\xA9",
        "\xE2\x82\xAC 5",
        "\xF0\x9F\x98\x80",
        "\xED\x9F\xBF \xEE\x80\x80", // either side of the surrogates
        "\xF4\x8F\xBF\xBF",          // U+10FFFF
        U_FFFD,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isWellFormedUtf8(text));
        EXPECT_EQ(toWellFormedUtf8(text), text);
    }
}

TEST(WellFormedUtf8Test, EachMaximalIllFormedSubpartBecomesOneReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Latin-1 byte", "caf\xE9 ok", "caf" U_FFFD " ok"},
        {"Latin-1 byte at the end", "caf\xE9", "caf" U_FFFD},
        {"stray continuation bytes",
         "a\x80\xBF"
         "b",
         "a" U_FFFD U_FFFD "b"},
        {"cut off by the end", "x\xF0\x9F\x98", "x" U_FFFD},
        {"cut off by a character",
         "\xE2\x82"
         "A",
         U_FFFD "A"},
        {"cut off by a lead byte", "\xE2\xC3\xA9", U_FFFD "\xC3\xA9"},
        {"lead surrogate", "\xED\xA0\x80!", U_FFFD U_FFFD U_FFFD "!"},
        {"trail surrogate", "\xED\xB0\x80!", U_FFFD U_FFFD U_FFFD "!"},
        {"surrogate pair in three-byte forms", "\xED\xA0\xBD\xED\xB8\x80",
         U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD U_FFFD},
        {"two-byte overlong", "\xC0\xAF\xC1\xBF", U_FFFD U_FFFD U_FFFD U_FFFD},
        {"three-byte overlong", "\xE0\x80\xAF", U_FFFD U_FFFD U_FFFD},
        {"four-byte overlong", "\xF0\x8F\xBF\xBF", U_FFFD U_FFFD U_FFFD U_FFFD},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U_FFFD U_FFFD U_FFFD U_FFFD},
        {"never a lead byte", "\xF5\x80 \xFE \xFF", U_FFFD U_FFFD " " U_FFFD " " U_FFFD},
        // The example of the Unicode Standard's chapter on conformance (U+FFFD substitution).
        {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" U_FFFD U_FFFD U_FFFD "b" U_FFFD "c" U_FFFD U_FFFD "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isWellFormedUtf8(c.text));
        EXPECT_EQ(toWellFormedUtf8(c.text), c.expected);
        EXPECT_TRUE(isWellFormedUtf8(c.expected));
    }
}

// ASCII is passed over eight bytes at a time: a sequence anywhere in a longer ASCII text, at the
// start or end of a word or across two, is found where it is.
TEST(WellFormedUtf8Test, ASequenceIsFoundAtEveryPlaceInALongerAsciiText) {
    const std::string ascii(24, 'a');
    for (size_t at = 0; at <= ascii.size(); ++at) {
        SCOPED_TRACE(at);
        const std::string before = ascii.substr(0, at);
        const std::string after = ascii.substr(at);
        const std::string wellFormed = before + "\xC3\xA9" + after;
        EXPECT_TRUE(isWellFormedUtf8(wellFormed));
        EXPECT_EQ(toWellFormedUtf8(wellFormed), wellFormed);
        const std::string illFormed = before + "\xE9" + after;
        EXPECT_FALSE(isWellFormedUtf8(illFormed));
        EXPECT_EQ(toWellFormedUtf8(illFormed), before + U_FFFD + after);
    }
}

#undef U_FFFD

} // namespace
} // namespace reflection
