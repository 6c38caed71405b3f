// What an operation reports when its body throws.
#include "filesystem/catch_into_error_code.h"

#include <gtest/gtest.h>

#include <utf8.h>

#include <functional>
#include <stdexcept>

namespace ostrel::filesystem::detail {
namespace {

// The wrapper returns the body's result and leaves the code alone on success; when the body
// throws, it returns the given fallback and turns the type of exception into a code.
TEST(CatchIntoErrorCodeTest, ResultPassesThroughAndTheCodeIsUntouched) {
    std::error_code ec = std::make_error_code(std::errc::timed_out);
    EXPECT_EQ(catchIntoErrorCode(ec, -1, [] { return 7; }), 7);
    EXPECT_EQ(ec, std::make_error_code(std::errc::timed_out));
}

// The exceptions share no base below std::exception: domain_error, for one, is a logic_error and
// not a runtime_error. All must map to the same code.
TEST(CatchIntoErrorCodeTest, ConversionFailuresAreInvalidArguments) {
    const std::function<int()> bodies[] = {
        []() -> int { throw utf8::invalid_utf16(0xD800); },
        []() -> int {
            throw std::domain_error("Invalid character in fallback string conversion logic");
        },
        []() -> int { throw std::runtime_error("Converted string is incorrect size"); },
    };
    for (const auto& body : bodies) {
        std::error_code ec;
        EXPECT_EQ(catchIntoErrorCode(ec, -1, body), -1);
        EXPECT_EQ(ec, std::make_error_code(std::errc::invalid_argument));
    }
}

// The fallback here is a bool, so the wrapper is not tied to int results.
TEST(CatchIntoErrorCodeTest, AllocationFailureIsNotEnoughMemory) {
    std::error_code ec;
    EXPECT_FALSE(catchIntoErrorCode(ec, false, []() -> bool { throw std::bad_alloc(); }));
    EXPECT_EQ(ec, std::make_error_code(std::errc::not_enough_memory));
}

} // namespace
} // namespace ostrel::filesystem::detail
