// The build facts have the forms the program and its readers rely on.
#include "build_info.h"
#include "current_time_string.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

namespace {

TEST(BuildInfoTest, EntriesHaveTheirForms) {
    // The pattern must match the whole value, not a part of it, so a stray blank or an extra digit
    // fails the test.
    const std::pair<const char*, const char*> cases[] = {
        {buildInfo.version, "[0-9]+\\.[0-9]+\\.[0-9]+"},
        {buildInfo.buildTime, "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"},
        {buildInfo.commit, "[0-9a-f]{40}"},
        {buildInfo.manifestUrl, "https://.+"},
        {buildInfo.helpUrl, "https://.+"},
        {buildInfo.productKey, "quillmere"},
        {buildInfo.secondProductKey, "quillmere_hollows"},
        {buildInfo.reportingProject, "[0-9]{7}"},
        {buildInfo.reportingKey, "([0-9a-f]{32})?"},
        {buildInfo.reserved10, ""},
        {buildInfo.pipeline, ".{17}"},
        {buildInfo.reserved12, ""},
        {buildInfo.secondPipeline, ".{22}"},
        {buildInfo.buildTarget, "tvkwin32"},
    };
    for (const auto& [value, form] : cases) {
        SCOPED_TRACE(form);
        EXPECT_TRUE(std::regex_match(value, std::regex(form))) << value;
    }
}

// Reads the text back into a time and checks that it lies between two clock readings taken around
// the call.
TEST(CurrentTimeStringTest, DayMonthYearAnd24HourLocalTime) {
    const __time64_t before = _time64(nullptr);
    const std::string text = currentTimeString();
    const __time64_t after = _time64(nullptr);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        text, m, std::regex("([0-9]{2})-([0-9]{2})-([0-9]{4}) ([0-9]{2}):([0-9]{2}):([0-9]{2})")))
        << text;
    std::tm written = {};
    written.tm_mday = std::stoi(m[1]);
    // std::tm counts months from 0 and years from 1900, so "05-03-2024" gives tm_mon 2 and tm_year
    // 124.
    written.tm_mon = std::stoi(m[2]) - 1;
    written.tm_year = std::stoi(m[3]) - 1900;
    written.tm_hour = std::stoi(m[4]);
    written.tm_min = std::stoi(m[5]);
    written.tm_sec = std::stoi(m[6]);
    // A negative value lets _mktime64 work out whether daylight saving time applies; a fixed 0
    // could shift the result by an hour in summer.
    written.tm_isdst = -1;
    const __time64_t back = _mktime64(&written);
    // Both bounds are inclusive, since all three times are whole seconds and often equal.
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
}

} // namespace
