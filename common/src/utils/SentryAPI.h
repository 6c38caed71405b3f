// The error-reporting client: it keeps the recent breadcrumbs in an event template and turns
// event log messages into events for the service. The log-message classes feed the client that
// is installed in logging::sentryClient; nothing in the program installs one.
#pragma once

#include "logging/log_level.h"
#include "utils/sentry_records.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::net {
class NetQueue;
}

namespace sentry {

class SentryClient {
public:
    // The text with every string of scrubList replaced by "...". Takes scrubListMutex itself.
    std::string scrub(const std::string& text);
    // Turns one finished log line (never empty) into one queued event request.
    void sendEvent(const logging::LogLevel& level, const std::string& text);

    // Set before the client is installed and left unchanged while it is installed.
    std::string projectKey;
    std::string storeUrl;
    bool enabled = false;
    ostrel::net::NetQueue* queue = nullptr;
    // Milliseconds since 1970-01-01 00:00:00 UTC; no event is sent until the time is past it.
    std::atomic<int64_t> backOffDeadline{0};

    sentry::details::SentryMessage eventTemplate;
    // Guards eventTemplate. Never held together with scrubListMutex (every path scrubs first);
    // only the once-only registration mutexes of the records are taken under it.
    std::mutex templateMutex;
    std::vector<std::string> scrubList;
    // Guards scrubList; held only inside scrub.
    std::mutex scrubListMutex;
};

} // namespace sentry
