// The updater's message box, for a failed update and for an unexpected error.
#pragma once

#include "launcher_lock.h"

#include <string>

inline constexpr wchar_t userMessageCaption[] = L"Ostrel native lancher updater";

// Lets go of the launcher's name first, so that a launcher the user starts while reading the box
// is not taken for a running one; then shows the text with an OK button and returns when the
// user has closed the box.
void showUserMessage(LauncherLock& lock, const std::wstring& text);
