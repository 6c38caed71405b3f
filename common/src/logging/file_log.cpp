// The rotation of older logs and the body of the file sink, which need no particular platform.
#include "logging/file_log.h"

namespace logging {

using ostrel::filesystem::base_filesystem;
using ostrel::filesystem::path;

LogSink fileLogSink;

namespace {

constexpr int rotationNames = 10;

} // namespace

std::string rotationFileName(const std::string& stem, const std::string& extension, int n) {
    return stem + std::to_string(n) + extension;
}

void pickRotationNames(base_filesystem& fs, const path& log, path& target, path& victim) {
    const path folder = log.parent_path();
    const std::string name = log.components.empty() ? log.root : log.components.back();
    const std::string extension = log.extension();
    const std::string stem = name.substr(0, name.size() - extension.size());
    auto numbered = [&](int n) { return folder / rotationFileName(stem, extension, n); };

    int free = 0;
    for (int n = 0; n < rotationNames; ++n) {
        std::error_code ec;
        const bool taken = fs.exists(numbered(n), ec);
        if (ec) {
            free = 0;
            break;
        }
        if (!taken) {
            free = n;
            break;
        }
    }
    target = numbered(free);
    victim = numbered((free + 1) % rotationNames);
}

bool rotatePreviousLog(base_filesystem& fs, const path& log) {
    std::error_code ec;
    if (!fs.exists(log, ec) || ec) {
        // Nothing to move, or no way to know: a new log is started.
        return true;
    }
    path target;
    path victim;
    pickRotationNames(fs, log, target, victim);
    ec.clear();
    if (!fs.rename(log, target, ec)) {
        return false;
    }
    ec.clear();
    (void)fs.remove_if_exists(victim, ec);
    return true;
}

void fileSinkWrite(std::ostream& stream, std::string_view line) {
    // In a text-mode stream the line feed reaches the file as carriage return and line feed.
    stream << line << '\n';
    stream.flush();
}

} // namespace logging
