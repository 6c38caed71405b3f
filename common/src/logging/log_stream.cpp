#include "logging/log_stream.h"

#include "filesystem/path.h"
#include "logging/log_system.h"
#include "logging/seal_log_data.h"

#include <date/date.h>

#include <chrono>
#include <exception>

namespace logging {

namespace {

const char* headerLevelName(LogLevel level) {
    switch (level) {
    case Debug:
        return "Debug";
    case Info:
        return "Info";
    case Warning:
        return "Warning";
    case Error:
        return "Error";
    case Fatal:
        return "Fatal";
    default:
        return "INVALID";
    }
}

} // namespace

std::string sourceFileName(const char* file, size_t fileLength) {
    ostrel::filesystem::path source =
        ostrel::filesystem::path::from_windows_string(std::string(file, fileLength));
    return source.components.empty() ? source.root : source.components.back();
}

LogStream::LogStream() {
    stream.setstate(std::ios::badbit);
}

LogStream::LogStream(LogLevel level, const char* file, size_t fileLength, int line) {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now());
    stream << "[" << headerLevelName(level) << ": " << date::format("%F %T", now) << ": "
           << sourceFileName(file, fileLength) << "(" << line << ")] ";
    header = stream.str();
}

LogStream::LogStream(LogStream&& other) noexcept
    : stream(std::move(other.stream)), header(std::move(other.header)), sensitive(other.sensitive) {
    other.disable();
}

LogStream& LogStream::operator=(LogStream&& other) noexcept {
    if (this != &other) {
        stream = std::move(other.stream);
        header = std::move(other.header);
        sensitive = other.sensitive;
        other.disable();
    }
    return *this;
}

void LogStream::disable() {
    stream = std::ostringstream();
    stream.setstate(std::ios::badbit);
    header.clear();
    sensitive = false;
}

void LogStream::writeLine() {
    std::string line = stream.str();
    if (sensitive) {
        line = header + sealLogData(line.substr(header.size()));
    }
    logSystem->log(line);
}

LogStream::~LogStream() noexcept(false) {
    if (stream.fail() || !logSystem) {
        return;
    }
    // Any exception in flight counts, not only one that unwinds this statement's own scope: a
    // statement made inside a destructor that runs during unwinding sees its own scope intact,
    // and an exception from it would leave that destructor, which is noexcept, and end the process.
    if (std::uncaught_exceptions() > 0) {
        try {
            writeLine();
        } catch (...) {
            // The line is dropped; the exception in flight is the one to report.
        }
        return;
    }
    writeLine();
}

LogStream makeLogStream(LogLevel level, const char* file, size_t fileLength, int line) {
    if (level == Debug) {
        return LogStream();
    }
    return LogStream(level, file, fileLength, line);
}

} // namespace logging
