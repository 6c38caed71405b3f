// Small views through which the writer and reader apply a kind's operations to one object: each
// holds the object's address and its descriptor's kind information, and passes the object first.
// Views do no locking and never own the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reflection/kind_info.h"
#include "reflection/struct_info.h"

namespace reflection {

class OptionalRef {
public:
    OptionalRef(void* object, const OptionalKindInfo& info) : object_(object), info_(&info) {}

    bool hasValue() const { return info_->hasValue(object_); }
    void* value() const { return info_->value(object_); }
    void reset() const { info_->reset(object_); }
    void emplace() const { info_->emplace(object_); }
    const TypeDescriptor* elementType() const { return info_->elementType; }

private:
    void* object_;
    const OptionalKindInfo* info_;
};

class StructRef {
public:
    StructRef(void* object, const StructKindInfo& info) : object_(object), info_(&info) {}

    const StructInfo* innerType() const { return info_->structInfo; }
    bool hasStringForm() const { return info_->structInfo->fromString.has_value(); }
    void fromString(const std::string& text) const {
        (*info_->structInfo->fromString)(object_, text);
    }

private:
    void* object_;
    const StructKindInfo* info_;
};

class SequenceRef {
public:
    SequenceRef(void* object, const SequenceKindInfo& info) : object_(object), info_(&info) {}

    const TypeDescriptor* innerType() const { return info_->elementType; }
    uint32_t size() const { return info_->size(object_); }
    void* at(uint32_t index) const { return info_->at(object_, index); }
    void resize(uint32_t count) const { info_->resize(object_, count); }

private:
    void* object_;
    const SequenceKindInfo* info_;
};

class MapRef {
public:
    MapRef(void* object, const MapKindInfo& info) : object_(object), info_(&info) {}

    const TypeDescriptor* innerType() const { return info_->valueType; }
    void* find(const std::string& key) const { return info_->find(object_, key); }
    void emplace(const std::string& key) const { info_->emplace(object_, key); }
    std::vector<std::string> keys() const { return info_->keys(object_); }

private:
    void* object_;
    const MapKindInfo* info_;
};

class CollectionRef {
public:
    CollectionRef(void* object, const CollectionKindInfo& info) : object_(object), info_(&info) {}

    const TypeDescriptor* innerType() const { return info_->elementType; }
    uint32_t size() const { return info_->size(object_); }
    std::vector<void*> elements() const { return info_->elements(object_); }
    void clear() const { info_->clear(object_); }
    void insert(void* element) const { info_->insert(object_, element); }

private:
    void* object_;
    const CollectionKindInfo* info_;
};

class EnumRef {
public:
    EnumRef(void* object, const EnumKindInfo& info);

    [[nodiscard]] bool fromString(const std::string& text) const;
    // The name of the enumerator stored in the object, read as the underlying integer widened to
    // 64 bits (sign-extended for signed types); an underlying type that is not an integer of
    // 8 to 64 bits (char and bool among them) asks for the name of 0.
    std::string toString() const;

private:
    void* object_;
    const EnumKindInfo* info_;
    const TypeDescriptor* underlyingType_;
};

} // namespace reflection
