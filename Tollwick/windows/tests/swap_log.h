// The updater's log lines as level and text or as the source position they name, and the lines
// that a run is expected to write.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct SwapLine {
    std::string level;
    std::string text;
    bool operator==(const SwapLine&) const = default;
};

void PrintTo(const SwapLine& line, std::ostream* out);

// The level and text of a line in the log's form; none for any other line.
std::optional<SwapLine> parseSwapLine(const std::string& line);

// The source file (its name without folders) and line that a log line names.
struct LogPosition {
    std::string file;
    int line = 0;
};

// None for a line that is not in the log's form.
std::optional<LogPosition> logPosition(const std::string& line);

// The line with the error number of a retry line, or of the leftover-backup warning, made "#".
SwapLine withoutErrorNumber(SwapLine line);

// The three paths as they appear in the lines (UTF-8).
struct SwapPaths {
    std::string newFile;
    std::string currentFile;
    std::string backupFile;
};

// The retry lines of attempts from to to (inclusive) at the level, with the error number.
std::vector<SwapLine> retryLines(const std::string& level, int from, int to,
                                 const std::string& error);

// Every line of a run that ends in result, where every attempt of a failing stage fails with
// error (text) and every other attempt succeeds at once.
std::vector<SwapLine> expectedSwapLines(int result, const SwapPaths& paths,
                                        const std::string& error);
