// The strict parse over JsonCpp's CharReader with its default settings and rejectDupKeys.
#include "reflection/parse_json_strict.h"

#include <memory>
#include <string>

#include <json/reader.h>

namespace reflection {

Json::Value parseJsonStrict(const char* text, size_t length, ErrorScope& scope) {
    Json::CharReaderBuilder builder;
    builder["rejectDupKeys"] = Json::Value(true);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text, text + length, &root, &errors);
    } catch (const Json::Exception& failure) {
        // JsonCpp throws instead of reporting for nesting deeper than its stack limit and for
        // keys of 2^30 bytes and more; such text fails like any other.
        errors = failure.what();
    }
    if (!parsed) {
        scope.addError(errors);
    }
    return root;
}

} // namespace reflection
