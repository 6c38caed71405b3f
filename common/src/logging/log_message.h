// Log statements that also feed an installed error-reporting client: a BreadcrumbLogMessage
// records its line as a breadcrumb, an EventLogMessage sends its line as an event. A statement is
// written in four steps:
//
//     makeBreadcrumbLogMessage(Info, __FILE__, sizeof __FILE__ - 1, __LINE__, 14, "default")
//         .adopt(makeLogStream(Info, __FILE__, sizeof __FILE__ - 1, __LINE__))
//         << "text " << 42;
//
// The client hears of the statement first, then its line goes to the log. Text pieces of an
// adopted statement pass through the sanitizer; numbers do not. An event message that adopts no
// stream writes no line and only speaks to the client.
//
// A failure of the client's part (the client itself, or the making of its text) is the client's:
// that breadcrumb or event is dropped and the line is still written. A failure to make or write
// the line leaves the destructor as the adopted LogStream's does.
//
// Defined with the client in utils/SentryAPI.cpp.
#pragma once

#include "logging/log_level.h"
#include "logging/log_stream.h"
#include "utils/sentry_records.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

namespace sentry {
class SentryClient;
}

namespace logging {

// An index into logCategoryNames; from 19 on it names "unknown".
using LogCategory = uint32_t;

extern const std::array<std::string, 19> logCategoryNames;
// The level names of breadcrumbs and events, for the levels Debug to Fatal.
extern const std::array<std::string, 5> logLevelNames;

// "debug" to "fatal" for the levels 0 to 4, "unknown" for any other value.
std::string levelName(const LogLevel& level);
// "Debug" to "Count" for the values 0 to 5, "INVALID" for any other.
std::ostream& writeLevelName(std::ostream& out, LogLevel level);

// The installed client, null unless something installs one. Whatever installs or removes a
// client writes the pointer under sentryClientMutex and keeps the client alive meanwhile.
extern sentry::SentryClient* sentryClient;
// Guards sentryClient; held only while the pointer is read or written, never while the client
// is called.
extern std::mutex sentryClientMutex;
sentry::SentryClient* currentSentryClient();

// Integer pieces are written in decimal, the character types excluded: they are text, not
// numbers.
template <typename T>
concept LogNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                    !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                    !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

namespace detail {
// The pieces of both message classes go into the adopted statement, text sanitized, or, until a
// statement is adopted, into the client's text as they are. Unary plus writes the one-byte
// integer types as numbers, not as characters.
template <LogNumber T>
void writeNumber(bool adopted, LogStream& stream, std::ostringstream& reporterStream, T number) {
    if (adopted) {
        stream << +number;
    } else {
        reporterStream << +number;
    }
}
void writeText(bool adopted, LogStream& stream, std::ostringstream& reporterStream,
               const char* text);
void writeText(bool adopted, LogStream& stream, std::ostringstream& reporterStream,
               const std::string& text);
// Takes the statement over and empties the client's text, which the statement's text replaces.
void adoptStatement(bool& adopted, LogStream& stream, std::ostringstream& reporterStream,
                    LogStream&& statement);
} // namespace detail

class BreadcrumbLogMessage {
public:
    BreadcrumbLogMessage(const BreadcrumbLogMessage&) = delete;
    BreadcrumbLogMessage& operator=(const BreadcrumbLogMessage&) = delete;
    // Records the breadcrumb with an installed client, then ends the adopted statement.
    ~BreadcrumbLogMessage() noexcept(false);

    BreadcrumbLogMessage& adopt(LogStream&& statement);

    BreadcrumbLogMessage& operator<<(const char* text);
    BreadcrumbLogMessage& operator<<(const std::string& text);
    template <LogNumber T> BreadcrumbLogMessage& operator<<(T number) {
        detail::writeNumber(adopted, stream, reporterStream, number);
        return *this;
    }

private:
    friend BreadcrumbLogMessage makeBreadcrumbLogMessage(LogLevel level, const char* file,
                                                         size_t fileLength, int line,
                                                         LogCategory category,
                                                         const std::string& type);
    // A disabled message: nothing of it reaches the client.
    BreadcrumbLogMessage();
    BreadcrumbLogMessage(LogLevel level, const char* file, size_t fileLength, int line,
                         LogCategory category, const std::string& type);

    bool adopted = false;
    LogStream stream;
    sentry::details::SentryBreadCrumb breadcrumb;
    // The client's text: the short prefix until a statement is adopted.
    std::ostringstream reporterStream;
};

class EventLogMessage {
public:
    EventLogMessage(const EventLogMessage&) = delete;
    EventLogMessage& operator=(const EventLogMessage&) = delete;
    // Sends the event to an installed client, then ends the adopted statement, if any.
    ~EventLogMessage() noexcept(false);

    EventLogMessage& adopt(LogStream&& statement);

    EventLogMessage& operator<<(const char* text);
    EventLogMessage& operator<<(const std::string& text);
    template <LogNumber T> EventLogMessage& operator<<(T number) {
        detail::writeNumber(adopted, stream, reporterStream, number);
        return *this;
    }

private:
    friend EventLogMessage makeEventLogMessage(LogLevel level, const char* file, size_t fileLength,
                                               int line);
    EventLogMessage();
    EventLogMessage(LogLevel level, const char* file, size_t fileLength, int line);

    bool adopted = false;
    LogStream stream;
    std::ostringstream reporterStream;
    LogLevel level;
};

// The file is the source path as the build names it; only its last component is printed. Every
// caller passes "default" as the breadcrumb type. At Debug both give disabled messages.
BreadcrumbLogMessage makeBreadcrumbLogMessage(LogLevel level, const char* file, size_t fileLength,
                                              int line, LogCategory category,
                                              const std::string& type);
EventLogMessage makeEventLogMessage(LogLevel level, const char* file, size_t fileLength, int line);

} // namespace logging
