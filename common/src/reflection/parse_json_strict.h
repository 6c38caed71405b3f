// Parsing JSON text with duplicate member keys refused (keys compared byte for byte). A failure is
// recorded as one (path, message) pair under the given scope, the message being the parser's own
// text; nothing is thrown for any text, however it is shaped.
#pragma once

#include <cstddef>

#include <json/value.h>

#include "reflection/error_scope.h"

namespace reflection {

// Parses the length bytes at text (no terminating zero needed). After a failure the result holds
// what the parser had built (null when nothing), to be read all the same.
Json::Value parseJsonStrict(const char* text, size_t length, ErrorScope& scope);

} // namespace reflection
