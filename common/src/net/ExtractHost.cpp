// The standard library's regular-expression engine recurses once per character matched by ".*"
// and runs out of stack on addresses of some ten thousand characters, so the expression's full
// match is worked out here directly. Its reasoning, for "https?://([^/:]+@)?([^/:]+).*":
// - after the scheme, both groups lie within the run of characters that are neither "/" nor ":";
//   the host group ends where that run ends, since it is greedy and ".*" takes the rest;
// - ".*" matches no carriage return or line feed, so such a character after the run rules out
//   every way of matching, while one inside the run is an ordinary host character;
// - the greedy user group gives back characters until it ends at an "@" that has at least one
//   character before it and leaves at least one for the host: the last such "@" in the run.
#include "net/ExtractHost.h"

#include <string_view>

namespace ostrel::net {

std::string extractHost(const std::string& address) {
    const std::string_view text(address);
    size_t start;
    if (text.starts_with("https://")) {
        start = 8;
    } else if (text.starts_with("http://")) {
        start = 7;
    } else {
        return {};
    }
    size_t end = text.find_first_of("/:", start);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    if (text.find_first_of("\r\n", end) != std::string_view::npos) {
        return {};
    }
    if (end - start >= 3) {
        const size_t at = text.rfind('@', end - 2);
        if (at != std::string_view::npos && at > start) {
            start = at + 1;
        }
    }
    if (start >= end) {
        return {};
    }
    return address.substr(start, end - start);
}

} // namespace ostrel::net
