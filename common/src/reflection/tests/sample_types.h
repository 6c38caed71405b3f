// Small record, enumeration and container types that the tests describe to the reflection layer
// the way a schema does: one descriptor per type, a once-only registration per type and per record
// field, and record fields that register themselves from their record's constructor.
//
// describe<T>() registers T and everything it holds and returns its descriptor. A record names
// itself with recordName, may adjust its field list in describe(StructInfo&), and calls
// field<&Record::member>(this, "json name") for each member in its constructor.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <json/value.h>

#include "reflection/kind_info.h"
#include "reflection/once_registration.h"
#include "reflection/primitive_types.h"
#include "reflection/standard_registrations.h"
#include "reflection/struct_info.h"
#include "reflection/type_registration.h"

namespace reflection::samples {

// The library's descriptor for its primitives and standard types; one of its own for any other.
template <typename T> TypeDescriptor* descriptorOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return typeOfBool();
    } else if constexpr (std::is_same_v<T, char>) {
        return typeOfChar();
    } else if constexpr (std::is_same_v<T, signed char>) {
        return typeOfInt8();
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        return typeOfUInt8();
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return typeOfInt16();
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return typeOfUInt16();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return typeOfInt32();
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return typeOfUInt32();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return typeOfInt64();
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return typeOfUInt64();
    } else if constexpr (std::is_same_v<T, float>) {
        return typeOfFloat();
    } else if constexpr (std::is_same_v<T, double>) {
        return typeOfDouble();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return typeOfString();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return typeOfStringVector();
    } else {
        static TypeDescriptor descriptor;
        return &descriptor;
    }
}

template <typename Record> StructInfo* structOf() {
    static StructInfo fields;
    return &fields;
}

// The body of T's registration. The primary template serves records (types with a recordName)
// and leaves every other type unregistered.
template <typename T> struct SampleRegistration {
    static void run() {
        if constexpr (requires { T::recordName; }) {
            if constexpr (requires(StructInfo & fields) { T::describe(fields); }) {
                T::describe(*structOf<T>());
            }
            registerStructOf<T>(*descriptorOf<T>(), *structOf<T>(),
                                [] { return std::string(T::recordName); });
        }
    }
};

template <typename T> void registerSample();

template <typename T> const TypeDescriptor* describe() {
    registerSample<T>();
    return descriptorOf<T>();
}

template <typename Element> void* sampleVectorAt(void* vector, uint32_t index) {
    return static_cast<std::vector<Element>*>(vector)->data() + index;
}

template <typename Value> struct SampleRegistration<std::optional<Value>> {
    static void run() {
        registerOptionalOf<Value>(*descriptorOf<std::optional<Value>>(), describe<Value>());
    }
};

template <typename Element> struct SampleRegistration<std::vector<Element>> {
    static void run() {
        registerVectorOf<Element>(*descriptorOf<std::vector<Element>>(), describe<Element>(),
                                  sampleVectorAt<Element>);
    }
};

// The writer and reader handle a vector of bool bit by bit and use no operation of its kind.
template <> struct SampleRegistration<std::vector<bool>> {
    static void run() {
        static const SequenceKindInfo bits = [] {
            SequenceKindInfo info;
            info.elementType = typeOfBool();
            info.elementSize = sizeof(bool);
            return info;
        }();
        registerTypeOf<std::vector<bool>>(*descriptorOf<std::vector<bool>>(), KindRef(&bits));
    }
};

template <typename Value> struct SampleRegistration<std::map<std::string, Value>> {
    static void run() {
        registerMapOf<Value>(*descriptorOf<std::map<std::string, Value>>(), describe<Value>());
    }
};

// A std::list as a Collection: nothing but the tests registers one.
template <typename Element> struct SampleRegistration<std::list<Element>> {
    static void run() {
        using List = std::list<Element>;
        static const CollectionKindInfo info{
            describe<Element>(),
            [](const void* list) {
                return static_cast<uint32_t>(static_cast<const List*>(list)->size());
            },
            [](void* list) {
                std::vector<void*> elements;
                for (Element& element : *static_cast<List*>(list)) {
                    elements.push_back(&element);
                }
                return elements;
            },
            [](void* list) { static_cast<List*>(list)->clear(); },
            [](void* list, void* element) {
                static_cast<List*>(list)->push_back(*static_cast<const Element*>(element));
            },
        };
        registerTypeOf<List>(*descriptorOf<List>(), KindRef(&info));
    }
};

