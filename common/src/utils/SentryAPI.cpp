// The error-reporting client's unit: its identifier, the handling of the service's replies with
// the back-off deadline, and the parts that belong to logging (the log-message classes, the
// names of levels and categories, and the process-wide client pointer). The client's own
// operations are in SentryClient.cpp, so a test program can put a double in their place.
//
// The reply handling writes plain log statements, never breadcrumbs or events, so the client's
// own lines do not feed back into it.
#include "utils/SentryAPI.h"

#include "logging/log_message.h"
#include "logging/log_stream.h"
#include "net/NetRequest.h"
#include "reflection/error_scope.h"
#include "reflection/json_reader.h"
#include "reflection/parse_json_strict.h"
#include "reflection/reader_messages.h"
#include "utils/sentry_schema.h"
#include "utils/string_sanitizer.h"
#include "utils/text_conversions.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

// Made during static initialisation before the client pointer's mutex below.
const std::string sentry::sentryClientId = "sentry-light-native/0.1";

namespace logging {

// Made in this order during static initialisation, before anything logs.
std::mutex sentryClientMutex;
sentry::SentryClient* sentryClient = nullptr;

const std::array<std::string, 5> logLevelNames = {"debug", "info", "warning", "error", "fatal"};

const std::array<std::string, 19> logCategoryNames = {
    "startup",          "shutdown", "auth",   "messaging", "game",      "network",
    "analytics",        "product",  "skins",  "thread",    "modeldata", "config",
    "velkarlive",       "test",     "update", "file",      "parsing",   "quillmereservices",
    "franchiseservices"};

sentry::SentryClient* currentSentryClient() {
    std::lock_guard<std::mutex> lock(sentryClientMutex);
    return sentryClient;
}

std::string levelName(const LogLevel& level) {
    const auto index = static_cast<uint32_t>(level);
    return index < logLevelNames.size() ? logLevelNames[index] : "unknown";
}

std::ostream& writeLevelName(std::ostream& out, LogLevel level) {
    switch (level) {
    case Debug:
        return out << "Debug";
    case Info:
        return out << "Info";
    case Warning:
        return out << "Warning";
    case Error:
        return out << "Error";
    case Fatal:
        return out << "Fatal";
    case Count:
        return out << "Count";
    default:
        return out << "INVALID";
    }
}

namespace {

// Like the line header, without the time stamp.
void writeShortPrefix(std::ostream& out, LogLevel level, const char* file, size_t fileLength,
                      int line) {
    out << "[";
    writeLevelName(out, level) << ": " << sourceFileName(file, fileLength) << "(" << line << ")] ";
}

int64_t currentUnixSeconds() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now());
    return now.time_since_epoch().count() / 10'000'000;
}

const std::string& categoryName(LogCategory category) {
    static const std::string unknown = "unknown";
    return category < logCategoryNames.size() ? logCategoryNames[category] : unknown;
}

// The text for the client: the adopted statement's whole line (header and pieces), or the
// short prefix and pieces of a statement that adopted none. Empty when there is nothing to say.
std::string reporterText(bool adopted, LogStream& stream, std::ostringstream& reporterStream) {
    if (adopted) {
        reporterStream << stream.text().str();
    }
    return reporterStream.fail() ? std::string() : reporterStream.str();
}

// The client's part of a statement's end. Whatever it throws (allocation, a lock, the client's
// own failures) drops that breadcrumb or event only: the statement still writes its line, and
// the caller hears nothing of it.
template <typename ClientStep> void reportQuietly(ClientStep step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

} // namespace

void detail::writeText(bool adopted, LogStream& stream, std::ostringstream& reporterStream,
                       const char* text) {
    if (adopted) {
        util::writeSanitized(stream.text(), text);
    } else {
        reporterStream << text;
    }
}

void detail::writeText(bool adopted, LogStream& stream, std::ostringstream& reporterStream,
                       const std::string& text) {
    if (adopted) {
        stream << util::sanitizeString(text);
    } else {
        reporterStream << text;
    }
}

void detail::adoptStatement(bool& adopted, LogStream& stream, std::ostringstream& reporterStream,
                            LogStream&& statement) {
    stream = std::move(statement);
    adopted = true;
    reporterStream.str("");
    reporterStream.clear();
}

BreadcrumbLogMessage::BreadcrumbLogMessage() {
    reporterStream.setstate(std::ios::badbit);
}

