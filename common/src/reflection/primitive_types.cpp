// The primitive descriptors: one function-local static each, made on the first call.
#include "reflection/primitive_types.h"

#include <climits>

// Each function hands out the address of its own static descriptor, built on the first call and
// the same on every later one, so types can be compared by pointer. No call depends on another
// having run, and C++ makes the first call of such a static thread-safe. The assertion stops the
// build where plain char is unsigned, since the byte 0x80 would then read as 128 instead of -128.
static_assert(CHAR_MIN < 0, "the reader and writer take char as a signed byte");

namespace reflection {

TypeDescriptor* typeOfInt8() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

// Kept apart from typeOfInt8 because char and signed char are distinct C++ types, even where both
// hold -128 to 127.
TypeDescriptor* typeOfChar() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfUInt8() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfInt16() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfUInt16() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfInt32() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfUInt32() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfInt64() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfUInt64() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfFloat() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfDouble() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfBool() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfString() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

} // namespace reflection
