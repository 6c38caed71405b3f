// The updater's default work directory: the dot-folder of the product under the user's roaming
// application-data folder.
#pragma once

#include "filesystem/path.h"

ostrel::filesystem::path makeDefaultWorkDir();
