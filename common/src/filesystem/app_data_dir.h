// A product's dot-folder under the user's roaming application-data folder.
#pragma once

#include "filesystem/path.h"

#include <string>

namespace ostrel::filesystem {

// The roaming application-data folder (created when missing) joined with "." followed by name;
// the empty path (printed ".") when the folder cannot be obtained. Reports no errors.
path appDataDir(const std::string& name);

} // namespace ostrel::filesystem
