// A matcher for a line that a statement of the request layer writes: its level, the source file
// NetQueue.cpp with some line number, and exactly the given text.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace ostrel::net::testing {

MATCHER_P2(IsNetQueueLine, level, text,
           std::string("a ") + level + " line of NetQueue.cpp with the text \"" + text + "\"") {
    static const std::regex header(
        R"(\[([A-Za-z]+): [0-9]{4}-[0-9]{2}-[0-9]{2} )"
        R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{7}: NetQueue\.cpp\([0-9]+\)\] )");
    const std::string line(arg);
    std::smatch match;
    return std::regex_search(line, match, header, std::regex_constants::match_continuous) &&
           match[1] == level && match.suffix() == text;
}

} // namespace ostrel::net::testing
