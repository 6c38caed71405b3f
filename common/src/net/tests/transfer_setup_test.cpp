// The set-up of a transfer handle, read off the recording table: every option in its order with
// its value, for each method and each kind of request content, and the TLS back-end step.
#include "log_line.h"
#include "recording_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace ostrel::net::testing {
namespace {

using logging::testing::RecordedCall;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the set-up of a transfer handle by the libcurl calls it makes, in their order. A test
// fills the fixture's entry and its request, calls setUp, which runs createEasyHandle, and
// compares the recorded calls with a list joined from shared blocks: opening, the options of this
// request, upload for methods that send a body, the read settings and the TLS query. Recorder,
// entry and log lines are shared state, so a test that runs several cases resets the recorder
// before each one.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Protocol, limits, redirects, callbacks and their data, address, protocols, resolving,
// encodings and the cookie engine: the same for every request.
std::vector<std::string> opening(const std::string& url) {
    // The address changes only the text of one entry, never the number of entries. Tests rely on
    // this when they use opening("").size(), here 21, as the index of the first call that depends
    // on the request.
    return {"init",
            "setopt HTTP_VERSION=2",
            "setopt ERRORBUFFER=errorBuffer",
            "setopt USERAGENT=\"agent/1.0\"",
            "setopt LOW_SPEED_TIME=60",
            "setopt LOW_SPEED_LIMIT=30",
            "setopt FOLLOWLOCATION=1",
            "setopt WRITEFUNCTION=onCurlWrite",
            "setopt XFERINFOFUNCTION=onCurlProgress",
            "setopt NOPROGRESS=0",
            "setopt HEADERFUNCTION=onCurlHeader",
            "setopt HEADERDATA=entry",
            "setopt URL=\"" + url + "\"",
            "setopt PROTOCOLS=3",
            "setopt REDIR_PROTOCOLS=3",
            "setopt WRITEDATA=entry",
            "setopt XFERINFODATA=entry",
            "setopt PRIVATE=entry",
            "setopt IPRESOLVE=0",
            "setopt ACCEPT_ENCODING=\"\"",
            "setopt COOKIEFILE=\"\""};
}

// Expected for POST and PUT, between the header list and the read settings. UPLOAD alone would
// make libcurl send PUT, so the method name has to follow it. The seek pair lets libcurl rewind
// the body when it must send it again.
std::vector<std::string> upload(const std::string& method) {
    return {"setopt UPLOAD=1", "setopt CUSTOMREQUEST=\"" + method + "\"", "setopt SEEKDATA=entry",
            "setopt SEEKFUNCTION=onCurlSeek"};
}

// Expected for every method, also when there is no body; the size is then 0.
std::vector<std::string> readSettings(size_t bodySize) {
    return {"setopt READDATA=entry", "setopt READFUNCTION=onCurlRead",
            "setopt INFILESIZE=" + std::to_string(bodySize)};
}

// The query ends the set-up unless it reports a back end that needs more options. Only
// TlsBackEndStep expects calls after it.
const std::vector<std::string> tlsQuery = {"getinfo TLS_SESSION"};

class TransferSetupTest : public RecordingCurlTest {
protected:
    // Replaces the whole request, so it has to come before any change made through request();
    // earlier settings and references belong to the old object.
    void makeRequest(RequestMethod method, const std::string& url) {
        entry->request = std::make_shared<NetRequest>(method, url);
    }
    NetRequest& request() { return *entry->request; }
    CURL* setUp() { return createEasyHandle(*entry, "agent/1.0"); }
};

TEST_F(TransferSetupTest, GetWithNothingSet) {
    // A planted character, so that the zero found after the set-up proves that the buffer was
    // cleared and was not merely empty from the start.
    entry->errorBuffer[0] = 'x';
    EXPECT_EQ(setUp(), recordedHandle(1));
    EXPECT_EQ(calls(), join({opening("https://example.com/"),
                             {"setopt HTTPHEADER=null"},
                             readSettings(0),
                             tlsQuery}));
    EXPECT_EQ(entry->errorBuffer[0], 0);
    EXPECT_EQ(entry->headerList, nullptr);
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(TransferSetupTest, PostWithEverythingSet) {
    makeRequest(RequestMethod::Post, "https://o1.ingest.example.net/api/5/store/");
    // Seven bytes, the number that readSettings(7) expects below.
    request().body = R"({"a":1})";
    request().setContentType("application/json");
    request().headers["X-Sentry-Auth"] = "Sentry sentry_version=7";
    // A header with an empty value is left out: no slist_append is expected for it, and the
    // finished list has two entries, not three.
    request().headers["X-Unset"] = "";
    // Given with session first, but lang is expected first: the cookies are set in the order of
    // their names, one COOKIELIST call for each.
    request().cookies = {{"session", "s1"}, {"lang", "en"}};
    // Both hashes go into a single option, each with the prefix sha256// and with a semicolon
    // between them.
    request().pinnedKeyHashes = {"AAAA=", "BBBB="};
    request().timeoutMs = 20000;
    // Larger than 4294967295, so the offset does not fit in 32 bits; it must reach libcurl whole,
    // through the option that takes a curl_off_t.
    request().setResumeOffset(5'000'000'000);

    EXPECT_EQ(setUp(), recordedHandle(1));
    // The order matters as much as the values: pins, cookies, time limit, headers, resume offset,
    // then the body. The content type is the first header of the list. A cookie line has seven
    // fields separated by tabs, with the host of the address first and the name and value last.
    EXPECT_EQ(
        calls(),
        join({opening("https://o1.ingest.example.net/api/5/store/"),
              {"setopt PINNEDPUBLICKEY=\"sha256//AAAA=;sha256//BBBB=\"",
               "setopt COOKIELIST=\"o1.ingest.example.net\\tTRUE\\t/\\tFALSE\\t0\\tlang\\ten\"",
               "setopt COOKIELIST=\"o1.ingest.example.net\\tTRUE\\t/\\tFALSE\\t0\\tsession\\ts1\"",
               "setopt TIMEOUT_MS=20000", "slist_append \"Content-Type:application/json\"",
               "slist_append \"X-Sentry-Auth:Sentry sentry_version=7\"",
               "setopt HTTPHEADER=list[Content-Type:application/json,X-Sentry-Auth:Sentry "
               "sentry_version=7]",
               "setopt RESUME_FROM_LARGE=(off_t)5000000000"},
              upload("POST"),
              readSettings(7),
              tlsQuery}));
    // Asserted, as the next line reads through the pointer.
    ASSERT_NE(entry->headerList, nullptr);
    EXPECT_STREQ(entry->headerList->data, "Content-Type:application/json");
    // libcurl does not copy a header list, so both nodes must still be alive after the set-up,
    // held by the entry until the transfer is over.
    EXPECT_EQ(recordingCurl().liveListNodes, 2);
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(TransferSetupTest, PutWithBodyAndOneHeader) {
    // The port belongs to the address and is passed on unchanged. No content type is set here, so
    // the list holds the one header alone.
    makeRequest(RequestMethod::Put, "http://127.0.0.1:8080/upload");
    request().body = std::string(1000, 'p');
    request().headers["A"] = "1";
    setUp();
    EXPECT_EQ(calls(), join({opening("http://127.0.0.1:8080/upload"),
                             {"slist_append \"A:1\"", "setopt HTTPHEADER=list[A:1]"},
                             upload("PUT"),
                             readSettings(1000),
                             tlsQuery}));
}

TEST_F(TransferSetupTest, DeleteSendsNoBodyButGetsTheReadSettings) {
    makeRequest(RequestMethod::Delete, "https://example.com/item/7");
    // Seven characters. INFILESIZE is still 7, but without UPLOAD libcurl does not send them; only
    // the method name is set.
    request().body = "ignored";
    setUp();
    EXPECT_EQ(calls(), join({opening("https://example.com/item/7"),
                             {"setopt HTTPHEADER=null", "setopt CUSTOMREQUEST=\"DELETE\""},
                             readSettings(7),
                             tlsQuery}));
}

TEST_F(TransferSetupTest, NoTimeLimitAndNoResumeForZeroOrLess) {
    // Zero and two negative offsets, the last one below the 32-bit range, must all leave
    // RESUME_FROM_LARGE out of the calls.
    for (const int64_t offset : {int64_t{0}, int64_t{-1}, int64_t{-5'000'000'000}}) {
        SCOPED_TRACE(offset);
        resetRecordingCurl();
        // The reset also drops the names under which the recorder prints known addresses. Without
        // them the calls would not show "entry" and "errorBuffer", and no comparison with opening
        // could match.
        recordingCurl().names = {{entry.get(), "entry"}, {entry->errorBuffer, "errorBuffer"}};
        request().timeoutMs = 0;
        request().setResumeOffset(offset);
        setUp();
        EXPECT_EQ(calls(), join({opening("https://example.com/"),
                                 {"setopt HTTPHEADER=null"},
                                 readSettings(0),
                                 tlsQuery}));
    }
}

TEST_F(TransferSetupTest, ATimeLimitBeyondTheRangeOfLongIsHeldAtItsLargestValue) {
    // TIMEOUT_MS takes a long, which has 32 bits on Windows and 64 on most other 64-bit platforms,
    // so the expected text depends on the platform.
    const bool longIs32Bits = sizeof(long) == 4;
    struct Case {
        uint32_t timeoutMs;
        const char* where32;
        const char* where64;
    };
    // The third value is the first that a 32-bit long cannot hold: 2147483648 becomes 2147483647
    // there and stays as it is with 64 bits. A plain conversion of the last one would typically
    // give -1.
    const Case cases[] = {
        {1, "1", "1"},
        {2147483647u, "2147483647", "2147483647"},
        {2147483648u, "2147483647", "2147483648"},
        {4294967295u, "2147483647", "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        resetRecordingCurl();
        recordingCurl().names = {{entry.get(), "entry"}, {entry->errorBuffer, "errorBuffer"}};
        request().timeoutMs = c.timeoutMs;
        setUp();
        // Without pins and cookies the time limit is the first call after the opening block, at
        // index 21.
        EXPECT_EQ(calls()[opening("").size()],
                  std::string("setopt TIMEOUT_MS=") + (longIs32Bits ? c.where32 : c.where64));
    }
}

TEST_F(TransferSetupTest, ACookieOfAnAddressWithoutHostHasAnEmptyDomain) {
    makeRequest(RequestMethod::Get, "HTTPS://example.com/");
    request().cookies = {{"a", "1"}};
    setUp();
    // The domain is the first field of the line, so an empty one leaves the text starting with a
    // tab.
    EXPECT_EQ(calls()[opening("").size()], "setopt COOKIELIST=\"\\tTRUE\\t/\\tFALSE\\t0\\ta\\t1\"");
}

TEST_F(TransferSetupTest, ARefusedPinIsLoggedAsAnErrorEventAndTheSetUpGoesOn) {
    install();
    makeRequest(RequestMethod::Post, "https://example.com/");
    request().pinnedKeyHashes = {"AAAA="};
    // The recorder still notes a call that it makes fail, so the option appears in the expected
    // list.
    recordingCurl().failingOptions[CURLOPT_PINNEDPUBLICKEY] = CURLE_NOT_BUILT_IN;
    EXPECT_EQ(setUp(), recordedHandle(1));
    EXPECT_EQ(calls(), join({opening("https://example.com/"),
                             {"setopt PINNEDPUBLICKEY=\"sha256//AAAA=\"", "setopt HTTPHEADER=null"},
                             upload("POST"),
                             readSettings(0),
                             tlsQuery}));
    EXPECT_THAT(lines, ElementsAre(IsNetQueueLine(
                           "Error", "NetQueue: failed to pin certificates... we are slightly less "
                                    "safe.")));
    // An event, and no breadcrumb.
    ASSERT_EQ(clientCalls().size(), 1u);
    // The event is the only call, with no Scrub before it, unlike the breadcrumbs in
    // TlsBackEndStep.
    EXPECT_EQ(clientCalls()[0].kind, RecordedCall::SendEvent);
    EXPECT_EQ(clientCalls()[0].level, logging::Error);
    EXPECT_EQ(clientCalls()[0].text, lines[0]);
}

TEST_F(TransferSetupTest, NoHandleFromLibcurlEndsTheSetUpAtOnce) {
    recordingCurl().initFails = true;
    // With a header present, a set-up that went on without a handle would show up as a
    // slist_append.
    request().headers["A"] = "1";
    entry->errorBuffer[0] = 'x';
    EXPECT_EQ(setUp(), nullptr);
    EXPECT_THAT(calls(), ElementsAre("init"));
    // The planted character is still there: the buffer is not touched before a handle exists.
    EXPECT_EQ(entry->errorBuffer[0], 'x');
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(TransferSetupTest, AFailedHeaderAppendReleasesEverythingAndGivesNoHandle) {
    request().headers = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
    // Counted from zero, so the second append fails. A failed curl_slist_append returns null and
    // leaves the old list alone, which the caller must then free: A is released, C is never tried
    // and HTTPHEADER is never set.
    recordingCurl().failingAppend = 1;
    EXPECT_EQ(setUp(), nullptr);
    EXPECT_EQ(calls(), join({opening("https://example.com/"),
                             {"slist_append \"A:1\"", "slist_append \"B:2\"",
                              "slist_free_all list[A:1]", "cleanup H1"}}));
    // The entry must not keep a pointer to the freed list, or a later clean-up would free it
    // twice.
    EXPECT_EQ(entry->headerList, nullptr);
    EXPECT_EQ(recordingCurl().liveListNodes, 0);
    EXPECT_THAT(recordingCurl().liveHandles, IsEmpty());
}

TEST_F(TransferSetupTest, ALineThatCannotBeWrittenPassesToTheCallerAfterTheHandleIsCleanedUp) {
    curl_version_info_data v743{};
    v743.version_num = 0x072B00;
    struct Case {
        const char* name;
        bool pinRefused;
        CURLcode tlsResult;
        bool tlsEmpty;
        curl_sslbackend backend;
        bool headerListSet;
    };
    const Case cases[] = {
        {"refused pin", true, CURLE_OK, false, CURLSSLBACKEND_OPENSSL, false},
        {"failed TLS-session query", false, CURLE_UNKNOWN_OPTION, false, CURLSSLBACKEND_NONE, true},
        {"empty TLS-session answer", false, CURLE_OK, true, CURLSSLBACKEND_NONE, true},
        {"Schannel 7.43", false, CURLE_OK, false, CURLSSLBACKEND_SCHANNEL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecordingCurl();
        entry = std::make_unique<NetRequestInternal>();
        entry->request = std::make_shared<NetRequest>(RequestMethod::Get, "https://example.com/");
        request().headers["A"] = "1";
        if (c.pinRefused) {
            request().pinnedKeyHashes = {"AAAA="};
            recordingCurl().failingOptions[CURLOPT_PINNEDPUBLICKEY] = CURLE_NOT_BUILT_IN;
        }
        recordingCurl().getinfoResult = c.tlsResult;
        recordingCurl().writeTlsAnswer = c.tlsResult == CURLE_OK;
        recordingCurl().emptyTlsAnswer = c.tlsEmpty;
        recordingCurl().tlsSession.backend = c.backend;
        recordingCurl().versionRecord = &v743;
        sinkFails = true;

        EXPECT_THROW(setUp(), logging::testing::SinkFailure);
        EXPECT_EQ(recordingCurl().createdHandles, 1);
        EXPECT_EQ(std::count(calls().begin(), calls().end(), "cleanup H1"), 1);
        EXPECT_THAT(recordingCurl().liveHandles, IsEmpty());
        // A list that was set on the handle stays with the entry, which releases it.
        EXPECT_EQ(entry->headerList != nullptr, c.headerListSet);
        entry.reset();
        EXPECT_EQ(recordingCurl().liveListNodes, 0);
    }
}

TEST_F(TransferSetupTest, TlsBackEndStep) {
    // One byte for each part of the version: 0x072B00 is 7, 0x2B = 43 and 0, so 7.43.0; likewise
    // 0x4D is 77 and 0x50 is 80.
    curl_version_info_data v743{}, v750{}, v780{}, v744{}, v777{};
    v743.version_num = 0x072B00;
    v744.version_num = 0x072C00;
    v750.version_num = 0x073200;
    v777.version_num = 0x074D00;
    v780.version_num = 0x075000;
    const std::string noRevoke =
        "Curl version is older than 7.44.0. Not setting CURLSSLOPT_NO_REVOKE";
    const std::string strong =
        "Curl version is older than 7.77.0. Not setting SCH_USE_STRONG_CRYPTO";
    // One answer to the TLS query and what must follow from it: written says whether the query
    // stores a session at all, after lists the calls expected behind the query, and logged holds
    // the level and text of each line.
    struct Case {
        const char* name;
        CURLcode result;
        bool written;
        bool empty;
        curl_sslbackend backend;
        curl_version_info_data* version;
        std::vector<std::string> after;
        std::vector<std::pair<std::string, std::string>> logged;
    };
    // Both bounds include their own version: 7.44 already sets SSL_OPTIONS and 7.77 already sets
    // the cipher list. The version is asked for anew before each of the two, hence two
    // version_info calls even when neither is set. A missing version record counts as older than
    // both. A query that succeeds but stores nothing must give the same warning as an empty
    // session.
    const Case cases[] = {
        {"query failed",
         CURLE_UNKNOWN_OPTION,
         false,
         false,
         CURLSSLBACKEND_NONE,
         &v780,
         {},
         {{"Error", "Unable to get SSL session info. Failed with result: 48"}}},
        {"empty answer",
         CURLE_OK,
         true,
         true,
         CURLSSLBACKEND_NONE,
         &v780,
         {},
         {{"Warning", "Successfully got SSL session info, but it is empty."}}},
        {"nothing written",
         CURLE_OK,
         false,
         false,
         CURLSSLBACKEND_NONE,
         &v780,
         {},
         {{"Warning", "Successfully got SSL session info, but it is empty."}}},
        {"Schannel 7.43",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         &v743,
         {"version_info 9", "version_info 9"},
         {{"Warning", noRevoke}, {"Warning", strong}}},
        {"Schannel 7.44",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         &v744,
         {"version_info 9", "setopt SSL_OPTIONS=2", "version_info 9"},
         {{"Warning", strong}}},
        {"Schannel 7.50",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         &v750,
         {"version_info 9", "setopt SSL_OPTIONS=2", "version_info 9"},
         {{"Warning", strong}}},
        {"Schannel 7.77",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         &v777,
         {"version_info 9", "setopt SSL_OPTIONS=2", "version_info 9",
          "setopt SSL_CIPHER_LIST=\"SCH_USE_STRONG_CRYPTO\""},
         {}},
        {"Schannel 7.80",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         &v780,
         {"version_info 9", "setopt SSL_OPTIONS=2", "version_info 9",
          "setopt SSL_CIPHER_LIST=\"SCH_USE_STRONG_CRYPTO\""},
         {}},
        {"Schannel without a version record",
         CURLE_OK,
         true,
         false,
         CURLSSLBACKEND_SCHANNEL,
         nullptr,
         {"version_info 9", "version_info 9"},
         {{"Warning", noRevoke}, {"Warning", strong}}},
        {"OpenSSL", CURLE_OK, true, false, CURLSSLBACKEND_OPENSSL, &v780, {}, {}},
        {"GnuTLS", CURLE_OK, true, false, CURLSSLBACKEND_GNUTLS, &v780, {}, {}},
    };
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecordingCurl();
        // Lines and client calls pile up across cases, and the recorder's reset is separate from
        // them; the counts below hold only if both start empty.
        lines.clear();
        clientCalls().clear();
        RecordingCurl& curl = recordingCurl();
        curl.names = {{entry.get(), "entry"}, {entry->errorBuffer, "errorBuffer"}};
        curl.getinfoResult = c.result;
        curl.writeTlsAnswer = c.written;
        curl.emptyTlsAnswer = c.empty;
        curl.tlsSession.backend = c.backend;
        curl.versionRecord = c.version;

        EXPECT_EQ(setUp(), recordedHandle(1)) << "the handle is returned in every case";
        EXPECT_EQ(calls(), join({opening("https://example.com/"),
                                 {"setopt HTTPHEADER=null"},
                                 readSettings(0),
                                 tlsQuery,
                                 c.after}));
        // Asserted, because the loop indexes the expected lines by the position of the actual
        // ones.
        ASSERT_EQ(lines.size(), c.logged.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_THAT(lines[i], IsNetQueueLine(c.logged[i].first, c.logged[i].second));
        }
        // Each line is a breadcrumb of the network category, scrubbed first; none is an event.
        ASSERT_EQ(clientCalls().size(), 2 * lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(clientCalls()[2 * i].kind, RecordedCall::Scrub);
            EXPECT_EQ(clientCalls()[2 * i].text, lines[i]);
            const RecordedCall& add = clientCalls()[2 * i + 1];
            EXPECT_EQ(add.kind, RecordedCall::AddBreadcrumb);
            EXPECT_EQ(add.breadcrumb.message, lines[i]);
            EXPECT_EQ(add.breadcrumb.category, "network");
            EXPECT_EQ(add.breadcrumb.type, "default");
        }
    }
}

} // namespace
} // namespace ostrel::net::testing
