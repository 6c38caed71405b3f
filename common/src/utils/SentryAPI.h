// The error-reporting client of a Sentry store endpoint (protocol version 7): it keeps the recent
// breadcrumbs in an event template, turns each event log message into one JSON event posted
// through the request queue, and stops sending while the service asks it to back off. The
// log-message classes feed the client that is installed in logging::sentryClient; nothing in the
// program installs one.
//
// Whoever installs a client sets projectKey, storeUrl, enabled, queue, the scrub list and the
// template's release, platform, tags and extra first, stores its address in logging::sentryClient
// under logging::sentryClientMutex, and keeps it alive while any request it queued lives. The
// queue must accept requests and outlive the client.
#pragma once

#include "logging/log_level.h"
#include "net/NetHandler.h"
#include "utils/sentry_records.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::net {
class NetQueue;
}

namespace sentry {

// The client's identifier on the wire: "sentry-light-native/0.1".
extern const std::string sentryClientId;

class SentryClient {
public:
    // The text with every string of scrubList replaced by "...". Takes scrubListMutex itself.
    std::string scrub(const std::string& text);
    // Turns one finished log line into one queued event request; does nothing while disabled or
    // backing off. The culprit is the source position in the line's header, the event text the
    // culprit and the scrubbed statement text.
    void sendEvent(const logging::LogLevel& level, const std::string& text);

    // Set before the client is installed and left unchanged while it is installed.
    std::string projectKey;
    std::string storeUrl;
    bool enabled = false;
    ostrel::net::NetQueue* queue = nullptr;
    // Milliseconds since 1970-01-01 00:00:00 UTC; no event is sent until the time is past it.
    // Stored only by the reply handling; loaded and stored sequentially consistent.
    std::atomic<int64_t> backOffDeadline{0};

    sentry::details::SentryMessage eventTemplate;
    // Guards eventTemplate. Never held together with scrubListMutex (every path scrubs first);
    // only the once-only registration mutexes of the records are taken under it, and a request is
    // queued only after it is released.
    std::mutex templateMutex;
    std::vector<std::string> scrubList;
    // Guards scrubList; held only inside scrub.
    std::mutex scrubListMutex;
};

// The value of the "X-Sentry-Auth" header.
std::string makeAuthHeader(const std::string& key, const std::string& clientId);
// Each pattern in list order replaced in the result of the ones before it.
std::string applyScrubList(const std::string& text, std::vector<std::string> patterns,
                           const std::string& replacement);
// Every occurrence, left to right and without overlap; inserted text is not searched again. An
// empty pattern changes nothing.
std::string replaceAll(const std::string& subject, const std::string& pattern,
                       const std::string& replacement);

// The handler of one event request: it collects the reply body, reads it as the service's
// acknowledgement, logs every failure, and sets the deadline from a 429 or 503 reply's
// "retry-after" (60 seconds without one). The deadline must outlive the handler.
std::shared_ptr<ostrel::net::NetHandler> makeSentryHandler(std::atomic<int64_t>* deadline);

// Reads the reply into the record and logs each problem under "Deserializing account response":
// members that match no field as warnings, everything else as errors. True when there were
// only such warnings.
[[nodiscard]] bool parsePostResponse(details::PostResponseBody& reply, const std::string& text);

// The system clock in whole milliseconds since 1970-01-01 00:00:00 UTC, truncated.
int64_t currentUnixMilliseconds();

} // namespace sentry
