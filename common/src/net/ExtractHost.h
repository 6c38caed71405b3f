// The host part of a request address, the domain of every cookie the request sends.
#pragma once

#include <string>

namespace ostrel::net {

// The text after "http://" or "https://" and an optional user part ending in "@", up to the
// first "/" or ":"; empty for an address of any other form. The result is that of a full match
// of the ECMAScript expression "https?://([^/:]+@)?([^/:]+).*" (its second group), worked out
// in one pass so that an address of any length is safe.
std::string extractHost(const std::string& address);

} // namespace ostrel::net
