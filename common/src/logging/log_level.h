// The level of a log statement. Statements at Debug are disabled and write nothing.
#pragma once

#include <cstdint>

namespace logging {

enum LogLevel : int32_t {
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
    Fatal = 4,
    Count = 5,
};

} // namespace logging
