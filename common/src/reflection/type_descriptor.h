// The run-time description of one data type, through which one generic JSON writer and one generic
// reader handle every described type. Each type has exactly one descriptor, a function-local static
// of its typeOf function; a descriptor is known by its address alone, never by its contents.
#pragma once

#include <cstdint>
#include <functional>

namespace reflection {

enum class TypeKind : int32_t {
    Primitive = 0,
    Enum = 1,
    Optional = 2,
    Struct = 3,
    Sequence = 4,
    Map = 5,
    Collection = 6,
};

class EnumKindInfo;
struct OptionalKindInfo;
struct StructKindInfo;
struct SequenceKindInfo;
struct MapKindInfo;
struct CollectionKindInfo;

// Starts in the default state (no operations, Primitive, no kind information, size and alignment
// 0) and is filled once by registerType. Never copied: a copy would be a different type.
struct TypeDescriptor {
    TypeDescriptor() = default;
    TypeDescriptor(const TypeDescriptor&) = delete;
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;

    // Value-initialises an object in raw storage.
    std::function<void(void*)> construct;
    std::function<void(void*)> destroy;
    std::function<void(void*, const void*)> copyAssign;
    // Leaves the source valid (a string or container empty).
    std::function<void(void*, void*)> moveAssign;
    TypeKind kind = TypeKind::Primitive;
    // The kind's information (the *KindInfo of the kind); null for a primitive.
    const void* kindInfo = nullptr;
    uint32_t size = 0;
    uint32_t alignment = 0;
};

// A kind and its information, as handed to registerType. Made from a null information pointer it
// is the Primitive pair.
struct KindRef {
    KindRef() = default;
    explicit KindRef(const EnumKindInfo* info) : KindRef(TypeKind::Enum, info) {}
    explicit KindRef(const OptionalKindInfo* info) : KindRef(TypeKind::Optional, info) {}
    explicit KindRef(const StructKindInfo* info) : KindRef(TypeKind::Struct, info) {}
    explicit KindRef(const SequenceKindInfo* info) : KindRef(TypeKind::Sequence, info) {}
    explicit KindRef(const MapKindInfo* info) : KindRef(TypeKind::Map, info) {}
    explicit KindRef(const CollectionKindInfo* info) : KindRef(TypeKind::Collection, info) {}

    TypeKind kind = TypeKind::Primitive;
    const void* kindInfo = nullptr;

private:
    KindRef(TypeKind infoKind, const void* info)
        : kind(info ? infoKind : TypeKind::Primitive), kindInfo(info) {}
};

// Fills a descriptor; only the type's once-only registration calls it, once.
void registerType(TypeDescriptor& target, std::function<void(void*)> construct,
                  std::function<void(void*)> destroy,
                  std::function<void(void*, const void*)> copyAssign,
                  std::function<void(void*, void*)> moveAssign, uint32_t size, uint32_t alignment,
                  const KindRef& kind);

} // namespace reflection
