// The process-wide log dispatcher: every finished log line goes through one sink behind a mutex.
// Until a real sink is installed the lines are kept in memory, and installing a sink replays them
// first, so nothing logged before the log file exists is lost.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace logging {

// Receives one finished line (header and text) without a line end.
using LogSink = std::function<void(std::string_view)>;

class LogSystem {
public:
    void log(std::string_view line);
    // Installs the sink, then hands it every kept line, oldest first, and forgets them.
    void setSink(LogSink newSink);

    // Held around every sink call and the whole of setSink. Not recursive: a sink must not log.
    std::mutex mutex;
    LogSink sink;
};

// The default sink: keeps a copy of the line in pendingLogLines. Runs only as the sink, so under
// LogSystem::mutex.
void bufferLogLine(std::string_view line);

extern std::vector<std::string> pendingLogLines;
extern std::shared_ptr<LogSystem> logSystem;
// True from before static initialisation until the static destructors begin; while false the
// dispatcher neither locks nor calls its sink.
extern bool loggingAlive;

} // namespace logging
