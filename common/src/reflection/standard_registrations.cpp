// Registrations of std::string, std::vector<std::string> and int64_t.
#include "reflection/standard_registrations.h"

#include <string>
#include <vector>

#include "reflection/once_registration.h"
#include "reflection/primitive_types.h"
#include "reflection/type_registration.h"

namespace reflection {

// Ties the standard types to their static descriptors, each register function running its lambda
// through a static OnceRegistration of its own. The vector registration takes only the address of
// the string descriptor and the accessor stringVectorAt.
TypeDescriptor* typeOfStringVector() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

// There is no bounds check, and the address is good only until the vector reallocates.
void* stringVectorAt(void* vector, uint32_t index) {
    return static_cast<std::vector<std::string>*>(vector)->data() + index;
}

void registerStringType() {
    static OnceRegistration once;
    once.run([] { registerTypeOf<std::string>(*typeOfString(), KindRef()); });
}

void registerStringVectorType() {
    static OnceRegistration once;
    once.run([] {
        registerVectorOf<std::string>(*typeOfStringVector(), typeOfString(), stringVectorAt);
    });
}

void registerInt64Type() {
    static OnceRegistration once;
    once.run([] { registerTypeOf<int64_t>(*typeOfInt64(), KindRef()); });
}

} // namespace reflection
