// Fills an existing described object from a JsonCpp value, in place: what the JSON gives
// overwrites the object's content, record fields that the JSON does not name keep their values.
// Every data problem is recorded as a (path, message) pair under the given scope (the messages of
// reader_messages.h) and the read goes on with the next member, element or entry; no JSON value,
// however it is shaped, makes the read throw. What can still pass to the caller is a kind
// operation that was never set (std::bad_function_call) and memory exhaustion. Record keys match
// field names without regard to ASCII case; map keys match byte for byte.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "reflection/error_scope.h"
#include "reflection/kind_info.h"
#include "reflection/struct_info.h"
#include "reflection/type_descriptor.h"

namespace reflection {

// The JSON value being read and the scope its problems are recorded under.
struct ReadContext {
    const Json::Value* value;
    ErrorScope* scope;
};

void fromJson(const TypeDescriptor& type, void* object, const Json::Value& value,
              ErrorScope& scope);

void readValue(ReadContext& context, void* object, const TypeDescriptor& type);

// The readers that readValue dispatches to, by kind.
void readStruct(ReadContext& context, void* object, const StructKindInfo& info);
void readSequence(ReadContext& context, void* object, const SequenceKindInfo& info);
// A sequence whose element type is typeOfBool(): the object is a std::vector<bool>.
void readBoolVector(ReadContext& context, void* object, const SequenceKindInfo& info);
void readMap(ReadContext& context, void* object, const MapKindInfo& info);
void readCollection(ReadContext& context, void* object, const CollectionKindInfo& info);

// Counts of one record read: members read into each field, by the field's registered name.
using FieldCounts = std::map<std::string, int>;

// Reads the member into the field that the key names in the record or its bases; false when no
// field has that key.
[[nodiscard]] bool readStructField(void* object, const StructInfo& record, const std::string& key,
                                   const Json::Value::const_iterator& member,
                                   ErrorScope& memberScope, FieldCounts& counts);

// Reads one member into one field, and counts it while the error set the member's scope shares
// is still empty.
void readFieldCounted(const FieldRecord& field, void* target, const TypeDescriptor& type,
                      const Json::Value& value, ErrorScope& memberScope, FieldCounts& counts);

} // namespace reflection
