/*
 * Parses log lines into level and text, or into the source position they name, through one shared
 * regular expression, and builds the list of lines that a swap with a given result should write. A
 * test parses the real lines, turns error numbers it cannot know into "#" and compares the outcome
 * with expectedSwapLines. The texts are compared letter for letter, so a change in the updater's
 * wording must be repeated here.
 */
#include "swap_log.h"

#include "update_launcher_files.h"

#include <regex>

void PrintTo(const SwapLine& line, std::ostream* out) {
    *out << line.level << ": " << line.text;
}

namespace {

// Level, source file, source line and text of a line in the log's form.
const std::regex& lineForm() {
    // Both parsers rely on the group numbers: 1 is the level, 2 the file, 3 the line number and 4
    // the text. The dot does not match a line break, so a text that contains one is not in the
    // form.
    static const std::regex pattern(R"(\[([A-Za-z]+): [0-9]{4}-[0-9]{2}-[0-9]{2} )"
                                    R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{7}: )"
                                    R"(([A-Za-z0-9_]+\.cpp)\(([0-9]+)\)\] (.*))");
    return pattern;
}

} // namespace

std::optional<SwapLine> parseSwapLine(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, lineForm())) {
        return std::nullopt;
    }
    return SwapLine{m[1], m[4]};
}

std::optional<LogPosition> logPosition(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, lineForm())) {
        return std::nullopt;
    }
    // The group holds digits only, so stoi can throw only for a number too large for int.
    return LogPosition{m[2], std::stoi(m[3])};
}

SwapLine withoutErrorNumber(SwapLine line) {
    static const std::regex retry(R"(-?[0-9]+(, going for attempt [0-9]+\.\.\.))");
    static const std::regex leftover(R"((with error code )-?[0-9]+(\. This is probably OK))");
    // The whole text must fit: "32, going for attempt 2..." becomes "#, going for attempt 2...".
    // The attempt number stays, so order and count are still compared.
    if (std::regex_match(line.text, retry)) {
        line.text = std::regex_replace(line.text, retry, "#$1");
    } else {
        // A text without the leftover-backup passage comes back unchanged.
        line.text = std::regex_replace(line.text, leftover, "$1#$2");
    }
    return line;
}

std::vector<SwapLine> retryLines(const std::string& level, int from, int to,
                                 const std::string& error) {
    std::vector<SwapLine> lines;
    for (int k = from; k <= to; ++k) {
        lines.push_back({level, error + ", going for attempt " + std::to_string(k) + "..."});
    }
    return lines;
}

std::vector<SwapLine> expectedSwapLines(int result, const SwapPaths& p, const std::string& error) {
    std::vector<SwapLine> lines;
    auto add = [&lines](const std::vector<SwapLine>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    lines.push_back({"Info", "Backing up previous version of the launcher..."});
    if (result == BACKUP_FAILED) {
        // The first attempt has no line of its own, so 30 attempts give 29 lines, numbered 2 to
        // 30.
        add(retryLines("Warning", 2, 30, error));
        lines.push_back({"Error", "Could not back up file: " + p.currentFile + " by moving to " +
                                      p.backupFile + "."});
        return lines;
    }
    lines.push_back({"Info", "Previous version has been backed up as " + p.backupFile + "."});
    lines.push_back({"Info", "Installing new version of the launcher..."});
    if (result == ROLLED_BACK || result == COMPLETE_FAILURE) {
        add(retryLines("Error", 2, 30, error));
        lines.push_back(
            {"Error", "Failed to install update: " + p.newFile + ". Going to attempt a rollback."});
        lines.push_back({"Info", "Restoring the old version of the launcher..."});
        if (result == ROLLED_BACK) {
            lines.push_back(
                {"Info", "Restored " + p.backupFile + " to " + p.currentFile + " successfully."});
        } else {
            // The rollback has 120 attempts and so 119 lines; with the 29 of the install this
            // makes 148.
            add(retryLines("Error", 2, 120, error));
            lines.push_back({"Error", "Could not restore file by moving: " + p.backupFile + " to " +
                                          p.currentFile + "!!! This is a fatal error."});
        }
        return lines;
    }
    lines.push_back({"Info", "Moved " + p.newFile + " to " + p.currentFile + " successfully."});
    lines.push_back({"Info", "Removing backup file " + p.backupFile});
    if (result == LEFTOVER_BACKUP) {
        add(retryLines("Error", 2, 30, error));
        lines.push_back({"Warning", "Couldn't remove previous version backup: " + p.backupFile +
                                        " with error code " + error +
                                        ". This is probably OK, but we are not happy about it..."});
    } else {
        // Reached for every result not handled above, not only for COMPLETE_SUCCESS.
        lines.push_back({"Info", "Removed backup " + p.backupFile + " successfully."});
    }
    return lines;
}
