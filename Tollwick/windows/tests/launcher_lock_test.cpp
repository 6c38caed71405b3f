// The launcher lock against a mutex of its name held elsewhere, as a running launcher holds it.
#include "launcher_lock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string uniqueName(const char* test) {
    return std::string("TollwickLockTest-") + test + "-" + std::to_string(GetCurrentProcessId());
}

bool nameExists(const std::string& name) {
    HANDLE probe = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (probe == nullptr) {
        return false;
    }
    CloseHandle(probe);
    return true;
}

TEST(LauncherLockTest, WithoutALauncherTheFirstProbeHoldsTheName) {
    const std::string name = uniqueName("free");
    LauncherLock lock(name);
    EXPECT_TRUE(nameExists(name));
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(lock.release());
    EXPECT_FALSE(nameExists(name));
}

TEST(LauncherLockTest, WhileTheLauncherRunsEveryProbeFailsAndKeepsNoHandle) {
    const std::string name = uniqueName("held");
    HANDLE launcher = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(launcher, nullptr);
    {
        LauncherLock lock(name);
        EXPECT_FALSE(lock.tryAcquire());
        EXPECT_FALSE(lock.tryAcquire());
    }
    CloseHandle(launcher);
    // Had the lock kept a handle, the name would still exist.
    EXPECT_FALSE(nameExists(name));
}

// A launcher running with higher rights holds a mutex that this process may not open: it is just
// as present as one whose mutex merely exists.
TEST(LauncherLockTest, ALauncherWhoseMutexMayNotBeOpenedIsPresentToo) {
    const std::string name = uniqueName("denied");
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ACL grantsNothing;
    ASSERT_TRUE(InitializeAcl(&grantsNothing, sizeof grantsNothing, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &grantsNothing, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    HANDLE launcher = CreateMutexA(&attributes, FALSE, name.c_str());
    ASSERT_NE(launcher, nullptr);
    HANDLE refused = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_EQ(refused, nullptr) << "the mutex should not be ours to open";
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    {
        LauncherLock lock(name);
        EXPECT_FALSE(lock.tryAcquire());
    }
    CloseHandle(launcher);
    LauncherLock afterExit(name);
    EXPECT_TRUE(afterExit.tryAcquire());
}

TEST(LauncherLockTest, ProbeSucceedsOnceTheLauncherHasExited) {
    const std::string name = uniqueName("exits");
    HANDLE launcher = CreateMutexA(nullptr, FALSE, name.c_str());
    LauncherLock lock(name);
    EXPECT_FALSE(lock.tryAcquire());
    CloseHandle(launcher);
    EXPECT_TRUE(lock.tryAcquire());
    // While held, a launcher starting now finds the name taken.
    HANDLE late = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(late);
}

TEST(LauncherLockTest, HeldLockAnswersWithoutProbingUntilReleased) {
    const std::string name = uniqueName("noprobe");
    LauncherLock lock(name);
    HANDLE launcher = nullptr;
    {
        // Another process taking the name would make a real probe fail; the held lock does not
        // probe, so it still answers true.
        launcher = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
        ASSERT_NE(launcher, nullptr);
        EXPECT_TRUE(lock.tryAcquire());
    }
    lock.release();
    EXPECT_FALSE(lock.tryAcquire());
    CloseHandle(launcher);
    EXPECT_TRUE(lock.tryAcquire());
}

} // namespace
