// The per-kind writers. The kind operations take a non-const object; the writer only reads
// through them, so it hands them the object with its constness removed. Every text that becomes
// a JSON string or member name is made well-formed UTF-8 first.
#include "reflection/json_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "reflection/kind_views.h"
#include "reflection/primitive_types.h"
#include "reflection/well_formed_utf8.h"

namespace reflection {

namespace {

void* mutableObject(const void* object) {
    return const_cast<void*>(object);
}

template <typename T> const T& as(const void* object) {
    return *static_cast<const T*>(object);
}

// Well-formed text, nearly all of it and every field name, goes to JsonCpp as it is: it costs one
// check of its bytes, and only ill-formed text a repaired copy.
Json::Value stringValue(const std::string& text) {
    return isWellFormedUtf8(text) ? Json::Value(text) : Json::Value(toWellFormedUtf8(text));
}

Json::Value& member(Json::Value& object, const std::string& name) {
    return isWellFormedUtf8(name) ? object[name] : object[toWellFormedUtf8(name)];
}

Json::Value writeStruct(const void* object, const StructKindInfo& info) {
    Json::Value result(Json::objectValue);
    for (const StructInfo* record = StructRef(mutableObject(object), info).innerType(); record;
         record = record->base) {
        for (const FieldRecord& field : record->fields) {
            Json::Value value =
                writeValue(static_cast<const char*>(object) + field.offset, *field.type);
            if (!value.isNull()) {
                member(result, field.name) = std::move(value);
            }
        }
    }
    return result;
}

Json::Value writeSequence(const void* object, const SequenceKindInfo& info) {
    const SequenceRef sequence(mutableObject(object), info);
    // The elements of std::vector<bool> are packed bits without addresses, so at() cannot serve
    // them and the vector itself is iterated.
    if (sequence.innerType() == typeOfBool()) {
        Json::Value result(Json::arrayValue);
        for (bool bit : as<std::vector<bool>>(object)) {
            result.append(Json::Value(bit));
        }
        return result;
    }
    Json::Value result;
    const uint32_t count = sequence.size();
    // Resizing turns the null value into an array even for a count of 0, which is what makes an
    // empty sequence write [].
    result.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        result[i] = writeValue(sequence.at(i), *sequence.innerType());
    }
    return result;
}

Json::Value writeMap(const void* object, const MapKindInfo& info) {
    const MapRef map(mutableObject(object), info);
    Json::Value result;
    for (const std::string& key : map.keys()) {
        Json::Value entry = writeValue(map.find(key), *map.innerType());
        if (!entry.isNull()) {
            // Keys that differ only in ill-formed bytes can meet here; the later entry replaces
            // the earlier, as a repeated field name does in a record.
            member(result, key) = std::move(entry);
        }
    }
    return result;
}

Json::Value writeCollection(const void* object, const CollectionKindInfo& info) {
    const CollectionRef collection(mutableObject(object), info);
    Json::Value result;
    result.resize(collection.size());
    Json::ArrayIndex i = 0;
    for (void* element : collection.elements()) {
        Json::Value written = writeValue(element, *collection.innerType());
        if (!written.isNull()) {
            result[i] = std::move(written);
        }
        // Advances for a null element too, whose slot the resize has already made null: elements
        // writing 5, null and 7 give [5,null,7]. Skipping the step would shift 7 into the gap.
        ++i;
    }
    return result;
}

} // namespace

Json::Value toJson(const TypeDescriptor& type, const void* object) {
    return writeValue(object, type);
}

Json::Value writeValue(const void* object, const TypeDescriptor& type) {
    switch (type.kind) {
    case TypeKind::Enum:
        return stringValue(
            EnumRef(mutableObject(object), *static_cast<const EnumKindInfo*>(type.kindInfo))
                .toString());
    case TypeKind::Optional: {
        const OptionalRef optional(mutableObject(object),
                                   *static_cast<const OptionalKindInfo*>(type.kindInfo));
        return optional.hasValue() ? writeValue(optional.value(), *optional.elementType())
                                   : Json::Value();
    }
    case TypeKind::Struct:
        return writeStruct(object, *static_cast<const StructKindInfo*>(type.kindInfo));
    case TypeKind::Sequence:
        return writeSequence(object, *static_cast<const SequenceKindInfo*>(type.kindInfo));
    case TypeKind::Map:
        return writeMap(object, *static_cast<const MapKindInfo*>(type.kindInfo));
    case TypeKind::Collection:
        return writeCollection(object, *static_cast<const CollectionKindInfo*>(type.kindInfo));
    case TypeKind::Primitive:
        break;
    }
    return writePrimitive(object, type);
}

Json::Value writePrimitive(const void* object, const TypeDescriptor& type) {
    const TypeDescriptor* t = &type;
    if (t == typeOfBool()) {
        return Json::Value(as<bool>(object));
    }
    if (t == typeOfChar()) {
        return Json::Value(Json::Value::Int(static_cast<signed char>(as<char>(object))));
    }
    if (t == typeOfInt8()) {
        return Json::Value(Json::Value::Int(as<signed char>(object)));
    }
    if (t == typeOfUInt8()) {
        return Json::Value(Json::Value::Int(as<unsigned char>(object)));
    }
    if (t == typeOfInt16()) {
        return Json::Value(Json::Value::Int(as<int16_t>(object)));
    }
    if (t == typeOfUInt16()) {
        return Json::Value(Json::Value::Int(as<uint16_t>(object)));
    }
    if (t == typeOfInt32()) {
        return Json::Value(Json::Value::Int(as<int32_t>(object)));
    }
    if (t == typeOfUInt32()) {
        return Json::Value(Json::Value::UInt(as<uint32_t>(object)));
    }
    if (t == typeOfInt64()) {
        return Json::Value(Json::Value::Int64(as<int64_t>(object)));
    }
    if (t == typeOfUInt64()) {
        return Json::Value(Json::Value::UInt64(as<uint64_t>(object)));
    }
    if (t == typeOfFloat()) {
        return Json::Value(static_cast<double>(as<float>(object)));
    }
    if (t == typeOfDouble()) {
        return Json::Value(as<double>(object));
    }
    if (t == typeOfString()) {
        return stringValue(as<std::string>(object));
    }
    return Json::Value();
}

} // namespace reflection
