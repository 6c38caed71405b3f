// The local date and time for the updater's start line, as "05-03-2024 09:07:03".
#pragma once

#include <string>

std::string currentTimeString();
