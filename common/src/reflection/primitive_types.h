// The descriptors of the primitive types. The writer and reader recognise a primitive only by the
// address of its descriptor; apart from std::string and the signed 64-bit integer (registered in
// standard_registrations.h) they stay in the default state and serve as identity tags.
#pragma once

#include "reflection/type_descriptor.h"

namespace reflection {

TypeDescriptor* typeOfInt8();   // signed char
TypeDescriptor* typeOfChar();   // char, signed on every target of this code
TypeDescriptor* typeOfUInt8();  // unsigned char
TypeDescriptor* typeOfInt16();  // int16_t
TypeDescriptor* typeOfUInt16(); // uint16_t
TypeDescriptor* typeOfInt32();  // int32_t
TypeDescriptor* typeOfUInt32(); // uint32_t
TypeDescriptor* typeOfInt64();  // int64_t
TypeDescriptor* typeOfUInt64(); // uint64_t
TypeDescriptor* typeOfFloat();  // 32-bit float
TypeDescriptor* typeOfDouble(); // 64-bit double
TypeDescriptor* typeOfBool();
TypeDescriptor* typeOfString(); // std::string holding UTF-8

} // namespace reflection
