// The process-wide text sanitizer: an ordered table of replacements applied to every text piece
// that a log statement writes into its line. Nothing in the program registers a replacement, so
// in a normal run sanitizing hands back a copy of its input.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace util {

class StringSanitizer : public std::enable_shared_from_this<StringSanitizer> {
public:
    // Creates the sanitizer on the first call, exactly once even when threads race for it.
    static std::weak_ptr<StringSanitizer> instance();
    // Makes a sanitizer with an empty table and stores it in sanitizerInstance.
    static void create();

    // Applies every replacement, in ascending byte order of the keys, to the result of the ones
    // before it; within one replacement the search resumes after the inserted text, so a value
    // that contains its own key is never expanded again.
    std::string sanitize(const std::string& text);

    // Registers (or replaces) one replacement under sanitizerMutex. An empty key would never let
    // a pass end, so it is refused with false.
    [[nodiscard]] bool addReplacement(const std::string& key, const std::string& value);

private:
    StringSanitizer() = default;

    // Read and written under sanitizerMutex only. Keys are never empty.
    std::map<std::string, std::string> replacements;
};

// The only owner of the sanitizer; callers hold it only for the length of a call.
extern std::shared_ptr<StringSanitizer> sanitizerInstance;
// Held for a whole replacement pass and for every change of the table. Recursive, so a pass may
// run inside another on the same thread; it is a leaf: nothing else is locked under it.
extern std::recursive_mutex sanitizerMutex;

// The sanitized text while the sanitizer lives; a plain copy once it has been destroyed.
std::string sanitizeString(const std::string& text);
std::ostream& writeSanitized(std::ostream& out, const char* text);
std::ostream& writeSanitized(std::ostream& out, const std::string& text);

} // namespace util
