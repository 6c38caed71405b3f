// The log file of a run: its folder is created, the previous run's log is moved aside under one of
// ten numbered names (the log's stem, a digit, its extension) used as a ring, and a sink that
// writes every line to the file is installed, after the lines kept since start-up.
#pragma once

#include "filesystem/base_filesystem.h"
#include "filesystem/path.h"
#include "logging/log_system.h"

#include <ostream>
#include <string>
#include <string_view>

namespace logging {

// Reports nothing: every failure is silent. A file that cannot be opened leaves the sink writing
// nothing, and the kept lines are then lost. With append false the previous log is rotated and a
// new one started; when it cannot be moved aside it is continued instead, so that none of its
// lines is lost. With append true the log is continued and nothing is rotated.
void setupFileLog(ostrel::filesystem::base_filesystem& fs, const ostrel::filesystem::path& log,
                  bool append);

// Moves an existing log to the first free numbered name and removes the next name of the ring.
// Returns false when the log exists but could not be moved: nothing is removed then, and the log
// must be continued rather than emptied.
[[nodiscard]] bool rotatePreviousLog(ostrel::filesystem::base_filesystem& fs,
                                     const ostrel::filesystem::path& log);

// target: the first numbered name that does not exist (0 when all do, or when asking fails);
// victim: the name after it in the ring (9 is followed by 0). Both in the log's folder.
void pickRotationNames(ostrel::filesystem::base_filesystem& fs, const ostrel::filesystem::path& log,
                       ostrel::filesystem::path& target, ostrel::filesystem::path& victim);

std::string rotationFileName(const std::string& stem, const std::string& extension, int n);

// One line and its line end, flushed at once so the file holds every line written so far.
void fileSinkWrite(std::ostream& stream, std::string_view line);

// The file sink from the set-up until the process ends; the log system holds a copy sharing the
// same stream, which closes with the last copy.
extern LogSink fileLogSink;

} // namespace logging
