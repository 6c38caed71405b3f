// FILETIME ticks to the system clock, through whole microseconds.
#include "filesystem/file_time.h"

namespace ostrel::filesystem {

namespace {

constexpr std::int64_t microsecondsFrom1601To1970 = 11644473600000000;

} // namespace

std::chrono::system_clock::time_point fileTimeToTimePoint(std::uint64_t fileTime) {
    using std::chrono::system_clock;
    // A FILETIME over ten has at most 61 bits, so the subtraction cannot overflow.
    const std::int64_t micros =
        static_cast<std::int64_t>(fileTime / 10) - microsecondsFrom1601To1970;
    // The clock may count in finer units than microseconds (nanoseconds with the GNU library),
    // which cannot hold every FILETIME.
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    if (micros > duration_cast<microseconds>(system_clock::duration::max()).count()) {
        return system_clock::time_point::max();
    }
    if (micros < duration_cast<microseconds>(system_clock::duration::min()).count()) {
        return system_clock::time_point::min();
    }
    return system_clock::time_point(duration_cast<system_clock::duration>(microseconds(micros)));
}

} // namespace ostrel::filesystem
