// The error-reporting client's operations. A client cannot be configured yet, so nothing
// installs one in logging::sentryClient and the log-message classes never call these; each one
// stops the program rather than lose a breadcrumb or an event without a trace.
#include "utils/SentryAPI.h"

#include <cstdlib>

namespace sentry {

std::string SentryClient::scrub(const std::string&) {
    std::abort();
}

void SentryClient::sendEvent(const logging::LogLevel&, const std::string&) {
    std::abort();
}

} // namespace sentry

namespace sentry::details {

void SentryMessage::addBreadcrumb(SentryBreadCrumb&&) {
    std::abort();
}

} // namespace sentry::details
