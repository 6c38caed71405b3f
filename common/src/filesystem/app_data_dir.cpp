// The roaming application-data folder from the shell, which creates it when it is missing.
#include "filesystem/app_data_dir.h"

#include <windows.h>

#include <shlobj.h>

#include <utf8.h>

namespace ostrel::filesystem {

path appDataDir(const std::string& name) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK) {
        return path::from_windows_string(std::string("."));
    }
    path result;
    try {
        result = path::from_windows_string(std::wstring(folder));
    } catch (const utf8::exception&) {
        // A folder name that cannot be written in UTF-8 is a folder that cannot be named.
        return path::from_windows_string(std::string("."));
    }
    result /= path::from_posix_string("." + name);
    return result;
}

} // namespace ostrel::filesystem
