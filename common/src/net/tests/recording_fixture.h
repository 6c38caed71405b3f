// A test with the recording libcurl table bound and reset, a capturing log sink, and an entry
// whose pointers print by name in the recorded calls.
#pragma once

#include "recording_curl.h"

#include "logging/tests/capturing_sink.h"
#include "net/NetQueue.h"

namespace ostrel::net::testing {

class RecordingCurlTest : public logging::testing::CapturingSinkTest {
protected:
    void SetUp() override {
        CapturingSinkTest::SetUp();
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
        CapturingSinkTest::TearDown();
    }

    static CURLM* multiHandle() {
        static char multi;
        return reinterpret_cast<CURLM*>(&multi);
    }
    std::vector<std::string>& calls() { return recordingCurl().calls; }

    std::unique_ptr<NetRequestInternal> entry;
};

} // namespace ostrel::net::testing
