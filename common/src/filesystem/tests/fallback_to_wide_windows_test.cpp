// The Windows runtime's fallback: text that is not UTF-8 comes back as mbstowcs_s reads it in the
// start-up ("C") locale, without a terminating null of its own.
#include "filesystem/utf8_to_wide.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel::filesystem {
namespace {

TEST(FallbackToWideTest, StrayByteComesBackAsTheRuntimeReadsIt) {
    const std::string text = "caf\xE9 ok";
    size_t count = 0;
    wchar_t expected[16] = {};
    ASSERT_EQ(mbstowcs_s(&count, expected, 16, text.c_str(), text.size()), 0);

    std::wstring wide = utf8ToWide(text);
    EXPECT_EQ(wide, std::wstring(expected));
    EXPECT_EQ(wide.size(), text.size());
    EXPECT_EQ(wide.size() + 1, count);
    EXPECT_NE(wide.back(), L'\0');
    EXPECT_EQ(wide[3], static_cast<wchar_t>(0xE9));
}

TEST(FallbackToWideTest, TruncatedSequenceAtTheEndTakesTheFallback) {
    std::wstring wide = utf8ToWide("ab\xC3");
    EXPECT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide.substr(0, 2), L"ab");
}

} // namespace
} // namespace ostrel::filesystem
