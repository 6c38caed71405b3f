// A matcher for a line that the error-reporting client's unit writes: its level, the source file
// SentryAPI.cpp with some line number, and exactly the given text.
#pragma once

#include "logging/tests/log_line.h"

#include <string>

namespace sentry::testing {

inline auto IsSentryApiLine(const std::string& level, const std::string& text) {
    return logging::testing::IsLogLineOf(std::string("SentryAPI.cpp"), level, text);
}

} // namespace sentry::testing
