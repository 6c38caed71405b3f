// The reader's messages, made during static initialisation.
#include "reflection/reader_messages.h"

namespace reflection {

// Defines the texts that the reader records and that callers compare against, one shared object
// per message. The extern declarations in the header give these constants external linkage;
// without them a namespace-scope const would be private to this file.
const std::string expectedIntegerMessage = "Expected integer";
const std::string expectedNonNegativeIntegerMessage = "Expected non-negative integer";
// For a number of the right kind that does not fit the target, such as 128 for a signed byte.
const std::string valueOutOfRangeMessage = "Value out of range";
const std::string expectedFloatMessage = "Expected floating-point number";
const std::string expectedDoubleMessage = "Expected double-precision floating-point number";
const std::string expectedStringMessage = "Expected string value";
const std::string expectedBooleanMessage = "Expected boolean value";
const std::string expectedEnumNameMessage = "Expected enum name";
const std::string invalidEnumValueMessage = "Invalid enum value";
const std::string expectedObjectMessage = "Expected object";
const std::string expectedArrayMessage = "Expected array";
const std::string invalidEntryKeyMessage = "Invalid component entry key, expected string";
const std::string unknownKeyMessage = "Unknown key";
// Also applies when two keys differ only in case.
const std::string fieldHasMultipleValuesMessage = "Field has multiple values";
const std::string cannotCreateComponentMessage = "Can't create component of this type";
const std::string cannotUpdateComponentMessage = "Can't update component of this type";

} // namespace reflection
