// Building blocks of registrations, so that a schema only declares its types and fields.
// registerTypeOf and the container functions are bodies of type registrations: call them inside
// the type's own OnceRegistration. A container function makes its kind information once per C++
// type (a function-local static of its instantiation), so a C++ type has one descriptor.
// registerField is a whole field registration, run under the field's own guard.
//
//     void registerTagsType() { // std::vector<std::vector<std::string>>
//         static OnceRegistration once;
//         once.run([] {
//             registerVectorOf<std::vector<std::string>>(*typeOfTags(), typeOfStringVector(),
//                                                        tagsAt);
//         });
//     }
//     void Event::registerNameField() {
//         static OnceRegistration once;
//         registerField(once, registerEventType, *structOfEvent(), "name", typeOfString(),
//                       offsetof(Event, name), noFieldConfiguration, registerStringType);
//     }
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflection/kind_info.h"
#include "reflection/once_registration.h"
#include "reflection/struct_info.h"
#include "reflection/type_descriptor.h"

namespace reflection {

// Registers T's value-initialising construction, destruction, copy and move assignment, size and
// alignment with the given kind. Assigning an object to itself changes nothing.
template <typename T> void registerTypeOf(TypeDescriptor& target, const KindRef& kind) {
    registerType(
        target, [](void* object) { ::new (object) T(); },
        [](void* object) { static_cast<T*>(object)->~T(); },
        [](void* to, const void* from) {
            if (to != from) {
                *static_cast<T*>(to) = *static_cast<const T*>(from);
            }
        },
        [](void* to, void* from) {
            if (to != from) {
                *static_cast<T*>(to) = std::move(*static_cast<T*>(from));
            }
        },
        sizeof(T), alignof(T), kind);
}

// std::vector<Element> as a Sequence; at is the plain function that addresses element i.
template <typename Element>
void registerVectorOf(TypeDescriptor& target, const TypeDescriptor* elementType,
                      void* (*at)(void*, uint32_t)) {
    static_assert(!std::is_same_v<Element, bool>,
                  "std::vector<bool> has no addressable elements; give it a kind info of its own "
                  "whose element type is typeOfBool()");
    using Vector = std::vector<Element>;
    static const SequenceKindInfo info{
        elementType,
        sizeof(Element),
        [](const void* vector) {
            return static_cast<uint32_t>(static_cast<const Vector*>(vector)->size());
        },
        at,
        [](void* vector) {
            Vector& elements = *static_cast<Vector*>(vector);
            elements.emplace_back();
            return static_cast<uint32_t>(elements.size() - 1);
        },
        [](void* vector, uint32_t count) { static_cast<Vector*>(vector)->resize(count); },
    };
    registerTypeOf<Vector>(target, KindRef(&info));
}

// std::map<std::string, Value> as a Map.
template <typename Value>
void registerMapOf(TypeDescriptor& target, const TypeDescriptor* valueType) {
    using Map = std::map<std::string, Value>;
    static const MapKindInfo info{
        valueType,
        sizeof(Value),
        [](void* map, const std::string& key) -> void* {
            auto found = static_cast<Map*>(map)->find(key);
            return found == static_cast<Map*>(map)->end() ? nullptr : &found->second;
        },
        [](void* map, const std::string& key) { static_cast<Map*>(map)->try_emplace(key); },
        [](void* map, const std::string& key) { static_cast<Map*>(map)->erase(key); },
        [](const void* map) {
            std::vector<std::string> keys;
            for (const auto& entry : *static_cast<const Map*>(map)) {
                keys.push_back(entry.first);
            }
            return keys;
        },
    };
    registerTypeOf<Map>(target, KindRef(&info));
}

// std::optional<Value> as an Optional.
template <typename Value>
void registerOptionalOf(TypeDescriptor& target, const TypeDescriptor* valueType) {
    using Optional = std::optional<Value>;
    // Made on the heap and kept until the process ends.
    static const OptionalKindInfo* const info = new OptionalKindInfo{
        [](const void* optional) { return static_cast<const Optional*>(optional)->has_value(); },
        [](void* optional) -> void* {
            Optional& held = *static_cast<Optional*>(optional);
            return held ? &*held : nullptr;
        },
        [](void* optional) { static_cast<Optional*>(optional)->reset(); },
        [](void* optional) { static_cast<Optional*>(optional)->emplace(); },
        valueType,
    };
    registerTypeOf<Optional>(target, KindRef(info));
}

// A record type as a Struct with its field list.
template <typename Record>
void registerStructOf(TypeDescriptor& target, const StructInfo& fields,
                      std::function<const std::string()> typeName) {
    static const StructKindInfo info{&fields, std::move(typeName)};
    registerTypeOf<Record>(target, KindRef(&info));
}

// Called with a field right after it is added and before its keys are indexed; may set its
// alternate key and flags.
using FieldConfigurationHook = void (*)(FieldRecord*);

inline void noFieldConfiguration(FieldRecord*) {}

// One record field's registration under the field's own guard: the record type's registration,
// then the field with the member's descriptor and byte offset, its configuration hook and its
// keys, then the member type's registrations (innermost type first).
template <typename RegisterMemberTypes>
void registerField(OnceRegistration& once, void (*registerRecord)(), StructInfo& record,
                   std::string_view name, const TypeDescriptor* type, uint32_t offset,
                   FieldConfigurationHook configure, RegisterMemberTypes&& registerMemberTypes) {
    once.run([&] {
        registerRecord();
        FieldRecord* field = addField(record, name.data(), name.size(), type, type, offset);
        configure(field);
        indexFieldKeys(*field, record);
        registerMemberTypes();
    });
}

} // namespace reflection
