// utf8ToWide on valid UTF-8, and the exceptions by which its fallback reports failure; the
// fallback's conversion itself is the runtime's and has its own test.
#include "filesystem/utf8_to_wide.h"

#include "filesystem/fallback_to_wide_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <typeindex>

namespace ostrel::filesystem {
namespace {

// Conversion results are compared unit by unit with the expected UTF-16, and the functions that
// report fallback failures are called directly with error numbers, not reached through a failed
// conversion. Both the exception's exact type and its text are part of what is checked.
TEST(Utf8ToWideTest, ValidUtf8BecomesUtf16WithSurrogatePairs) {
    // The input has characters of one, two, three and four bytes. The last, U+1F600, lies 0xF600
    // above 0x10000, which splits into D800 + 3D and DC00 + 200.
    std::wstring expected = {L'a', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                             static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    EXPECT_EQ(utf8ToWide("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), expected);
    EXPECT_EQ(utf8ToWide(""), L"");
}

TEST(Utf8ToWideTest, AsciiWithoutAStrayByteIsNotTheFallback) {
    EXPECT_EQ(utf8ToWide("caf ok"), L"caf ok");
}

TEST(Utf8ToWideTest, FallbackFailuresThrowTheirOwnTypesAndTexts) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::type_index type;
        const char* what;
    };
    // Three numbers have exception types of their own. The 7 stands for the rest, whose text must
    // carry the number.
    const Case cases[] = {
        {"EINVAL", [] { detail::throwConversionError(EINVAL); }, typeid(std::invalid_argument),
         "Invalid input values to string conversion"},
        {"ERANGE", [] { detail::throwConversionError(ERANGE); }, typeid(std::out_of_range),
         "Invalid buffer size for fallback string conversion logic"},
        {"EILSEQ", [] { detail::throwConversionError(EILSEQ); }, typeid(std::domain_error),
         "Invalid character in fallback string conversion logic"},
        {"another number", [] { detail::throwConversionError(7); }, typeid(std::runtime_error),
         "Unable to convert input to wide string. Error code: 7"},
        {"size mismatch", [] { detail::throwConversionSizeMismatch(); }, typeid(std::runtime_error),
         "Converted string is incorrect size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail();
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            // The dynamic type is compared because three of the types share the base
            // std::logic_error, and catching by base would not tell them apart.
            EXPECT_EQ(std::type_index(typeid(e)), c.type);
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

} // namespace
} // namespace ostrel::filesystem
