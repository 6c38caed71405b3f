// A test with the recording libcurl table bound and reset, a capturing log sink, the recording
// error-reporting client ready to be installed, and an entry whose pointers print by name in the
// recorded calls.
#pragma once

#include "recording_curl.h"

#include "logging/tests/recording_sentry_client.h"
#include "net/NetQueue.h"

namespace ostrel::net::testing {

class RecordingCurlTest : public logging::testing::RecordingClientTest {
protected:
    void SetUp() override {
        RecordingClientTest::SetUp();
        bindRecordingCurl();
        resetRecordingCurl();
        entry = std::make_unique<NetRequestInternal>();
        entry->request = std::make_shared<NetRequest>(RequestMethod::Get, "https://example.com/");
        recordingCurl().names = {{entry.get(), "entry"},
                                 {static_cast<ANetRequestInternal*>(entry.get()), "entry"},
                                 {entry->errorBuffer, "errorBuffer"},
                                 {multiHandle(), "multi"}};
    }
    void TearDown() override {
        entry.reset();
        RecordingClientTest::TearDown();
    }

    static CURLM* multiHandle() {
        static char multi;
        return reinterpret_cast<CURLM*>(&multi);
    }
    std::vector<std::string>& calls() { return recordingCurl().calls; }
    static std::vector<logging::testing::RecordedCall>& clientCalls() {
        return RecordingClientTest::calls();
    }

    std::unique_ptr<NetRequestInternal> entry;
};

} // namespace ostrel::net::testing
