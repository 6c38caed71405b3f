#include "utils/string_sanitizer.h"

namespace util {

// Made first among the process-wide objects of this file so that it outlives the sanitizer.
std::recursive_mutex sanitizerMutex;
std::shared_ptr<StringSanitizer> sanitizerInstance;

namespace {

std::once_flag creationFlag;

// At exit the sanitizer is released through a swap: sanitizerInstance is already empty when the
// sanitizer's destructor runs, so nothing reaches a sanitizer that is going or gone. (Resetting
// sanitizerInstance from inside the sanitizer's destructor would re-enter a shared_ptr that is
// itself being destroyed.)
struct ReleaseAtExit {
    ~ReleaseAtExit() {
        std::shared_ptr<StringSanitizer> last;
        last.swap(sanitizerInstance);
    }
} releaseAtExit;

} // namespace

std::weak_ptr<StringSanitizer> StringSanitizer::instance() {
    std::call_once(creationFlag, &StringSanitizer::create);
    return sanitizerInstance;
}

void StringSanitizer::create() {
    sanitizerInstance = std::shared_ptr<StringSanitizer>(new StringSanitizer());
}

std::string StringSanitizer::sanitize(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    std::string result = text;
    std::lock_guard<std::recursive_mutex> lock(sanitizerMutex);
    for (const auto& [key, value] : replacements) {
        if (result.empty()) {
            continue;
        }
        size_t position = 0;
        while (true) {
            const size_t found = result.find(key, position);
            if (found == std::string::npos) {
                break;
            }
            result.replace(found, key.size(), value);
            position = found + value.size();
            if (position >= result.size()) {
                break;
            }
        }
    }
    return result;
}

bool StringSanitizer::addReplacement(const std::string& key, const std::string& value) {
    if (key.empty()) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(sanitizerMutex);
    replacements.insert_or_assign(key, value);
    return true;
}

std::string sanitizeString(const std::string& text) {
    if (std::shared_ptr<StringSanitizer> sanitizer = StringSanitizer::instance().lock()) {
        return sanitizer->sanitize(text);
    }
    return text;
}

std::ostream& writeSanitized(std::ostream& out, const char* text) {
    return out << sanitizeString(text);
}

std::ostream& writeSanitized(std::ostream& out, const std::string& text) {
    return out << sanitizeString(text);
}

} // namespace util
