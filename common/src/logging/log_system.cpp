#include "logging/log_system.h"

namespace logging {

bool loggingAlive = true;

// Defined in this order on purpose: the teardown guard is made last, so its destructor runs
// first and the dispatcher is switched off before the log system and the kept lines go.
std::vector<std::string> pendingLogLines;

std::shared_ptr<LogSystem> logSystem = [] {
    auto system = std::make_shared<LogSystem>();
    system->setSink(bufferLogLine);
    return system;
}();

namespace {
struct TeardownGuard {
    ~TeardownGuard() { loggingAlive = false; }
} teardownGuard;
} // namespace

void bufferLogLine(std::string_view line) {
    pendingLogLines.emplace_back(line);
}

void LogSystem::log(std::string_view line) {
    if (!loggingAlive) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    sink(line);
}

void LogSystem::setSink(LogSink newSink) {
    std::lock_guard<std::mutex> lock(mutex);
    sink = std::move(newSink);
    // Taken out first: when the new sink is the buffering one it appends to pendingLogLines.
    std::vector<std::string> kept = std::move(pendingLogLines);
    pendingLogLines.clear();
    for (const std::string& line : kept) {
        sink(line);
    }
}

} // namespace logging
