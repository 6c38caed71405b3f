// Conversion of a Windows FILETIME to the library's time points.
#pragma once

#include <chrono>
#include <cstdint>

namespace ostrel::filesystem {

// FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC. The result keeps whole microseconds
// (every count of 100-nanosecond ticks is a multiple of 10) counted from 1970-01-01 UTC, negative
// before it. A time beyond the clock's range gives the clock's minimum or maximum.
std::chrono::system_clock::time_point fileTimeToTimePoint(std::uint64_t fileTime);

} // namespace ostrel::filesystem
