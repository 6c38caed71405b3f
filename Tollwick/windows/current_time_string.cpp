/*
 * Formats the current local time; if it cannot be converted to local time, the text is empty.
 */
#include "current_time_string.h"

#include <ctime>
#include <iomanip>
#include <sstream>

std::string currentTimeString() {
    __time64_t now = _time64(nullptr);
    std::ostringstream text;
    if (const std::tm* local = _localtime64(&now)) {
        text << std::put_time(local, "%d-%m-%Y %H:%M:%S");
    }
    return text.str();
}
