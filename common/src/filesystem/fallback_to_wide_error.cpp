/*
 * Turns a failed wide-string conversion into an exception whose type depends on the runtime's
 * error number.
 */
#include "filesystem/fallback_to_wide_error.h"

#include <cerrno>
#include <stdexcept>
#include <string>

namespace ostrel::filesystem::detail {

void throwConversionError(int error) {
    switch (error) {
    case EINVAL:
        throw std::invalid_argument("Invalid input values to string conversion");
    case ERANGE:
        throw std::out_of_range("Invalid buffer size for fallback string conversion logic");
    case EILSEQ:
        throw std::domain_error("Invalid character in fallback string conversion logic");
    default:
        // The type no longer tells the cause here, so the number goes into the text.
        throw std::runtime_error("Unable to convert input to wide string. Error code: " +
                                 std::to_string(error));
    }
}

// For two successful calls whose counts differ, where there is no error number to report.
void throwConversionSizeMismatch() {
    throw std::runtime_error("Converted string is incorrect size");
}

} // namespace ostrel::filesystem::detail
