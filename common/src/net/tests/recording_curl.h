// A libcurl entry table for tests that records every call that reaches it, in order, as text,
// and answers as the test arranges. Pointers print as the names the test gave them, so an
// expected sequence of calls reads like the set-up it checks:
//   "init", "setopt URL=\"https://example.com/\"", "setopt HEADERDATA=entry",
//   "slist_append \"A:1\"", "setopt HTTPHEADER=list[A:1]", "getinfo TLS_SESSION", ...
// Handles are the addresses of a fixed array ("H1", "H2", ...); lists are real node chains, so
// the tests can see what is released.
#pragma once

#include <curl/curl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel::net::testing {

struct RecordingCurl {
    std::vector<std::string> calls;

    // Answers.
    bool initFails = false;
    CURLMcode addResult = CURLM_OK;
    CURLMcode removeResult = CURLM_OK;
    // Options whose setting fails, with the code it fails with.
    std::map<CURLoption, CURLcode> failingOptions;
    CURLcode getinfoResult = CURLE_OK;
    // The answer of CURLINFO_TLS_SESSION: tlsSession, or null when emptyTlsAnswer is set;
    // nothing is written when writeTlsAnswer is cleared.
    bool writeTlsAnswer = true;
    bool emptyTlsAnswer = false;
    curl_tlssessioninfo tlsSession{CURLSSLBACKEND_OPENSSL, nullptr};
    curl_version_info_data* versionRecord = nullptr;
    // The 0-based index of the curl_slist_append call that fails (answers null); -1 for none.
    int failingAppend = -1;

    // What the test calls its pointers (the entry, its error buffer, the multi handle).
    std::map<const void*, std::string> names;

    // State kept by the table.
    std::set<CURL*> liveHandles;
    int createdHandles = 0;
    int appends = 0;
    int liveListNodes = 0;
};

// The recording of the current test; reset by resetRecordingCurl.
RecordingCurl& recordingCurl();
void resetRecordingCurl();
// Binds the table to the recording functions (once per process; later calls do nothing).
void bindRecordingCurl();
// The handle that the n-th curl_easy_init made (1-based).
CURL* recordedHandle(int n);

} // namespace ostrel::net::testing
