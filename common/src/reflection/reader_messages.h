// The messages that the JSON reader records. Callers compare a recorded message with these
// constants (the reply handling tells "Unknown key" pairs from the others so).
#pragma once

#include <string>

namespace reflection {

extern const std::string expectedIntegerMessage;
extern const std::string expectedNonNegativeIntegerMessage;
extern const std::string valueOutOfRangeMessage;
extern const std::string expectedFloatMessage;
extern const std::string expectedDoubleMessage;
extern const std::string expectedStringMessage;
extern const std::string expectedBooleanMessage;
extern const std::string expectedEnumNameMessage;
extern const std::string invalidEnumValueMessage;
extern const std::string expectedObjectMessage;
extern const std::string expectedArrayMessage;
extern const std::string invalidEntryKeyMessage;
extern const std::string unknownKeyMessage;
extern const std::string fieldHasMultipleValuesMessage;
// No read records these two.
extern const std::string cannotCreateComponentMessage;
extern const std::string cannotUpdateComponentMessage;

} // namespace reflection
