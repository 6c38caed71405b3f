// A bound table: every forwarder calls its entry with the arguments unchanged and hands back
// what the entry answers.
#include "recording_fixture.h"

#include <gmock/gmock.h>

namespace ostrel::net::testing {
namespace {

using ::testing::ElementsAre;

class CurlApiBoundTest : public RecordingCurlTest {};

TEST_F(CurlApiBoundTest, ForwardersCallThroughAndReturnTheEntrysResult) {
    ASSERT_NE(curlApi.bound, 0);
    CURL* handle = CurlApi::curl_easy_init();
    EXPECT_EQ(handle, recordedHandle(1));

    recordingCurl().addResult = CURLM_OUT_OF_MEMORY;
    EXPECT_EQ(CurlApi::curl_multi_add_handle(multiHandle(), handle), CURLM_OUT_OF_MEMORY);
    recordingCurl().removeResult = CURLM_INTERNAL_ERROR;
    EXPECT_EQ(CurlApi::curl_multi_remove_handle(multiHandle(), handle), CURLM_INTERNAL_ERROR);

    recordingCurl().failingOptions[CURLOPT_URL] = CURLE_OUT_OF_MEMORY;
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_URL, "https://a/"), CURLE_OUT_OF_MEMORY);
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60), CURLE_OK);
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1),
              CURLE_OK);
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onCurlWrite), CURLE_OK);
    // Beyond 32 bits: only the 64-bit form carries it whole to a 32-bit libcurl.
    EXPECT_EQ(
        CurlApi::curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t{5'000'000'000}),
        CURLE_OK);

    recordingCurl().getinfoResult = CURLE_BAD_FUNCTION_ARGUMENT;
    curl_tlssessioninfo* session = nullptr;
    CURL_IGNORE_DEPRECATION(
        EXPECT_EQ(CurlApi::curl_easy_getinfo(handle, CURLINFO_TLS_SESSION, &session),
                  CURLE_BAD_FUNCTION_ARGUMENT);)
    EXPECT_EQ(session, &recordingCurl().tlsSession);

    curl_slist* list = CurlApi::curl_slist_append(nullptr, "A:1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CurlApi::curl_slist_append(list, "B:2"), list);
    CurlApi::curl_slist_free_all(list);
    EXPECT_EQ(recordingCurl().liveListNodes, 0);

    curl_version_info_data record{};
    recordingCurl().versionRecord = &record;
    EXPECT_EQ(CurlApi::curl_version_info(CURLVERSION_TENTH), &record);
    CurlApi::curl_easy_cleanup(handle);

    EXPECT_THAT(calls(),
                ElementsAre("init", "multi_add multi H1", "multi_remove multi H1",
                            "setopt URL=\"https://a/\"", "setopt LOW_SPEED_TIME=60",
                            "setopt HTTP_VERSION=2", "setopt WRITEFUNCTION=onCurlWrite",
                            "setopt RESUME_FROM_LARGE=(off_t)5000000000", "getinfo TLS_SESSION",
                            "slist_append \"A:1\"", "slist_append \"B:2\"",
                            "slist_free_all list[A:1,B:2]", "version_info 9", "cleanup H1"));
}

} // namespace
} // namespace ostrel::net::testing
