/*
 * Joins the launcher's path and its arguments into one command line and starts a process from it.
 * Each part passes through the same quoting before a single blank separates it from the next, so
 * blanks inside a part do not split it.
 */
#include "launch_process.h"

#include "update_log.h"
#include "utils/text_conversions.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

std::wstring quoteIfContainsSpace(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    // Backslashes are held back, because how many to write depends on the character after them.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // One backslash before a double quote becomes three: two stand for the backslash, the
            // third escapes the quote.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

void launchProcess(std::wstring& launcherPath, std::vector<std::wstring> arguments) {
    std::replace(launcherPath.begin(), launcherPath.end(), L'/', L'\\');
    std::wostringstream commandLine;
    commandLine << quoteIfContainsSpace(launcherPath);
    for (const std::wstring& argument : arguments) {
        commandLine << L' ' << quoteIfContainsSpace(argument);
    }
    // CreateProcessW may write into its command-line buffer, so it needs a modifiable string. With
    // no application name given, it takes the program from the first part.
    std::wstring text = commandLine.str();

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        // Read before the statement is made, which makes Windows calls of its own.
        const int error = static_cast<int>(GetLastError());
        UPDATE_EVENT(logging::Error)
            << "Could not start the launcher again: " << util::wideToUtf8(launcherPath)
            << ", error code " << error << ".";
        return;
    }
    // The updater does not wait for the launcher; it only lets go of the handles.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