template <typename T> void registerSample() {
    if constexpr (std::is_same_v<T, std::string>) {
        registerStringType();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        registerInt64Type();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        registerStringType();
        registerStringVectorType();
    } else if constexpr (!std::is_arithmetic_v<T>) {
        static OnceRegistration once;
        once.run(SampleRegistration<T>::run);
    }
}

// One record field's registration; each member instantiates its own, with its own guard.
template <auto Member, typename Record>
void field(Record* record, std::string_view name,
           FieldConfigurationHook configure = noFieldConfiguration) {
    using MemberType = std::remove_reference_t<decltype(record->*Member)>;
    static OnceRegistration once;
    const auto offset = static_cast<uint32_t>(reinterpret_cast<const char*>(&(record->*Member)) -
                                              reinterpret_cast<const char*>(record));
    registerField(once, registerSample<Record>, *structOf<Record>(), name,
                  descriptorOf<MemberType>(), offset, configure, registerSample<MemberType>);
}

enum class Colour : uint8_t { Red = 1, Green = 2, Blue = 3 };

template <> struct SampleRegistration<Colour> { static void run(); };

// A type that nothing registers.
struct Opaque {
    int value = 7;
    bool operator==(const Opaque&) const = default;
};

struct Point {
    static constexpr const char* recordName = "Point";
    Point();
    Point(int32_t px, int32_t py);
    bool operator==(const Point&) const = default;

    int32_t x = 0;
    int32_t y = 0;
};

struct Scalars {
    static constexpr const char* recordName = "Scalars";
    Scalars();
    bool operator==(const Scalars&) const = default;

    bool flag = false;
    char letter = 0;
    signed char i8 = 0;
    unsigned char u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    Colour colour = Colour::Red;
    Opaque opaque;
};

struct Containers {
    static constexpr const char* recordName = "Containers";
    Containers();
    bool operator==(const Containers&) const = default;

    std::optional<std::string> note;
    std::optional<Point> origin;
    std::vector<std::string> names;
    std::vector<Point> points;
    std::vector<bool> bits;
    std::vector<std::optional<std::string>> maybeNames;
    std::vector<std::vector<std::string>> grid;
    std::map<std::string, int32_t> counts;
    std::map<std::string, std::vector<Point>> routes;
    std::map<std::string, std::optional<std::string>> labels;
    std::list<Point> trail;
    std::list<std::optional<std::string>> notes;
};

// Fields that share keys: "name" is also read under the alternate key "title"; two fields are
// named "value"; "id" and "ID" differ only in case.
struct Aliases {
    static constexpr const char* recordName = "Aliases";
    Aliases();
    bool operator==(const Aliases&) const = default;

    std::string name;
    std::optional<std::string> first;
    std::optional<std::string> second;
    int32_t lower = 0;
    int32_t upper = 0;
};

// A record with a base record: its Point part starts at the object's first byte.
struct Extended {
    static constexpr const char* recordName = "Extended";
    static void describe(StructInfo& fields);
    Extended();
    bool operator==(const Extended&) const = default;

    Point base;
    int32_t z = 0;
};

// A record with a string form and a pre-read hook that keeps every value it is shown.
struct Labelled {
    static constexpr const char* recordName = "Labelled";
    static void describe(StructInfo& fields);
    static std::vector<Json::Value>& hookCalls();
    Labelled();

    std::string text;
};

// Every member writes as null while empty.
struct Sparse {
    static constexpr const char* recordName = "Sparse";
    Sparse();

    std::optional<std::string> maybe;
    std::map<std::string, std::string> extra;
    Opaque opaque;
};

struct Empty {
    static constexpr const char* recordName = "Empty";
};

} // namespace reflection::samples
