// Matchers for what a statement of the request layer writes: a log line of NetQueue.cpp with its
// level and exactly the given text; and the text of an event-only statement, which has the short
// prefix without a time.
#pragma once

#include "logging/tests/log_line.h"

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace ostrel::net::testing {

inline auto IsNetQueueLine(const std::string& level, const std::string& text) {
    return logging::testing::IsLogLineOf(std::string("NetQueue.cpp"), level, text);
}

MATCHER_P2(IsNetQueueEventText, level, text,
           std::string("the event text \"[") + level + ": NetQueue.cpp(N)] " + text + "\"") {
    static const std::regex prefix(R"(\[([A-Za-z]+): NetQueue\.cpp\([0-9]+\)\] )");
    const std::string event(arg);
    std::smatch match;
    return std::regex_search(event, match, prefix, std::regex_constants::match_continuous) &&
           match[1] == level && match.suffix() == text;
}

} // namespace ostrel::net::testing
