// The enumeration view, the one view with work of its own.
#include "reflection/kind_views.h"

#include <cstring>

#include "reflection/primitive_types.h"

namespace reflection {

namespace {

// Copying the bytes avoids reading an enumeration object through a pointer to another type.
// Integer must have the width the enumeration is stored in; the byte 0xFF gives -1 as int8_t and
// 255 as uint8_t.
template <typename Integer> int64_t widened(const void* object) {
    Integer value;
    std::memcpy(&value, object, sizeof value);
    return static_cast<int64_t>(value);
}

int64_t enumValue(const void* object, const TypeDescriptor* type) {
    if (type == typeOfInt8()) {
        return widened<int8_t>(object);
    }
    if (type == typeOfInt16()) {
        return widened<int16_t>(object);
    }
    if (type == typeOfInt32()) {
        return widened<int32_t>(object);
    }
    if (type == typeOfUInt8()) {
        return widened<uint8_t>(object);
    }
    if (type == typeOfUInt16()) {
        return widened<uint16_t>(object);
    }
    if (type == typeOfUInt32()) {
        return widened<uint32_t>(object);
    }
    if (type == typeOfInt64()) {
        return widened<int64_t>(object);
    }
    if (type == typeOfUInt64()) {
        // Values above the int64_t maximum wrap to negative ones, 2^64-1 to -1, so nameOf receives
        // them in that form.
        return widened<uint64_t>(object);
    }
    return 0;
}

} // namespace

EnumRef::EnumRef(void* object, const EnumKindInfo& info)
    : object_(object), info_(&info), underlyingType_(info.underlyingType()) {}

bool EnumRef::fromString(const std::string& text) const {
    return info_->parse(object_, text.data(), text.size());
}

std::string EnumRef::toString() const {
    // Copies the characters out of the view, so the returned string does not depend on the storage
    // behind nameOf.
    return std::string(info_->nameOf(enumValue(object_, underlyingType_)));
}

} // namespace reflection
