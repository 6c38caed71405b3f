/*
 * Asks appDataDir for the folder that belongs to the build's product key.
 */
#include "default_work_dir.h"

#include "build_info.h"
#include "filesystem/app_data_dir.h"

ostrel::filesystem::path makeDefaultWorkDir() {
    return ostrel::filesystem::appDataDir(buildInfo.productKey);
}
