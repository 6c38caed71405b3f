// The updater's message box, answered by the helper that plays the user: while the box is up, the
// launcher's name is free, so a launcher started then is not taken for a running one.
#include "updater_run.h"
#include "user_message.h"

#include "launch_process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tollwick::testing {
namespace {

class UserMessageTest : public TempFolderTest {};

TEST_F(UserMessageTest, TheLauncherNameIsFreeWhileTheBoxIsUp) {
    const std::wstring name = L"TollwickUserMessageTest-" + std::to_wstring(GetCurrentProcessId());
    LauncherLock lock(std::string(name.begin(), name.end()));
    ASSERT_TRUE(lock.tryAcquire());
    const std::wstring boxRecord = in(L"box");
    const std::wstring mutexRecord = in(L"mutex");
    std::wstringstream closer;
    closer << quoteIfContainsSpace(fromLinuxPath(CLOSE_MESSAGE_BOX_EXE)) << L" \""
           << userMessageCaption << L"\" " << GetCurrentProcessId() << L" "
           << quoteIfContainsSpace(boxRecord) << L" 60000 " << name << L" "
           << quoteIfContainsSpace(mutexRecord);
    HANDLE user = startProcess(closer.str());
    ASSERT_NE(user, nullptr);

    showUserMessage(lock, L"Unexpected error has occured, please restart the game.");
    EXPECT_EQ(WaitForSingleObject(user, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(user, &code);
    CloseHandle(user);
    EXPECT_EQ(code, 0u);

    const std::string box = readFile(boxRecord);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(box.data()), box.size() / 2),
              L"Ostrel native lancher updater\n"
              L"Unexpected error has occured, please restart the game.");
    const std::string error = readFile(mutexRecord);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(error.data()), error.size() / 2),
              std::to_wstring(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace tollwick::testing
