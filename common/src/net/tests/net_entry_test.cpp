// A queue entry's transfer handle over its life: made at each start, taken out and released at
// stop, and whatever is left released with the entry.
#include "recording_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace ostrel::net::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NetEntryTest : public RecordingCurlTest {
protected:
    void SetUp() override {
        RecordingCurlTest::SetUp();
        entry->request->headers["A"] = "1";
    }
    // The recorded calls from the first one equal to `from` on.
    std::vector<std::string> callsFrom(size_t index) {
        return {calls().begin() + static_cast<std::ptrdiff_t>(index), calls().end()};
    }
};

TEST_F(NetEntryTest, StartSetsUpAHandleAndAddsItToTheMultiHandle) {
    recordingCurl().addResult = CURLM_ADDED_ALREADY;
    entry->readPosition = 3;
    EXPECT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_ADDED_ALREADY);
    EXPECT_EQ(entry->easy, recordedHandle(1));
    EXPECT_NE(entry->headerList, nullptr);
    EXPECT_EQ(entry->readPosition, 0u);
    EXPECT_EQ(calls().front(), "init");
    EXPECT_EQ(calls().back(), "multi_add multi H1");
}

TEST_F(NetEntryTest, StartAgainReleasesTheFirstHandleAndListBeforeTheSecondSetUp) {
    ASSERT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_OK);
    const size_t first = calls().size();
    entry->readPosition = 4;
    ASSERT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_OK);
    const auto second = callsFrom(first);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(second[0], "cleanup H1");
    EXPECT_EQ(second[1], "slist_free_all list[A:1]");
    EXPECT_EQ(second[2], "init");
    EXPECT_EQ(second.back(), "multi_add multi H2");
    EXPECT_EQ(entry->easy, recordedHandle(2));
    EXPECT_EQ(entry->readPosition, 0u);
    EXPECT_EQ(recordingCurl().liveListNodes, 1);
    EXPECT_EQ(recordingCurl().liveHandles.size(), 1u);
}

TEST_F(NetEntryTest, StartWithoutAHandleStillAsksTheMultiHandle) {
    recordingCurl().initFails = true;
    recordingCurl().addResult = CURLM_BAD_EASY_HANDLE;
    EXPECT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_BAD_EASY_HANDLE);
    EXPECT_EQ(entry->easy, nullptr);
    EXPECT_THAT(calls(), ElementsAre("init", "multi_add multi null"));
}

TEST_F(NetEntryTest, StopTakesTheHandleOutAndReleasesItButKeepsTheList) {
    ASSERT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_OK);
    const size_t started = calls().size();
    recordingCurl().removeResult = CURLM_BAD_HANDLE; // ignored
    entry->stop(multiHandle());
    EXPECT_THAT(callsFrom(started), ElementsAre("multi_remove multi H1", "cleanup H1"));
    EXPECT_EQ(entry->easy, nullptr);
    EXPECT_NE(entry->headerList, nullptr);

    const size_t stopped = calls().size();
    entry.reset();
    EXPECT_THAT(callsFrom(stopped), ElementsAre("slist_free_all list[A:1]"));
    EXPECT_EQ(recordingCurl().liveListNodes, 0);
}

TEST_F(NetEntryTest, DeletingAStartedEntryReleasesTheHandleAndTheListThenTheRequest) {
    ASSERT_EQ(entry->start("agent/1.0", multiHandle()), CURLM_OK);
    const std::weak_ptr<NetRequest> request = entry->request;
    const size_t started = calls().size();
    std::unique_ptr<ANetRequestInternal> asQueued(entry.release());
    asQueued.reset();
    EXPECT_THAT(callsFrom(started), ElementsAre("cleanup H1", "slist_free_all list[A:1]"));
    EXPECT_TRUE(request.expired());
    EXPECT_EQ(recordingCurl().liveListNodes, 0);
    EXPECT_THAT(recordingCurl().liveHandles, IsEmpty());
}

TEST_F(NetEntryTest, DeletingAFreshEntryReleasesOnlyItsRequest) {
    const std::weak_ptr<NetRequest> request = entry->request;
    entry.reset();
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_TRUE(request.expired());
}

} // namespace
} // namespace ostrel::net::testing
