// The reader: kind dispatch, the per-kind readers and the primitive read with its range rules.
#include "reflection/json_reader.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "reflection/kind_views.h"
#include "reflection/primitive_types.h"
#include "reflection/reader_messages.h"

namespace reflection {

namespace {

// Reads a JSON value into an object known only by its type descriptor. fromJson pairs the value
// with an error scope, readValue chooses a reader by kind, and the readers of compound kinds come
// back to readValue for their parts, with a deeper scope for each member, element or entry.
// Problems go into the scope's error set and reading goes on with the next part, so the caller
// must look at the set to learn whether all was read. char goes through readSigned, which is why
// its range must be signed.
static_assert(CHAR_MIN < 0, "char is read with the range of a signed byte");

// A number as a signed 64-bit integer, a real truncated toward zero; empty when it cannot hold
// it. Reals are range-checked before the conversion, which would be undefined outside the range
// (and for NaN, which the comparisons refuse).
std::optional<int64_t> asSigned64(const Json::Value& number) {
    // The callers have checked isNumeric, so the default branch gets reals.
    switch (number.type()) {
    case Json::intValue:
        return number.asInt64();
    case Json::uintValue:
        if (number.asUInt64() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int64_t>(number.asUInt64());
    default: {
        const double real = number.asDouble();
        // The upper bound is 2^63 and is itself excluded: the largest int64_t, one less, has no
        // exact double. Written as a negated range so that NaN, for which both comparisons are
        // false, is refused too.
        if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) {
            return std::nullopt;
        }
        return static_cast<int64_t>(real);
    }
    }
}

// A number as an unsigned 64-bit integer, a real truncated toward zero; empty for a number below
// zero or one that cannot be held.
std::optional<uint64_t> asUnsigned64(const Json::Value& number) {
    switch (number.type()) {
    case Json::intValue:
        if (number.asInt64() < 0) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(number.asInt64());
    case Json::uintValue:
        return number.asUInt64();
    default: {
        const double real = number.asDouble();
        // The sign is checked before truncation, so -0.5 is refused here, although asSigned64
        // turns it into 0. The upper bound is 2^64, excluded for the same reason as 2^63 above.
        if (!(real >= 0.0 && real < 18446744073709551616.0)) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(real);
    }
    }
}

// The range check follows the truncation: for a signed char 127.9 becomes 127 and is stored, while
// 128 is out of range. On either error the object keeps its old value.
template <typename Integer> void readSigned(ReadContext& context, void* object) {
    const Json::Value& value = *context.value;
    if (!value.isNumeric()) {
        context.scope->addError(expectedIntegerMessage);
        return;
    }
    const std::optional<int64_t> number = asSigned64(value);
    if (!number || *number < std::numeric_limits<Integer>::min() ||
        *number > std::numeric_limits<Integer>::max()) {
        context.scope->addError(valueOutOfRangeMessage);
        return;
    }
    *static_cast<Integer*>(object) = static_cast<Integer>(*number);
}

// A negative number is numeric, so it is reported as out of range and not as the wrong kind. For
// an unsigned char, 255.5 is stored as 255 and 256 is refused.
template <typename Integer> void readUnsigned(ReadContext& context, void* object) {
    const Json::Value& value = *context.value;
    if (!value.isNumeric()) {
        context.scope->addError(expectedNonNegativeIntegerMessage);
        return;
    }
    const std::optional<uint64_t> number = asUnsigned64(value);
    if (!number || *number > std::numeric_limits<Integer>::max()) {
        context.scope->addError(valueOutOfRangeMessage);
        return;
    }
    *static_cast<Integer*>(object) = static_cast<Integer>(*number);
}

// Integers are accepted as well as reals. The caller passes the message because float and double
// report a wrong kind differently.
template <typename Real>
void readReal(ReadContext& context, void* object, const std::string& wrongKindMessage) {
    const Json::Value& value = *context.value;
    if (!value.isNumeric()) {
        context.scope->addError(wrongKindMessage);
        return;
    }
    *static_cast<Real*>(object) = static_cast<Real>(value.asDouble());
}

// Only true and false are taken; a number such as 1 is an error and leaves the object as it was.
void readBool(ReadContext& context, void* object) {
    if (!context.value->isBool()) {
        context.scope->addError(expectedBooleanMessage);
        return;
    }
    *static_cast<bool*>(object) = context.value->asBool();
}

void readString(ReadContext& context, void* object) {
    if (!context.value->isString()) {
        context.scope->addError(expectedStringMessage);
        return;
    }
    *static_cast<std::string*>(object) = context.value->asString();
}

// Each of the three reads the types of its group and says whether the type was one of them.
bool readSmallInteger(ReadContext& context, void* object, const TypeDescriptor* type) {
    // Types are told apart by the address of their descriptor, so a copy of a descriptor would
    // match nothing. The same holds for the other primitive types.
    if (type == typeOfInt8()) {
        readSigned<signed char>(context, object);
    } else if (type == typeOfUInt8()) {
        readUnsigned<unsigned char>(context, object);
    } else if (type == typeOfInt16()) {
        readSigned<int16_t>(context, object);
    } else {
        return false;
    }
    return true;
}

bool readInteger(ReadContext& context, void* object, const TypeDescriptor* type) {
    if (type == typeOfUInt16()) {
        readUnsigned<uint16_t>(context, object);
    } else if (type == typeOfInt32()) {
        readSigned<int32_t>(context, object);
    } else if (type == typeOfUInt32()) {
        readUnsigned<uint32_t>(context, object);
    } else if (type == typeOfInt64()) {
        readSigned<int64_t>(context, object);
    } else {
        return false;
    }
    return true;
}

bool readWideOrText(ReadContext& context, void* object, const TypeDescriptor* type) {
    if (type == typeOfUInt64()) {
        readUnsigned<uint64_t>(context, object);
    } else if (type == typeOfFloat()) {
        readReal<float>(context, object, expectedFloatMessage);
    } else if (type == typeOfDouble()) {
        readReal<double>(context, object, expectedDoubleMessage);
    } else if (type == typeOfString()) {
        readString(context, object);
    } else {
        return false;
    }
    return true;
}

// A type that matches no primitive descriptor is left untouched, with nothing recorded.
void readPrimitive(ReadContext& context, void* object, const TypeDescriptor& type) {
    const TypeDescriptor* t = &type;
    // char is a type of its own in C++, distinct from signed char and unsigned char, and so has a
    // descriptor and a branch of its own. The groups are tried in turn until one knows the type.
    if (t == typeOfBool()) {
        readBool(context, object);
    } else if (t == typeOfChar()) {
        readSigned<char>(context, object);
    } else if (!readSmallInteger(context, object, t) && !readInteger(context, object, t)) {
        readWideOrText(context, object, t);
    }
}

void readEnum(ReadContext& context, void* object, const EnumKindInfo& info) {
    if (!context.value->isString()) {
        context.scope->addError(expectedEnumNameMessage);
        return;
    }
    // fromString says whether the text was accepted; a false result becomes an error at the path
    // of this value.
    if (!EnumRef(object, info).fromString(context.value->asString())) {
        context.scope->addError(invalidEnumValueMessage);
    }
}

void readOptional(ReadContext& context, void* object, const OptionalKindInfo& info) {
    const OptionalRef optional(object, info);
    // null is a valid value here and empties the optional, with no error recorded.
    if (context.value->isNull()) {
        optional.reset();
        return;
    }
    // A value already present is read into as it stands, so struct fields that the JSON does not
    // mention keep their content. One created here stays in place even if its read then records
    // errors.
    if (!optional.hasValue()) {
        optional.emplace();
    }
    // An optional adds no path segment: its value is read under the same context.
    readValue(context, optional.value(), *optional.elementType());
}

// The temporary element of a collection read: storage aligned for the element type, holding one
// default element from construction to destruction.
class TemporaryElement {
public:
    // The size is raised to at least 1 and the alignment to at least the default of operator new.
    // The release must name the same alignment as the allocation, which is why it is kept in a
    // member.
    explicit TemporaryElement(const TypeDescriptor& type)
        : type_(type), alignment_(static_cast<std::align_val_t>(std::max<std::size_t>(
                           type.alignment, __STDCPP_DEFAULT_NEW_ALIGNMENT__))),
          storage_(::operator new(std::max<std::size_t>(type.size, 1), alignment_)) {
        // The destructor does not run for an object whose constructor threw, so the storage has to
        // be released here.
        try {
            type_.construct(storage_);
        } catch (...) {
            ::operator delete(storage_, alignment_);
            throw;
        }
    }
    // A copy would destroy the element and free its storage a second time.
    TemporaryElement(const TemporaryElement&) = delete;
    TemporaryElement& operator=(const TemporaryElement&) = delete;
    ~TemporaryElement() {
        type_.destroy(storage_);
        ::operator delete(storage_, alignment_);
    }

