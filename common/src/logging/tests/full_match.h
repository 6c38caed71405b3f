// A matcher on std::regex: GoogleTest's own regular expressions lack brackets and counts on
// Windows, where these tests run too.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace logging::testing {

MATCHER_P(FullyMatches, pattern, "fully matches " + std::string(pattern)) {
    return std::regex_match(std::string(arg), std::regex(pattern));
}

} // namespace logging::testing
