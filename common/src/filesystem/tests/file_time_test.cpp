// FILETIME to time point: whole microseconds since 1970, saturated where the clock ends.
#include "filesystem/file_time.h"

#include <gtest/gtest.h>

namespace ostrel::filesystem {
namespace {

using std::chrono::system_clock;
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

constexpr std::uint64_t epoch1970 = 116444736000000000; // in FILETIME ticks

std::int64_t ticksOf(system_clock::time_point t) {
    return std::chrono::duration_cast<Ticks>(t.time_since_epoch()).count();
}

TEST(FileTimeTest, CountsWholeMicrosecondsSince1970) {
    const std::pair<std::uint64_t, std::int64_t> cases[] = {
        {epoch1970, 0},
        {epoch1970 + 12345678, 12345670}, // 00:00:01.2345678 drops its last digit
        {epoch1970 + 9, 0},
        {epoch1970 - 1, -10}, // just before 1970: the microsecond below
        {epoch1970 - 10, -10},
        {epoch1970 + 17040672000000000, 17040672000000000}, // 2024-01-01
    };
    for (const auto& [fileTime, ticks] : cases) {
        SCOPED_TRACE(fileTime);
        EXPECT_EQ(ticksOf(fileTimeToTimePoint(fileTime)), ticks);
    }
}

TEST(FileTimeTest, TimesBeyondTheClockSaturate) {
    // Both ends lie outside a nanosecond clock's 292 years around 1970.
    EXPECT_EQ(fileTimeToTimePoint(0), system_clock::time_point::min());
    EXPECT_EQ(fileTimeToTimePoint(0xFFFFFFFFFFFFFFFF), system_clock::time_point::max());
}

} // namespace
} // namespace ostrel::filesystem
