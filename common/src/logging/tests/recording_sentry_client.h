// A test double of the error-reporting client. recording_sentry_client.cpp defines the client's
// three operations for the test program that links it (the library's own definitions are then
// not linked in), and the fixture installs a client in sentryClient for the length of a test.
// Every call is recorded with the locks held at the time and the log lines already written; the
// call of the kind set in failingCall then throws ClientFailure.
#pragma once

#include "capturing_sink.h"
#include "logging/log_level.h"
#include "utils/SentryAPI.h"
#include "utils/sentry_records.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace logging::testing {

struct RecordedCall {
    enum Kind { Scrub, AddBreadcrumb, SendEvent };
    Kind kind;
    // The scrub's input, the breadcrumb's message or the event's text.
    std::string text;
    // The event's level.
    LogLevel level = Debug;
    // The breadcrumb handed over.
    sentry::details::SentryBreadCrumb breadcrumb;
    bool templateMutexHeld = false;
    bool scrubListMutexHeld = false;
    bool clientPointerMutexHeld = false;
    // How many log lines the sink had received when the call came.
    size_t linesWritten = 0;
};

// The double's scrub replaces every "secret" by "...".
std::string doubleScrub(const std::string& text);

struct ClientFailure : std::runtime_error {
    ClientFailure() : std::runtime_error("client failed") {}
};

class RecordingClientTest : public CapturingSinkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the fixture's client; TearDown removes it again.
    void install();
    void uninstall();

    static std::vector<RecordedCall>& calls();
    // The kind of call that throws after it is recorded; none while empty. SetUp empties it.
    static std::optional<RecordedCall::Kind>& failingCall();
    sentry::SentryClient client;
};

} // namespace logging::testing
