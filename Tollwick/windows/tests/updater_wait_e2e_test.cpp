// The updater waiting for a launcher that still holds its named mutex.
#include "updater_run.h"

#include "launch_process.h"

#include <gmock/gmock.h>

namespace tollwick::testing {
namespace {

using ::testing::Contains;

class UpdaterWaitTest : public UpdaterRunTest {};

TEST_F(UpdaterWaitTest, LauncherThatExitsWithinTheWaitIsSeenClosed) {
    HANDLE launcherRunning = holdLauncherMutex(2000);
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);
    WaitForSingleObject(launcherRunning, 10000);
    CloseHandle(launcherRunning);

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_GE(run.milliseconds, 1500u);
    EXPECT_LT(run.milliseconds, 5000u);
    ASSERT_GE(run.logTexts.size(), 2u);
    EXPECT_EQ(run.logTexts[1], "Launcher is definitely closed.");
    EXPECT_THAT(run.logTexts, Contains("Update succeeded!"));
}

TEST_F(UpdaterWaitTest, LauncherThatNeverLetsGoIsWaitedForFiveSecondsThenTheUpdateGoesOn) {
    HANDLE launcherRunning = holdLauncherMutex(12000);
    UpdaterRun run = this->run({launcher, newFile, L"--workdir", workDir}, workDir);
    // Ended for good before the next test looks for the launcher's mutex.
    TerminateProcess(launcherRunning, 0);
    WaitForSingleObject(launcherRunning, 10000);
    CloseHandle(launcherRunning);

    EXPECT_EQ(run.exitCode, 0u);
    // Five failed probes, each followed by a one-second pause.
    EXPECT_GE(run.milliseconds, 4900u);
    EXPECT_LT(run.milliseconds, 9000u);
    ASSERT_GE(run.logTexts.size(), 2u);
    EXPECT_EQ(run.logTexts[1], "Launcher isn't closed. :(");
    EXPECT_THAT(run.logTexts, Contains("Update succeeded!"));
    EXPECT_EQ(versionMark(launcher), newVersion);
}

} // namespace
} // namespace tollwick::testing
