// The registrations of the library's own standard types: text, lists of text and signed 64-bit
// integers. Each is once-only; any number of calls register once.
#pragma once

#include <cstdint>

#include "reflection/type_descriptor.h"

namespace reflection {

// std::vector<std::string>, a Sequence of typeOfString().
TypeDescriptor* typeOfStringVector();

// The address of element i of a std::vector<std::string>, for i below its size.
void* stringVectorAt(void* vector, uint32_t index);

void registerStringType();
// Does not register std::string: callers run both registrations.
void registerStringVectorType();
void registerInt64Type();

} // namespace reflection
