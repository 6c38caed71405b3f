// Matchers for what a statement of the request layer writes: a log line with its level, the
// source file NetQueue.cpp with some line number and exactly the given text; and the text of an
// event-only statement, which has the short prefix without a time.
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

MATCHER_P2(IsNetQueueEventText, level, text,
           std::string("the event text \"[") + level + ": NetQueue.cpp(N)] " + text + "\"") {
    static const std::regex prefix(R"(\[([A-Za-z]+): NetQueue\.cpp\([0-9]+\)\] )");
    const std::string event(arg);
    std::smatch match;
    return std::regex_search(event, match, prefix, std::regex_constants::match_continuous) &&
           match[1] == level && match.suffix() == text;
}

} // namespace ostrel::net::testing
