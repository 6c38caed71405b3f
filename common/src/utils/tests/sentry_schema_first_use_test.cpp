// The schema before and at the first record of a process. A program of its own with this one
// test, so that nothing has constructed a record before it looks.
#include "utils/sentry_schema.h"

#include "reflection/primitive_types.h"
#include "reflection/standard_registrations.h"

#include <gmock/gmock.h>

namespace sentry::details {
namespace {

using reflection::TypeDescriptor;
using reflection::TypeKind;

bool isEmpty(const TypeDescriptor* type) {
    return type->kind == TypeKind::Primitive && type->kindInfo == nullptr && type->size == 0 &&
           type->alignment == 0 && !type->construct && !type->destroy && !type->copyAssign &&
           !type->moveAssign;
}

TEST(SentrySchemaFirstUseTest, TheFirstEventRegistersEverythingItReaches) {
    const TypeDescriptor* const all[] = {
        typeOfPostResponseBody(),   typeOfSentryBreadCrumb(), typeOfSentryMessage(),
        typeOfStringMap(),          typeOfBreadcrumbMap(),    typeOfBreadcrumbVector(),
        typeOfStringVectorVector(), typeOfOptionalString(),
    };
    for (const TypeDescriptor* type : all) {
        EXPECT_TRUE(isEmpty(type));
    }
    EXPECT_TRUE(structOfSentryMessage()->fields.empty());
    EXPECT_TRUE(structOfSentryBreadCrumb()->fields.empty());
    EXPECT_TRUE(structOfPostResponseBody()->fields.empty());
    EXPECT_TRUE(isEmpty(reflection::typeOfString()));

    // No breadcrumb has been made: the event's own "breadcrumbs" field registers the
    // breadcrumb record, its fields and its list and map.
    const SentryMessage event;
    for (const TypeDescriptor* type : all) {
        if (type != typeOfPostResponseBody()) {
            EXPECT_FALSE(isEmpty(type));
        }
    }
    EXPECT_EQ(typeOfSentryBreadCrumb()->kind, TypeKind::Struct);
    EXPECT_EQ(typeOfBreadcrumbVector()->kind, TypeKind::Sequence);
    EXPECT_EQ(typeOfBreadcrumbMap()->kind, TypeKind::Map);
    EXPECT_EQ(structOfSentryMessage()->fields.size(), 10u);
    EXPECT_EQ(structOfSentryBreadCrumb()->fields.size(), 5u);
    EXPECT_FALSE(isEmpty(reflection::typeOfString()));
    EXPECT_FALSE(isEmpty(reflection::typeOfStringVector()));
    EXPECT_FALSE(isEmpty(reflection::typeOfInt64()));

    // The reply is reached by no event field.
    EXPECT_TRUE(isEmpty(typeOfPostResponseBody()));
    EXPECT_TRUE(structOfPostResponseBody()->fields.empty());
    const PostResponseBody reply;
    EXPECT_EQ(typeOfPostResponseBody()->kind, TypeKind::Struct);
    EXPECT_EQ(structOfPostResponseBody()->fields.size(), 1u);
}

} // namespace
} // namespace sentry::details
