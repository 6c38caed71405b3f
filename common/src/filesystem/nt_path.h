// Turning the NT form of a link target, as a reparse point stores it, into a Win32 path.
#pragma once

#include <string>

namespace ostrel::filesystem {

// Rewrites name in place and returns whether it was understood: "\??\C:\x" and "\\?\C:\x" become
// "C:\x", "\??\UNC\server\share" becomes "\\server\share", and a relative target stays as it is.
// An absolute NT name of any other kind is rejected; one that is not prefixed at all is named on
// the wide error stream.
bool ntPathToWin32(std::wstring& name);

} // namespace ostrel::filesystem
