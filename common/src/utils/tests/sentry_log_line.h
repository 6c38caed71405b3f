// A matcher for a line that the error-reporting client's unit writes: its level, the source file
// SentryAPI.cpp with some line number, and exactly the given text.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace sentry::testing {

MATCHER_P2(IsSentryApiLine, level, text,
           std::string("a ") + level + " line of SentryAPI.cpp with the text \"" +
               std::string(text) + "\"") {
    static const std::regex header(
        R"(\[([A-Za-z]+): [0-9]{4}-[0-9]{2}-[0-9]{2} )"
        R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{7}: SentryAPI\.cpp\([0-9]+\)\] )");
    const std::string line(arg);
    std::smatch match;
    return std::regex_search(line, match, header, std::regex_constants::match_continuous) &&
           match[1] == level && match.suffix() == std::string(text);
}

} // namespace sentry::testing
