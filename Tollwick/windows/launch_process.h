// Starting the launcher again: its file (with backslashes) and the arguments to pass on, each
// quoted so that the launcher's command-line parser gives back exactly the same arguments.
#pragma once

#include <string>
#include <vector>

// Rewrites '/' to '\' in the caller's path. A launcher that cannot be started is written in the
// log as an error event, with the Windows error code; the caller is not told.
void launchProcess(std::wstring& launcherPath, std::vector<std::wstring> arguments);

// The argument as one part of a Windows command line, in the form that CommandLineToArgvW and the
// C runtime split back into the same text: unchanged when it has no blank, tab or double quote
// and is not empty; otherwise in double quotes, with each double quote escaped and the
// backslashes before a double quote or the closing quote doubled.
std::wstring quoteIfContainsSpace(const std::wstring& argument);
