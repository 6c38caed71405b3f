// Every line of the swap is also a breadcrumb of category "update" and type "default" for an
// installed error-reporting client, at the line's level and with the line as its message.
#include "update_launcher_files.h"

#include "recording_sentry_client.h"
#include "swap_log.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using logging::testing::RecordedCall;

class UpdateBreadcrumbsTest : public logging::testing::RecordingClientTest {};

TEST_F(UpdateBreadcrumbsTest, EveryLineIsAnUpdateBreadcrumb) {
    install();
    int lastError = 0;
    // The simulation touches no file, so the paths need not exist.
    EXPECT_EQ(updateLauncherFiles(L"C:\\n\\new.exe", L"C:\\l\\Launcher.exe",
                                  L"C:\\l\\Launcher.exe.backup", &lastError, true, ROLLED_BACK),
              ROLLED_BACK);

    std::vector<const RecordedCall*> crumbs;
    for (const RecordedCall& call : calls()) {
        if (call.kind == RecordedCall::AddBreadcrumb) {
            crumbs.push_back(&call);
        }
    }
    ASSERT_EQ(crumbs.size(), lines.size());
    ASSERT_EQ(lines.size(), expectedSwapLines(ROLLED_BACK, {}, "").size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::optional<SwapLine> line = parseSwapLine(lines[i]);
        ASSERT_TRUE(line);
        std::string level = line->level;
        level[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(level[0])));
        const sentry::details::SentryBreadCrumb& crumb = crumbs[i]->breadcrumb;
        EXPECT_EQ(crumb.category, "update");
        EXPECT_EQ(crumb.type, "default");
        EXPECT_EQ(crumb.level, level);
        EXPECT_EQ(crumb.message, lines[i]);
    }
}

} // namespace