BreadcrumbLogMessage::BreadcrumbLogMessage(LogLevel level, const char* file, size_t fileLength,
                                           int line, LogCategory category,
                                           const std::string& type) {
    writeShortPrefix(reporterStream, level, file, fileLength, line);
    breadcrumb = sentry::details::SentryBreadCrumb(levelName(level), currentUnixSeconds(), "",
                                                   categoryName(category), type);
}

BreadcrumbLogMessage::~BreadcrumbLogMessage() noexcept(false) {
    reportQuietly([this] {
        sentry::SentryClient* client = currentSentryClient();
        if (client == nullptr) {
            return;
        }
        std::string text = reporterText(adopted, stream, reporterStream);
        if (text.empty()) {
            return;
        }
        breadcrumb.setMessage(std::move(text));
        std::string scrubbed = client->scrub(breadcrumb.message);
        std::lock_guard<std::mutex> lock(client->templateMutex);
        breadcrumb.setMessage(std::move(scrubbed));
        client->eventTemplate.addBreadcrumb(std::move(breadcrumb));
    });
}

BreadcrumbLogMessage& BreadcrumbLogMessage::adopt(LogStream&& statement) {
    detail::adoptStatement(adopted, stream, reporterStream, std::move(statement));
    return *this;
}

BreadcrumbLogMessage& BreadcrumbLogMessage::operator<<(const char* text) {
    detail::writeText(adopted, stream, reporterStream, text);
    return *this;
}

BreadcrumbLogMessage& BreadcrumbLogMessage::operator<<(const std::string& text) {
    detail::writeText(adopted, stream, reporterStream, text);
    return *this;
}

// A disabled event message records Error as its level.
EventLogMessage::EventLogMessage() : level(Error) {
    reporterStream.setstate(std::ios::badbit);
}

EventLogMessage::EventLogMessage(LogLevel level, const char* file, size_t fileLength, int line)
    : level(level) {
    writeShortPrefix(reporterStream, level, file, fileLength, line);
}

EventLogMessage::~EventLogMessage() noexcept(false) {
    reportQuietly([this] {
        sentry::SentryClient* client = currentSentryClient();
        if (client == nullptr) {
            return;
        }
        const std::string text = reporterText(adopted, stream, reporterStream);
        if (!text.empty()) {
            client->sendEvent(level, text);
        }
    });
}

EventLogMessage& EventLogMessage::adopt(LogStream&& statement) {
    detail::adoptStatement(adopted, stream, reporterStream, std::move(statement));
    return *this;
}

EventLogMessage& EventLogMessage::operator<<(const char* text) {
    detail::writeText(adopted, stream, reporterStream, text);
    return *this;
}

EventLogMessage& EventLogMessage::operator<<(const std::string& text) {
    detail::writeText(adopted, stream, reporterStream, text);
    return *this;
}

BreadcrumbLogMessage makeBreadcrumbLogMessage(LogLevel level, const char* file, size_t fileLength,
                                              int line, LogCategory category,
                                              const std::string& type) {
    if (level == Debug) {
        return BreadcrumbLogMessage();
    }
    return BreadcrumbLogMessage(level, file, fileLength, line, category, type);
}

EventLogMessage makeEventLogMessage(LogLevel level, const char* file, size_t fileLength, int line) {
    if (level == Debug) {
        return EventLogMessage();
    }
    return EventLogMessage(level, file, fileLength, line);
}

} // namespace logging

