// The log-message classes, the names of levels and categories, and the process-wide client
// pointer: the parts of the error-reporting client's unit that belong to logging.
#include "utils/SentryAPI.h"

#include "logging/log_message.h"
#include "utils/string_sanitizer.h"

#include <chrono>
#include <utility>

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

} // namespace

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

BreadcrumbLogMessage::~BreadcrumbLogMessage() {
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
}

BreadcrumbLogMessage& BreadcrumbLogMessage::adopt(LogStream&& statement) {
    stream = std::move(statement);
    adopted = true;
    reporterStream.str("");
    reporterStream.clear();
    return *this;
}

BreadcrumbLogMessage& BreadcrumbLogMessage::operator<<(const char* text) {
    if (adopted) {
        util::writeSanitized(stream.text(), text);
    } else {
        reporterStream << text;
    }
    return *this;
}

BreadcrumbLogMessage& BreadcrumbLogMessage::operator<<(const std::string& text) {
    if (adopted) {
        stream << util::sanitizeString(text);
    } else {
        reporterStream << text;
    }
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

EventLogMessage::~EventLogMessage() {
    sentry::SentryClient* client = currentSentryClient();
    if (client == nullptr) {
        return;
    }
    const std::string text = reporterText(adopted, stream, reporterStream);
    if (!text.empty()) {
        client->sendEvent(level, text);
    }
}

EventLogMessage& EventLogMessage::adopt(LogStream&& statement) {
    stream = std::move(statement);
    adopted = true;
    reporterStream.str("");
    reporterStream.clear();
    return *this;
}

EventLogMessage& EventLogMessage::operator<<(const char* text) {
    if (adopted) {
        util::writeSanitized(stream.text(), text);
    } else {
        reporterStream << text;
    }
    return *this;
}

EventLogMessage& EventLogMessage::operator<<(const std::string& text) {
    if (adopted) {
        stream << util::sanitizeString(text);
    } else {
        reporterStream << text;
    }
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
