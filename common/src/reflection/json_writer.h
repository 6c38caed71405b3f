// Turns any described object into a JsonCpp value by walking its descriptor. The writer reports no
// errors: null is its way of saying there is nothing to write. A record leaves out members that
// write as null and a map leaves out such entries, while sequences and collections keep nulls in
// place so arrays keep their length. An empty sequence or collection writes [], an empty record
// {}, an empty map null. Texts, enumerator names and member names are written as well-formed
// UTF-8 (toWellFormedUtf8): an ill-formed byte sequence becomes U+FFFD and nothing beside it is
// lost.
//
// The object is only read. An exception of a kind operation (std::bad_function_call for one that
// was never set) or of memory exhaustion passes to the caller.
#pragma once

#include <json/value.h>

#include "reflection/type_descriptor.h"

namespace reflection {

Json::Value toJson(const TypeDescriptor& type, const void* object);

Json::Value writeValue(const void* object, const TypeDescriptor& type);

// A primitive recognised by its descriptor's address; any other descriptor writes null.
Json::Value writePrimitive(const void* object, const TypeDescriptor& type);

} // namespace reflection
