// Opening the log file: by its UTF-16 name, which only the Windows runtime's streams take, as a
// text-mode stream that other processes may read and write while it is open.
#include "logging/file_log.h"

#include <fstream>
#include <memory>

namespace logging {

void setupFileLog(ostrel::filesystem::base_filesystem& fs, const ostrel::filesystem::path& log,
                  bool append) {
    std::error_code ec;
    (void)fs.create_directories(log.parent_path(), ec);
    const bool continueLog = append || !rotatePreviousLog(fs, log);

    // The runtime opens the stream with _wfopen, which shares the file for reading and writing.
    auto stream = std::make_shared<std::ofstream>();
    try {
        stream->open(log.native_wstring().c_str(),
                     std::ios::out | (continueLog ? std::ios::app : std::ios::trunc));
    } catch (const std::exception&) {
        // A name that cannot be converted names no file: the sink writes nothing.
        stream->setstate(std::ios::failbit);
    }
    fileLogSink = [stream](std::string_view line) { fileSinkWrite(*stream, line); };
    logSystem->setSink(fileLogSink);
}

} // namespace logging
