// The updater's message box, answered by the helper that plays the user: while the box is up, the
// launcher's name is free, so a launcher started then is not taken for a running one.
#include "updater_run.h"
#include "user_message.h"

#include <gtest/gtest.h>

namespace tollwick::testing {
namespace {

class UserMessageTest : public TempFolderTest {};

TEST_F(UserMessageTest, TheLauncherNameIsFreeWhileTheBoxIsUp) {
    const std::wstring name = L"TollwickUserMessageTest-" + std::to_wstring(GetCurrentProcessId());
    LauncherLock lock(std::string(name.begin(), name.end()));
    ASSERT_TRUE(lock.tryAcquire());
    const std::wstring boxRecord = in(L"box");
    const std::wstring mutexRecord = in(L"mutex");
    HANDLE user = startMessageBoxCloser(GetCurrentProcessId(), boxRecord, name, mutexRecord);
    ASSERT_NE(user, nullptr);

    showUserMessage(lock, L"Unexpected error has occured, please restart the game.");
    EXPECT_EQ(WaitForSingleObject(user, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(user, &code);
    CloseHandle(user);
    EXPECT_EQ(code, 0u);

    EXPECT_EQ(waitForUtf16File(boxRecord, 0),
              L"Ostrel native lancher updater\n"
              L"Unexpected error has occured, please restart the game.");
    EXPECT_EQ(waitForUtf16File(mutexRecord, 0), std::to_wstring(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace tollwick::testing
