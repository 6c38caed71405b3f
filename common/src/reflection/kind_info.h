// The operations of each kind of described type that is not a primitive. Every operation takes the
// address of the object it works on first. Each kind information is made once, by the first
// registration of its type, and lives until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reflection {

struct StructInfo;
struct TypeDescriptor;

// An optional value such as std::optional<std::string>.
struct OptionalKindInfo {
    std::function<bool(const void*)> hasValue;
    // The held value's address; only while a value is held.
    std::function<void*(void*)> value;
    std::function<void(void*)> reset;
    // Replaces any held value by a default one.
    std::function<void(void*)> emplace;
    const TypeDescriptor* elementType = nullptr;
};

// A record with registered fields.
struct StructKindInfo {
    const StructInfo* structInfo = nullptr;
    std::function<const std::string()> typeName;
};

// An index-addressed sequence such as std::vector<T>. A sequence whose element type is the bool
// descriptor must be a std::vector<bool>: the writer and reader handle its bits themselves.
struct SequenceKindInfo {
    const TypeDescriptor* elementType = nullptr;
    uint32_t elementSize = 0;
    std::function<uint32_t(const void*)> size;
    // The address of element i, for i below the size only.
    std::function<void*(void*, uint32_t)> at;
    // Appends a default element and returns its index.
    std::function<uint32_t(void*)> emplaceBack;
    std::function<void(void*, uint32_t)> resize;
};

// A map with std::string keys such as std::map<std::string, T>.
struct MapKindInfo {
    const TypeDescriptor* valueType = nullptr;
    uint32_t valueSize = 0;
    // The value stored under a key that is present.
    std::function<void*(void*, const std::string&)> find;
    // Inserts a default value under an absent key; an existing value stays.
    std::function<void(void*, const std::string&)> emplace;
    std::function<void(void*, const std::string&)> erase;
    // Every key, in the map's own order.
    std::function<std::vector<std::string>(const void*)> keys;
};

// A container filled by clearing it and inserting elements one at a time, and read through the
// addresses of its elements (a set, a list).
struct CollectionKindInfo {
    const TypeDescriptor* elementType = nullptr;
    std::function<uint32_t(const void*)> size;
    // The address of every element, in the container's order.
    std::function<std::vector<void*>(void*)> elements;
    std::function<void(void*)> clear;
    // Adds a copy of the element at the address; the caller keeps and destroys its object.
    std::function<void(void*, void*)> insert;
};

// An enumeration. The writer and reader use these three operations, in this order.
class EnumKindInfo {
public:
    // The descriptor of the integer type the enumeration is stored as.
    virtual const TypeDescriptor* underlyingType() const = 0;
    // The enumerator's name for a value.
    virtual std::string_view nameOf(int64_t value) const = 0;
    // Stores the enumerator with the given name; false when no enumerator has that name.
    [[nodiscard]] virtual bool parse(void* object, const char* name, size_t length) const = 0;

protected:
    // Kind informations live until the process ends; none is deleted through this class.
    ~EnumKindInfo() = default;
};

} // namespace reflection
