// The HTTP method of a request; the transfer set-up turns it into libcurl's upload and custom
// request settings.
#pragma once

#include <cstdint>

namespace ostrel::net {

enum class RequestMethod : int32_t {
    Get = 0,
    Post = 1,
    Put = 2,
    Delete = 3,
};

} // namespace ostrel::net
