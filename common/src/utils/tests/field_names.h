// The registered field names of a record, in their order, and the check of all three records'
// fields, for the schema tests.
#pragma once

#include "reflection/struct_info.h"
#include "utils/sentry_schema.h"

#include <gmock/gmock.h>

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

inline void expectEveryRecordsFieldsInOrder() {
    using ::testing::ElementsAre;
    EXPECT_THAT(fieldNames(*structOfSentryMessage()),
                ElementsAre("release", "platform", "event_id", "culprit", "level", "timestamp",
                            "message", "tags", "breadcrumbs", "extra"));
    EXPECT_THAT(fieldNames(*structOfSentryBreadCrumb()),
                ElementsAre("level", "timestamp", "message", "category", "type"));
    EXPECT_THAT(fieldNames(*structOfPostResponseBody()), ElementsAre("id"));
}

} // namespace sentry::details
