// The error-reporting client's operations: scrubbing, the event template's breadcrumbs and event
// ids, and the sending of one event. They are a unit of their own so that a test program of the
// log-message classes can link a double of the three operations that those classes call
// (scrub, addBreadcrumb, sendEvent) in their place; nothing else in the library calls into it.
#include "utils/SentryAPI.h"

#include "logging/log_message.h"
#include "net/NetQueue.h"
#include "net/NetRequest.h"
#include "reflection/json_writer.h"
#include "utils/sentry_schema.h"

#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

namespace sentry {

namespace {

constexpr size_t keptBreadcrumbs = 300;

// The source position in the line's header: the text between the last ": " before the first "]"
// and that "]". Empty when the line has no "]" or no ": " before it.
std::string culpritOf(const std::string& line) {
    const size_t close = line.find(']');
    if (close == std::string::npos || close < 2) {
        return {};
    }
    const size_t separator = line.rfind(": ", close - 2);
    if (separator == std::string::npos) {
        return {};
    }
    return line.substr(separator + 2, close - (separator + 2));
}

// The culprit, one blank and what follows the header of the scrubbed line (past "]" and the
// blank after it); the scrubbed line itself when nothing follows, or the culprit when the
// scrubbed line is empty.
std::string eventTextOf(const std::string& scrubbed, const std::string& culprit) {
    const size_t close = scrubbed.find(']');
    if (close != std::string::npos && close + 2 < scrubbed.size()) {
        return culprit + " " + scrubbed.substr(close + 2);
    }
    return scrubbed.empty() ? culprit : scrubbed;
}

} // namespace

std::string SentryClient::scrub(const std::string& text) {
    std::lock_guard<std::mutex> lock(scrubListMutex);
    return applyScrubList(text, scrubList, "...");
}

void SentryClient::sendEvent(const logging::LogLevel& level, const std::string& text) {
    if (!enabled) {
        return;
    }
    if (backOffDeadline.load() >= currentUnixMilliseconds()) {
        return;
    }
    auto request =
        std::make_shared<ostrel::net::NetRequest>(ostrel::net::RequestMethod::Post, storeUrl);
    request->setContentType("application/json");
    request->timeoutMs = 20000;
    request->clientId = sentryClientId;
    request->headers["X-Sentry-Auth"] = makeAuthHeader(projectKey, sentryClientId);
    request->setHandler(makeSentryHandler(&backOffDeadline));

    const std::string scrubbed = scrub(text);
    // Both come from the line as given: a scrub pattern in the header stays in the culprit.
    const std::string culprit = culpritOf(text);
    std::string eventText = eventTextOf(scrubbed, culprit);
    {
        std::lock_guard<std::mutex> lock(templateMutex);
        eventTemplate.newEventId();
        eventTemplate.setCulprit(culprit);
        eventTemplate.setMessage(std::move(eventText));
        eventTemplate.setLevel(logging::levelName(level));
        std::ostringstream body;
        body << reflection::toJson(*details::typeOfSentryMessage(), &eventTemplate);
        request->body = body.str();
    }
    queue->enqueue(request);
}

std::string makeAuthHeader(const std::string& key, const std::string& clientId) {
    return "Sentry sentry_version=7, sentry_key=" + key + ", sentry_client=" + clientId;
}

std::string applyScrubList(const std::string& text, std::vector<std::string> patterns,
                           const std::string& replacement) {
    std::string result = text;
    for (const std::string& pattern : patterns) {
        result = replaceAll(result, pattern, replacement);
    }
    return result;
}

std::string replaceAll(const std::string& subject, const std::string& pattern,
                       const std::string& replacement) {
    std::string result = subject;
    if (pattern.empty()) {
        return result;
    }
    for (size_t at = result.find(pattern); at != std::string::npos;
         at = result.find(pattern, at + replacement.size())) {
        result.replace(at, pattern.size(), replacement);
    }
    return result;
}

} // namespace sentry

namespace sentry::details {

void SentryMessage::addBreadcrumb(SentryBreadCrumb&& crumb) {
    std::vector<SentryBreadCrumb>& values = breadcrumbs["values"];
    values.push_back(std::move(crumb));
    if (values.size() > keptBreadcrumbs) {
        values.erase(values.begin());
    }
}

void SentryMessage::newEventId() {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string id(32, '4');
    for (size_t i = 0; i < id.size(); ++i) {
        if (i == 12) {
            continue;
        }
        // A generator seeded afresh from the device for every digit; its four highest bits.
        std::random_device device;
        std::mt19937 generator(device());
        id[i] = hexDigits[generator() >> 28];
    }
    setEventId(std::move(id));
    culprit.clear();
    message.reset();
    using namespace std::chrono;
    setTimestamp(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace sentry::details
