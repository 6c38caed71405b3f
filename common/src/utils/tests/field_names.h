// The registered field names of a record, in their order, for the schema tests.
#pragma once

#include "reflection/struct_info.h"

#include <string>
#include <vector>

namespace sentry::details {

inline std::vector<std::string> fieldNames(const reflection::StructInfo& fields) {
    std::vector<std::string> names;
    for (const reflection::FieldRecord& field : fields.fields) {
        names.push_back(field.name);
    }
    return names;
}

} // namespace sentry::details
