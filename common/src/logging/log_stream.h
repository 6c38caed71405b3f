// One log statement: a text stream that starts with the line header (level, UTC time with seven
// decimals, source file name and line) and hands the whole line to the dispatcher when it ends.
//
// Ending a statement can throw: making the line allocates and the sink may fail. Such an exception
// leaves the destructor for the statement's caller, unless another exception is already in flight;
// then the line is dropped, since a second exception would end the process.
#pragma once

#include "logging/log_level.h"

#include <cstddef>
#include <sstream>
#include <string>

namespace logging {

class LogStream {
public:
    // A disabled statement: everything written into it is ignored and it hands nothing on.
    LogStream();
    LogStream(LogLevel level, const char* file, size_t fileLength, int line);
    // The source is left disabled, so only the target hands the line on.
    LogStream(LogStream&& other) noexcept;
    LogStream& operator=(LogStream&& other) noexcept;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream() noexcept(false);

    template <typename T> LogStream& operator<<(const T& piece) {
        stream << piece;
        return *this;
    }

    // Seals the text after the header in the line that goes to the log.
    void markSensitive() { sensitive = true; }

    std::ostringstream& text() { return stream; }
    const std::string& headerText() const { return header; }
    bool isSensitive() const { return sensitive; }

private:
    void disable();
    void writeLine();

    std::ostringstream stream;
    std::string header;
    bool sensitive = false;
};

// Every plain statement is made here: Debug gives a disabled statement. The file is the source
// path as the build names it; only its last component is printed.
LogStream makeLogStream(LogLevel level, const char* file, size_t fileLength, int line);

// The name a statement prints for its source file: the last component of the path read in the
// Windows form, or its root when it has none.
std::string sourceFileName(const char* file, size_t fileLength);

} // namespace logging
