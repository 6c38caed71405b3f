// utf8ToWide on valid UTF-8; the fallback for other text is the runtime's and has its own test.
#include "filesystem/utf8_to_wide.h"

#include <gtest/gtest.h>

namespace ostrel::filesystem {
namespace {

TEST(Utf8ToWideTest, ValidUtf8BecomesUtf16WithSurrogatePairs) {
    std::wstring expected = {L'a', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                             static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(utf8ToWide("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), expected);
    EXPECT_EQ(utf8ToWide(""), L"");
}

TEST(Utf8ToWideTest, AsciiWithoutAStrayByteIsNotTheFallback) {
    EXPECT_EQ(utf8ToWide("caf ok"), L"caf ok");
}

} // namespace
} // namespace ostrel::filesystem