namespace sentry {

int64_t currentUnixMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

using ostrel::net::NetRequest;

constexpr int64_t defaultBackOffSeconds = 60;

logging::LogStream logLine(logging::LogLevel level, int line) {
    return logging::makeLogStream(level, __FILE__, sizeof __FILE__ - 1, line);
}

// "retry-after" found without regard to ASCII case; the first such field in byte order counts.
const std::string* findRetryAfter(const std::map<std::string, std::string>& headers) {
    for (const auto& [name, value] : headers) {
        if (util::asciiLowerCopy(name) == "retry-after") {
            return &value;
        }
    }
    return nullptr;
}

// The value plus 0.5 truncated toward zero. A value beyond the 64-bit range (an infinity among
// them) is clamped to the range's end on its side rather than overflowing the conversion.
int64_t roundedSeconds(double value) {
    // Stored through memory so that the sum is the same double on every target: the x87 unit of
    // 32-bit x86 would otherwise keep it with extra precision.
    volatile double sum = value + 0.5;
    const double rounded = sum;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (rounded >= limit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded < -limit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

int64_t backOffSeconds(const NetRequest& request) {
    int64_t seconds = defaultBackOffSeconds;
    const std::string* retryAfter = findRetryAfter(request.response.headers);
    if (retryAfter != nullptr && !retryAfter->empty()) {
        // atof's reading (blanks skipped, the longest number prefix, 0 without one), through
        // strtod: the Windows runtime's own atof reads neither "nan" nor "inf".
        const double value = std::strtod(retryAfter->c_str(), nullptr);
        if (!std::isnan(value)) {
            seconds = roundedSeconds(value);
        }
    }
    return seconds;
}

// now + seconds * 1000, clamped to the 64-bit range when it does not fit: a delay too long to
// count gives the latest deadline there is, a negative one too long the earliest.
int64_t deadlineAfter(int64_t now, int64_t seconds) {
    int64_t milliseconds = 0;
    int64_t deadline = 0;
    if (__builtin_mul_overflow(seconds, int64_t{1000}, &milliseconds) ||
        __builtin_add_overflow(now, milliseconds, &deadline)) {
        return seconds > 0 ? std::numeric_limits<int64_t>::max()
                           : std::numeric_limits<int64_t>::min();
    }
    return deadline;
}

class SentryHandler : public ostrel::net::NetHandler {
public:
    explicit SentryHandler(std::atomic<int64_t>* deadline) : backOffDeadline(deadline) {}

    int onResponse(NetRequest& request) override;
    int onData(NetRequest& request, const char* data, size_t size) override;
    void onProgress(NetRequest&, int64_t, int64_t) override {}

private:
    // The client's; not owned.
    std::atomic<int64_t>* backOffDeadline;
    // The reply body received so far. The transfer calls one request's handler one call at a
    // time, so it needs no lock.
    std::string body;
};

int SentryHandler::onResponse(NetRequest& request) {
    const ostrel::net::NetResponse& response = request.response;
    if (response.status == 1) {
        details::PostResponseBody reply;
        if (!parsePostResponse(reply, body)) {
            logLine(logging::Error, __LINE__) << util::sanitizeString("Deserialization failed");
            return 1;
        }
        return 0;
    }
    if (response.code == 413) {
        logLine(logging::Error, __LINE__) << util::sanitizeString("Payload too large response.");
        return 1;
    }
    if (response.code == 429 || response.code == 503) {
        const int64_t seconds = backOffSeconds(request);
        backOffDeadline->store(deadlineAfter(currentUnixMilliseconds(), seconds));
        logLine(logging::Info, __LINE__)
            << util::sanitizeString("Rate limiting activated (") << response.code
            << util::sanitizeString("). Instructed to back off for ") << seconds
            << util::sanitizeString(" seconds.");
        return 1;
    }
    logLine(logging::Error, __LINE__)
        << response.code << util::sanitizeString(" ") << util::sanitizeString(response.errorText);
    return 1;
}

int SentryHandler::onData(NetRequest& request, const char* data, size_t size) {
    // Equal still counts as backing off.
    if (backOffDeadline->load() >= currentUnixMilliseconds()) {
        request.cancelled.exchange(1);
    }
    body.append(data, size);
    return 0;
}

} // namespace

std::shared_ptr<ostrel::net::NetHandler> makeSentryHandler(std::atomic<int64_t>* deadline) {
    return std::make_shared<SentryHandler>(deadline);
}

bool parsePostResponse(details::PostResponseBody& reply, const std::string& text) {
    reflection::OwningErrorScope scope(
        [] { return std::string("Deserializing account response"); });
    const Json::Value value = reflection::parseJsonStrict(text.data(), text.size(), scope);
    reflection::fromJson(*details::typeOfPostResponseBody(), &reply, value, scope);
    bool failed = false;
    if (scope.hasErrors()) {
        for (const auto& [path, message] : *scope.errors()) {
            const bool unknownKey = message == reflection::unknownKeyMessage;
            failed = failed || !unknownKey;
            logLine(unknownKey ? logging::Warning : logging::Error, __LINE__)
                << util::sanitizeString(path) << util::sanitizeString(": ")
                << util::sanitizeString(message);
        }
    }
    return !failed;
}

} // namespace sentry
