/*
 * Answers the client's calls from state at file level that the fixture's methods reset and expose.
 * An operation first takes a snapshot with record, adds what only it knows, and hands the result
 * to keep, which stores it and may throw. Since the state outlives a single test, SetUp clears it,
 * while TearDown drops the pointers to the fixture's client and lines. Tests call install before a
 * statement if the client should hear of it.
 */
#include "recording_sentry_client.h"

#include "held_elsewhere.h"
#include "logging/log_message.h"

#include <mutex>

namespace logging::testing {

namespace {

std::vector<RecordedCall> recorded;
std::optional<RecordedCall::Kind> failing;
const std::vector<std::string>* observedLines = nullptr;
sentry::SentryClient* installedClient = nullptr;

// Takes the snapshot before anything is stored or thrown, so the lock flags show what the caller
// held on entry. Without an installed client the two flags for its own mutexes stay false.
RecordedCall record(RecordedCall::Kind kind, const std::string& text) {
    RecordedCall call;
    call.kind = kind;
    call.text = text;
    if (installedClient != nullptr) {
        call.templateMutexHeld = heldElsewhere(installedClient->templateMutex);
        call.scrubListMutexHeld = heldElsewhere(installedClient->scrubListMutex);
    }
    call.clientPointerMutexHeld = heldElsewhere(sentryClientMutex);
    call.linesWritten = observedLines != nullptr ? observedLines->size() : 0;
    return call;
}

void keep(RecordedCall&& call) {
    const RecordedCall::Kind kind = call.kind;
    // Stored before the throw, so a call that fails still shows up in calls(). An empty failing
    // equals no kind, so nothing throws then.
    recorded.push_back(std::move(call));
    if (failing == kind) {
        throw ClientFailure();
    }
}

} // namespace

std::string doubleScrub(const std::string& text) {
    std::string result = text;
    // The search resumes after the three dots just written. In "a secret" the match at 2 gives "a
    // ..." and the next search starts at 5, the end of the text.
    for (size_t at = result.find("secret"); at != std::string::npos;
         at = result.find("secret", at + 3)) {
        result.replace(at, 6, "...");
    }
    return result;
}

void RecordingClientTest::SetUp() {
    CapturingSinkTest::SetUp();
    recorded.clear();
    failing.reset();
    observedLines = &lines;
}

void RecordingClientTest::TearDown() {
    uninstall();
    observedLines = nullptr;
    CapturingSinkTest::TearDown();
}

void RecordingClientTest::install() {
    std::lock_guard<std::mutex> lock(sentryClientMutex);
    sentryClient = &client;
    // A second pointer lets record find the client's mutexes without locking sentryClientMutex,
    // which its caller may be holding.
    installedClient = &client;
}

void RecordingClientTest::uninstall() {
    std::lock_guard<std::mutex> lock(sentryClientMutex);
    sentryClient = nullptr;
    installedClient = nullptr;
}

std::vector<RecordedCall>& RecordingClientTest::calls() {
    return recorded;
}

std::optional<RecordedCall::Kind>& RecordingClientTest::failingCall() {
    return failing;
}

} // namespace logging::testing

namespace sentry {

std::string SentryClient::scrub(const std::string& text) {
    logging::testing::keep(logging::testing::record(logging::testing::RecordedCall::Scrub, text));
    return logging::testing::doubleScrub(text);
}

void SentryClient::sendEvent(const logging::LogLevel& level, const std::string& text) {
    logging::testing::RecordedCall call =
        logging::testing::record(logging::testing::RecordedCall::SendEvent, text);
    call.level = level;
    logging::testing::keep(std::move(call));
}

} // namespace sentry

namespace sentry::details {

void SentryMessage::addBreadcrumb(SentryBreadCrumb&& crumb) {
    // The message is copied into text here, before the whole breadcrumb is moved away below.
    logging::testing::RecordedCall call =
        logging::testing::record(logging::testing::RecordedCall::AddBreadcrumb, crumb.message);
    call.breadcrumb = std::move(crumb);
    logging::testing::keep(std::move(call));
}

} // namespace sentry::details
