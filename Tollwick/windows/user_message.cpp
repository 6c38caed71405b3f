/*
 * Drops the launcher lock first, then blocks in an ownerless message box.
 */
#include "user_message.h"

#include <windows.h>

void showUserMessage(LauncherLock& lock, const std::wstring& text) {
    lock.release();
    MessageBoxW(nullptr, text.c_str(), userMessageCaption, MB_OK);
}
