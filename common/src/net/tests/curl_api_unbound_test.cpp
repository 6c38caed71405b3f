// The libcurl entry table as the updater has it, never bound: every forwarder answers with
// libcurl's failure value and touches nothing, so no transfer can be set up. This program never
// binds the table.
#include "net/CurlApi.h"
#include "net/NetQueue.h"

#include "logging/tests/capturing_sink.h"

#include <gmock/gmock.h>

namespace ostrel::net {
namespace {

TEST(CurlApiUnbound, EveryForwarderAnswersWithLibcurlsFailureValue) {
    ASSERT_EQ(curlApi.bound, 0);
    // Arguments that would crash any real call: nothing may be done with them.
    char junk[16] = {};
    auto* handle = reinterpret_cast<CURL*>(junk);
    auto* multi = reinterpret_cast<CURLM*>(junk + 4);
    auto* list = reinterpret_cast<curl_slist*>(junk + 8);

    EXPECT_EQ(CurlApi::curl_easy_init(), nullptr);
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_URL, "https://example.com/"),
              CURLE_FAILED_INIT);
    EXPECT_EQ(CurlApi::curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L), CURLE_FAILED_INIT);
    EXPECT_EQ(CurlApi::curl_easy_setopt(nullptr, CURLOPT_RESUME_FROM_LARGE, curl_off_t{7}),
              CURLE_FAILED_INIT);
    EXPECT_EQ(CurlApi::curl_multi_add_handle(multi, handle), CURLM_BAD_HANDLE);
    EXPECT_EQ(CurlApi::curl_multi_add_handle(nullptr, nullptr), CURLM_BAD_HANDLE);
    EXPECT_EQ(CurlApi::curl_multi_remove_handle(multi, handle), CURLM_BAD_HANDLE);
    EXPECT_EQ(CurlApi::curl_multi_remove_handle(nullptr, nullptr), CURLM_BAD_HANDLE);
    EXPECT_EQ(CurlApi::curl_slist_append(nullptr, "A:1"), nullptr);
    EXPECT_EQ(CurlApi::curl_slist_append(list, "A:1"), nullptr);
    EXPECT_EQ(CurlApi::curl_version_info(CURLVERSION_TENTH), nullptr);
    CurlApi::curl_easy_cleanup(nullptr);
    CurlApi::curl_easy_cleanup(handle);
    CurlApi::curl_slist_free_all(nullptr);
    CurlApi::curl_slist_free_all(list);
    for (const char byte : junk) {
        EXPECT_EQ(byte, 0);
    }
}

TEST(CurlApiUnbound, GetinfoLeavesTheAnswerPlaceAsTheCallerSetIt) {
    curl_tlssessioninfo session{};
    curl_tlssessioninfo* answer = &session;
    CURL_IGNORE_DEPRECATION(
        EXPECT_EQ(CurlApi::curl_easy_getinfo(nullptr, CURLINFO_TLS_SESSION, &answer),
                  CURLE_FAILED_INIT);)
    EXPECT_EQ(answer, &session);
    answer = nullptr;
    CURL_IGNORE_DEPRECATION(
        EXPECT_EQ(CurlApi::curl_easy_getinfo(nullptr, CURLINFO_TLS_SESSION, &answer),
                  CURLE_FAILED_INIT);)
    EXPECT_EQ(answer, nullptr);
}

CURLMcode multiStub(CURLM*, CURL*) {
    return CURLM_OK;
}
CURLcode setoptStub(CURL*, CURLoption, ...) {
    return CURLE_OK;
}
CURLcode getinfoStub(CURL*, CURLINFO, ...) {
    return CURLE_OK;
}

TEST(CurlApiUnbound, BindRefusesATableWithAnEntryMissing) {
    // Every entry but curl_version_info: the table must stay unbound.
    CurlApi::Entries entries;
    entries.multi_add_handle = &multiStub;
    entries.multi_remove_handle = &multiStub;
    entries.easy_init = [] { return static_cast<CURL*>(nullptr); };
    entries.easy_cleanup = [](CURL*) {};
    entries.easy_setopt = &setoptStub;
    entries.easy_getinfo = &getinfoStub;
    entries.slist_append = [](curl_slist*, const char*) {
        return static_cast<curl_slist*>(nullptr);
    };
    entries.slist_free_all = [](curl_slist*) {};
    EXPECT_FALSE(CurlApi::bind(entries));
    EXPECT_EQ(curlApi.bound, 0);
    EXPECT_EQ(curlApi.entries.multi_add_handle, nullptr);
    EXPECT_EQ(CurlApi::curl_multi_add_handle(nullptr, nullptr), CURLM_BAD_HANDLE);
}

class UnboundEntryTest : public logging::testing::CapturingSinkTest {
protected:
    NetRequestInternal entry;
    CURLM* const multi = nullptr;
};

TEST_F(UnboundEntryTest, StartReturnsOneAndLeavesTheHandleNull) {
    auto request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.com/");
    request->body = "payload";
    request->headers["A"] = "1";
    request->pinnedKeyHashes = {"k"};
    entry.request = request;
    entry.readPosition = 5;
    EXPECT_EQ(entry.start("agent/1.0", multi), 1);
    EXPECT_EQ(entry.easy, nullptr);
    EXPECT_EQ(entry.headerList, nullptr);
    EXPECT_EQ(entry.readPosition, 0u);
    entry.stop(multi);
    EXPECT_EQ(entry.easy, nullptr);
    EXPECT_THAT(lines, ::testing::IsEmpty());
}

TEST_F(UnboundEntryTest, CreateEasyHandleReturnsNullAndWritesNothing) {
    entry.request = std::make_shared<NetRequest>(RequestMethod::Get, "https://example.com/");
    entry.errorBuffer[0] = 'x';
    EXPECT_EQ(createEasyHandle(entry, "agent/1.0"), nullptr);
    EXPECT_EQ(entry.errorBuffer[0], 'x');
    EXPECT_EQ(entry.headerList, nullptr);
    EXPECT_THAT(lines, ::testing::IsEmpty());
}

} // namespace
} // namespace ostrel::net
