// A matcher for a line that a statement of some source file writes: its level, that file with
// some line number, and exactly the given text.
#pragma once

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace logging::testing {

MATCHER_P3(IsLogLineOf, file, level, text,
           "a " + std::string(level) + " line of " + std::string(file) + " with the text \"" +
               std::string(text) + "\"") {
    static const std::regex header(R"(\[([A-Za-z]+): [0-9]{4}-[0-9]{2}-[0-9]{2} )"
                                   R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{7}: ([^(]+)\([0-9]+\)\] )");
    const std::string line(arg);
    std::smatch match;
    return std::regex_search(line, match, header, std::regex_constants::match_continuous) &&
           match[1] == std::string(level) && match[2] == std::string(file) &&
           match.suffix() == std::string(text);
}

} // namespace logging::testing
