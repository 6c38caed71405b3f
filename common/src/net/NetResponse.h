// The outcome that every request carries: how it ended, the reply's HTTP status, a failure text
// and the reply's header fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ostrel::net {

struct NetResponse {
    // 0 while the request has not ended; 6 when the queue refused it; 1 for an exchange whose
    // reply body the handler has received. The worker that runs transfers sets the others.
    int32_t status = 0;
    // -100 until a reply is known, then its HTTP status code.
    int32_t code = -100;
    std::string errorText;
    // Names exactly as the server sent them; a later field of the same name replaces the value.
    std::map<std::string, std::string> headers;
};

} // namespace ostrel::net
