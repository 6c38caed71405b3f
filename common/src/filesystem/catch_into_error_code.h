// The operations of the file-system interface promise not to throw, but the path conversions they
// use can (text that cannot be converted, allocation failure). This runs an operation's body and
// turns anything it throws into the operation's error code and failure result.
#pragma once

#include <new>
#include <system_error>
#include <utility>

namespace ostrel::filesystem::detail {

template <typename Result, typename Body>
Result catchIntoErrorCode(std::error_code& ec, Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        ec = std::make_error_code(std::errc::not_enough_memory);
    } catch (...) {
        // Every other exception that can reach here comes from a text conversion.
        ec = std::make_error_code(std::errc::invalid_argument);
    }
    return failure;
}

} // namespace ostrel::filesystem::detail