    void* address() const { return storage_; }

private:
    // Members are initialised in the order of declaration, and the allocation for storage_ reads
    // alignment_, which must therefore stay above it.
    const TypeDescriptor& type_;
    std::align_val_t alignment_;
    void* storage_;
};

} // namespace

// The context holds only pointers, so value and scope must outlive the call. The object must
// already be constructed, as the readers change it in place.
void fromJson(const TypeDescriptor& type, void* object, const Json::Value& value,
              ErrorScope& scope) {
    ReadContext context{&value, &scope};
    readValue(context, object, type);
}

// The kind decides what kindInfo is cast to, with no check, so a descriptor must carry the info
// that belongs to its kind. Compound kinds recurse, so the stack grows with the nesting of the
// types being read.
void readValue(ReadContext& context, void* object, const TypeDescriptor& type) {
    switch (type.kind) {
    case TypeKind::Enum:
        readEnum(context, object, *static_cast<const EnumKindInfo*>(type.kindInfo));
        return;
    case TypeKind::Optional:
        readOptional(context, object, *static_cast<const OptionalKindInfo*>(type.kindInfo));
        return;
    case TypeKind::Struct:
        readStruct(context, object, *static_cast<const StructKindInfo*>(type.kindInfo));
        return;
    case TypeKind::Sequence: {
        const auto& info = *static_cast<const SequenceKindInfo*>(type.kindInfo);
        // A std::vector<bool> packs its elements into bits, which have no address to hand to
        // readValue, so it needs a reader of its own.
        if (info.elementType == typeOfBool()) {
            readBoolVector(context, object, info);
        } else {
            readSequence(context, object, info);
        }
        return;
    }
    case TypeKind::Map:
        readMap(context, object, *static_cast<const MapKindInfo*>(type.kindInfo));
        return;
    case TypeKind::Collection:
        readCollection(context, object, *static_cast<const CollectionKindInfo*>(type.kindInfo));
        return;
    case TypeKind::Primitive:
        break;
    }
    readPrimitive(context, object, type);
}

void readStruct(ReadContext& context, void* object, const StructKindInfo& info) {
    const Json::Value& value = *context.value;
    const StructRef record(object, info);
    // The hooks run before the kind is checked and so may be given a value that is not an object.
    for (const auto& hook : record.innerType()->preReadHooks) {
        hook(value);
    }
    // A string is taken only by a type with a string form; for others it falls through to the
    // object check and is an error there.
    if (value.isString() && record.hasStringForm()) {
        record.fromString(value.asString());
        return;
    }
    if (!value.isObject()) {
        context.scope->addError(expectedObjectMessage);
        return;
    }
    // Two different keys can lead to fields of one name. If "a" and "b" both fill field "x", its
    // count is 2 and the error is recorded at ".x", after all members have been read. Fields that
    // no member names are left as they are.
    FieldCounts counts;
    for (auto member = value.begin(); member != value.end(); ++member) {
        const std::string key = member.name();
        // The lambda refers to key, which is declared first and so outlives the scope within each
        // round.
        ErrorScope memberScope([&key] { return memberSegment(key); }, *context.scope);
        if (key.empty()) {
            memberScope.addError(invalidEntryKeyMessage);
            // An empty key is reported at the path "." below the record and is not looked up; the
            // remaining members are still read.
            continue;
        }
        if (!readStructField(object, *record.innerType(), key, member, memberScope, counts)) {
            memberScope.addError(unknownKeyMessage);
        }
    }
    for (const auto& [name, count] : counts) {
        if (count > 1) {
            // The init-capture is needed because a lambda could not capture a structured binding
            // directly before C++20.
            ErrorScope fieldScope([&name = name] { return fieldSegment(name); }, *context.scope);
            fieldScope.addError(fieldHasMultipleValuesMessage);
        }
    }
}

[[nodiscard]] bool readStructField(void* object, const StructInfo& record, const std::string& key,
                                   const Json::Value::const_iterator& member,
                                   ErrorScope& memberScope, FieldCounts& counts) {
    // The record's own keys come before those of its base, and so on up the chain, so a derived
    // key hides an equal one further up. False means that no level knows the key.
    for (const StructInfo* info = &record; info; info = info->base) {
        const auto found = info->keyIndex.find(key);
        if (found == info->keyIndex.end()) {
            continue;
        }
        // Offsets, also a base's, count from the start of the object.
        const FieldRecord& field = info->fields[found->second.front().fieldIndex];
        readFieldCounted(field, static_cast<char*>(object) + field.offset, *field.type, *member,
                         memberScope, counts);
        return true;
    }
    return false;
}

void readFieldCounted(const FieldRecord& field, void* target, const TypeDescriptor& type,
                      const Json::Value& value, ErrorScope& memberScope, FieldCounts& counts) {
    // The new context pairs the member's value with the member's scope, so errors of the field
    // carry the key as written and not the field's name.
    ReadContext context{&value, &memberScope};
    readValue(context, target, type);
    // Once any error is in the shared set, no further member of the record is counted.
    if (!memberScope.hasErrors()) {
        ++counts[field.name];
    }
}

void readSequence(ReadContext& context, void* object, const SequenceKindInfo& info) {
    const Json::Value& value = *context.value;
    if (!value.isArray()) {
        context.scope->addError(expectedArrayMessage);
        return;
    }
    // A detached scope, so that hasErrors below tells only of these elements. Its empty segment
    // lets the index follow the parent's path directly, as in ".items[2]".
    OwningErrorScope elements(emptySegment, *context.scope);
    const SequenceRef sequence(object, info);
    const uint32_t count = value.size();
    // Elements that are kept are read in place: a struct element holds on to fields that its JSON
    // does not mention. Resizing comes before the loop, as at(i) needs every index up to count to
    // exist.
    if (count != sequence.size()) {
        sequence.resize(count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        ErrorScope elementScope([i] { return indexSegment(i); }, elements);
        ReadContext element{&value[i], &elementScope};
        readValue(element, sequence.at(i), *sequence.innerType());
    }
    if (elements.hasErrors()) {
        elements.mergeIntoParent();
    }
}

void readBoolVector(ReadContext& context, void* object, const SequenceKindInfo&) {
    const Json::Value& value = *context.value;
    if (!value.isArray()) {
        context.scope->addError(expectedArrayMessage);
        return;
    }
    OwningErrorScope elements(emptySegment, *context.scope);
    std::vector<bool>& bits = *static_cast<std::vector<bool>*>(object);
    const uint32_t count = value.size();
    if (count != bits.size()) {
        bits.resize(count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        ErrorScope elementScope([i] { return indexSegment(i); }, elements);
        ReadContext element{&value[i], &elementScope};
        // The bit is copied out, read as a plain bool and written back. As readBool leaves its
        // target alone on an error, a wrong element keeps its former bit, or false if the resize
        // has just added it.
        bool bit = bits[i];
        readValue(element, &bit, *typeOfBool());
        bits[i] = bit;
    }
    if (elements.hasErrors()) {
        elements.mergeIntoParent();
    }
}

void readMap(ReadContext& context, void* object, const MapKindInfo& info) {
    const Json::Value& value = *context.value;
    if (!value.isObject()) {
        context.scope->addError(expectedObjectMessage);
        return;
    }
    OwningErrorScope entries(emptySegment, *context.scope);
    const MapRef map(object, info);
    const std::vector<std::string> current = map.keys();
    // Starts as all present keys, loses each one found in the JSON and ends as the keys to remove.
    // With a and b in the map and b and c in the JSON, b is read in place, c is added and a is
    // erased.
    std::set<std::string> stale(current.begin(), current.end());
    for (const std::string& name : value.getMemberNames()) {
        ErrorScope entryScope([name] { return keySegment(name); }, entries);
        // erase returns 0 when the map did not have the key, so the entry is created first; find
        // then has something to return in either case.
        if (stale.erase(name) == 0) {
            map.emplace(name);
        }
        ReadContext entry{&value[name], &entryScope};
        readValue(entry, map.find(name), *map.innerType());
    }
    // Done after the loop, over copies of the keys, so no entry is erased while the map's own keys
    // are being walked.
    for (const std::string& key : stale) {
        info.erase(object, key);
    }
    if (entries.hasErrors()) {
        entries.mergeIntoParent();
    }
}

void readCollection(ReadContext& context, void* object, const CollectionKindInfo& info) {
    const Json::Value& value = *context.value;
    if (!value.isArray()) {
        context.scope->addError(expectedArrayMessage);
        return;
    }
    OwningErrorScope elements(emptySegment, *context.scope);
    const CollectionRef collection(object, info);
    // Cleared only once the value is known to be an array, so a wrong kind leaves the content
    // alone. Unlike sequences and maps, old elements play no part in the read.
    collection.clear();
    const TypeDescriptor& elementType = *collection.innerType();
    const uint32_t count = value.size();
    for (uint32_t i = 0; i < count; ++i) {
        ErrorScope elementScope([i] { return indexSegment(i); }, elements);
        // A fresh element for each round, so nothing carries over from the one before. It is
        // destroyed when the round ends, so the collection must not hold on to its address after
        // the insert.
        TemporaryElement element(elementType);
        ReadContext elementContext{&value[i], &elementScope};
        readValue(elementContext, element.address(), elementType);
        // Inserted also when its read recorded errors.
        collection.insert(element.address());
    }
    if (elements.hasErrors()) {
        elements.mergeIntoParent();
    }
}

} // namespace reflection
