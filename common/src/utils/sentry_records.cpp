// The records' constructors, setters and field registrations. Each field registration owns its
// guard and describes one field to the JSON mapping (sentry_schema.h); the constructors and
// setters run them, whole-record copies and moves do not.
#include "utils/sentry_records.h"

#include "reflection/once_registration.h"
#include "reflection/primitive_types.h"
#include "reflection/standard_registrations.h"
#include "reflection/type_registration.h"
#include "utils/sentry_schema.h"

#include <cstddef>
#include <utility>

// The records hold standard containers and so need not be standard-layout, which makes GCC warn
// at offsetof; it is supported for records without virtual bases, as these are.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace sentry::details {

using reflection::noFieldConfiguration;
using reflection::OnceRegistration;

namespace {

// The field registration of "extra", which the member's initialisation and setExtra run.
void registerExtra() {
    // A function-local static is made on the first call, and the language makes that thread-safe.
    // The one guard here serves both callers, so a later setExtra after construction finds the
    // step already done.
    static OnceRegistration once;
    // The mapping gets the field as a name, a type and a byte offset into the record, with no
    // pointer to an instance. The lambda names the types this field depends on, the string before
    // the map built from it.
    reflection::registerField(once, registerSentryMessageType, *structOfSentryMessage(), "extra",
                              typeOfStringMap(), offsetof(SentryMessage, extra),
                              noFieldConfiguration, [] {
                                  reflection::registerStringType();
                                  registerStringMapType();
                              });
}

} // namespace

// In the member-initialiser lists below, "(step(), value)" runs the step of the field constructed
// just before and then yields the next field's value: each step runs right after its own field,
// in declaration order, which is also the order of the fields in the mapping.

SentryBreadCrumb::SentryBreadCrumb() : SentryBreadCrumb("info", 0, "", "", "default") {}

// Members are initialised in the order the class declares them, whatever the order of this list.
// The initialiser of timestamp, for example, first runs the step of level and then yields
// timestampValue. Moving a member in the class would therefore also move its step and change the
// order of the fields in the mapping.
SentryBreadCrumb::SentryBreadCrumb(std::string levelValue, int64_t timestampValue,
                                   std::string messageValue, std::string categoryValue,
                                   std::string typeValue)
    : level(std::move(levelValue)), timestamp((registerLevelField(), timestampValue)),
      message((registerTimestampField(), std::move(messageValue))),
      category((registerMessageField(), std::move(categoryValue))),
      type((registerCategoryField(), std::move(typeValue))) {
    // The last field has no initialiser after it to carry its step, so the step runs in the body.
    registerTypeField();
}

// The standard containers may leave a value moved onto itself empty; a record must not change.
SentryBreadCrumb& SentryBreadCrumb::operator=(SentryBreadCrumb&& other) noexcept {
    if (this != &other) {
        level = std::move(other.level);
        // A plain integer is copied, so the source keeps its timestamp while its strings are left
        // in a moved-from state.
        timestamp = other.timestamp;
        message = std::move(other.message);
        category = std::move(other.category);
        type = std::move(other.type);
    }
    return *this;
}

// The step runs before the assignment, so if it throws, the old level stays. The value is taken by
// copy and then moved, which lets a caller that passes a temporary avoid a string copy.
void SentryBreadCrumb::setLevel(std::string value) {
    registerLevelField();
    level = std::move(value);
}

// The logging code passes whole seconds since 1970 here, not the milliseconds used for the
// back-off deadline.
void SentryBreadCrumb::setTimestamp(int64_t value) {
    registerTimestampField();
    timestamp = value;
}

// The breadcrumb's log message calls this twice at its end: first with the raw text, then with the
// scrubbed text just before the breadcrumb is moved into the event template.
void SentryBreadCrumb::setMessage(std::string value) {
    registerMessageField();
    message = std::move(value);
}

void SentryBreadCrumb::setCategory(std::string value) {
    registerCategoryField();
    category = std::move(value);
}

void SentryBreadCrumb::setType(std::string value) {
    registerTypeField();
    type = std::move(value);
}

void SentryBreadCrumb::registerLevelField() {
    // This guard belongs to this function alone. The event record has a function of the same name
    // with a guard of its own, so registering one record's level does not mark the other's as
    // done.
    static OnceRegistration once;
    once.run([] {
        // The length passed leaves out the terminating zero: sizeof "level" is 6, so 5 is passed.
        // The literal is written twice, and both copies must stay the same or the length no longer
        // fits the name.
        registerStringField<SentryBreadCrumb>(offsetof(SentryBreadCrumb, level), "level",
                                              sizeof "level" - 1, noFieldConfiguration);
    });
}

void SentryBreadCrumb::registerTimestampField() {
    static OnceRegistration once;
    // An integer field does not go through the string helper, so the call itself names the owning
    // record's registration and descriptor, the field's type and the step that registers that
    // type.
    reflection::registerField(once, registerSentryBreadCrumbType, *structOfSentryBreadCrumb(),
                              "timestamp", reflection::typeOfInt64(),
                              offsetof(SentryBreadCrumb, timestamp), noFieldConfiguration,
                              reflection::registerInt64Type);
}

void SentryBreadCrumb::registerMessageField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryBreadCrumb>(offsetof(SentryBreadCrumb, message), "message",
                                              sizeof "message" - 1, noFieldConfiguration);
    });
}

void SentryBreadCrumb::registerCategoryField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryBreadCrumb>(offsetof(SentryBreadCrumb, category), "category",
                                              sizeof "category" - 1, noFieldConfiguration);
    });
}

void SentryBreadCrumb::registerTypeField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryBreadCrumb>(offsetof(SentryBreadCrumb, type), "type",
                                              sizeof "type" - 1, noFieldConfiguration);
    });
}

// The same chaining as in the breadcrumb's constructor, over ten fields. The body is empty because
// extra, the last one, gets its value from initExtraField, which runs that field's own step.
SentryMessage::SentryMessage()
    : release(), platform((registerReleaseField(), std::string())),
      event_id((registerPlatformField(), std::string())),
      culprit((registerEventIdField(), std::string())),
      level((registerCulpritField(), std::string())), timestamp((registerLevelField(), 0)),
      message((registerTimestampField(), std::nullopt)), tags((registerMessageField(), Tags())),
      breadcrumbs((registerTagsField(), Breadcrumbs())),
      extra((registerBreadcrumbsField(), initExtraField())) {}

// A field added to the record must be added here too, or assignment would silently keep the
// target's old value.
SentryMessage& SentryMessage::operator=(SentryMessage&& other) noexcept {
    if (this != &other) {
        release = std::move(other.release);
        platform = std::move(other.platform);
        event_id = std::move(other.event_id);
        culprit = std::move(other.culprit);
        level = std::move(other.level);
        timestamp = other.timestamp;
        // Moving from an optional does not empty it: a source that held a text still holds one
        // afterwards, in a moved-from state.
        message = std::move(other.message);
        tags = std::move(other.tags);
        breadcrumbs = std::move(other.breadcrumbs);
        extra = std::move(other.extra);
    }
    return *this;
}

void SentryMessage::setRelease(std::string value) {
    registerReleaseField();
    release = std::move(value);
}

void SentryMessage::setPlatform(std::string value) {
    registerPlatformField();
    platform = std::move(value);
}

// newEventId passes 32 hexadecimal digits, with the one at index 12 fixed to '4'.
void SentryMessage::setEventId(std::string value) {
    registerEventIdField();
    event_id = std::move(value);
}

// newEventId clears the culprit and the message, so sendEvent calls this and setMessage after it;
// the other way round, both values would be lost.
void SentryMessage::setCulprit(std::string value) {
    registerCulpritField();
    culprit = std::move(value);
}

// sendEvent passes the lower-case name from levelName, such as "error", or "unknown" for a level
// outside the table.
void SentryMessage::setLevel(std::string value) {
    registerLevelField();
    level = std::move(value);
}

void SentryMessage::setTimestamp(int64_t value) {
    registerTimestampField();
    timestamp = value;
}

// A plain string converts to a filled optional, while std::nullopt removes the message. An empty
// string is still a message that is present.
void SentryMessage::setMessage(std::optional<std::string> value) {
    registerMessageField();
    message = std::move(value);
}

void SentryMessage::setTags(Tags value) {
    registerTagsField();
    tags = std::move(value);
}

// This replaces the whole map and does not apply the limit of 300. addBreadcrumb drops only one
// entry per call, so a "values" list of 400 set here grows to 401, loses its oldest and stays at
// 400.
void SentryMessage::setBreadcrumbs(Breadcrumbs value) {
    registerBreadcrumbsField();
    breadcrumbs = std::move(value);
}

void SentryMessage::setExtra(Extra value) {
    registerExtra();
    extra = std::move(value);
}

void SentryMessage::registerReleaseField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryMessage>(offsetof(SentryMessage, release), "release",
                                           sizeof "release" - 1, noFieldConfiguration);
    });
}

void SentryMessage::registerPlatformField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryMessage>(offsetof(SentryMessage, platform), "platform",
                                           sizeof "platform" - 1, noFieldConfiguration);
    });
}

void SentryMessage::registerEventIdField() {
    static OnceRegistration once;
    once.run([] {
        // The quoted name is what the mapping uses, and the offset ties it to the member. Renaming
        // the member alone would leave the name in the JSON as it is.
        registerStringField<SentryMessage>(offsetof(SentryMessage, event_id), "event_id",
                                           sizeof "event_id" - 1, noFieldConfiguration);
    });
}

void SentryMessage::registerCulpritField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryMessage>(offsetof(SentryMessage, culprit), "culprit",
                                           sizeof "culprit" - 1, noFieldConfiguration);
    });
}

void SentryMessage::registerLevelField() {
    static OnceRegistration once;
    once.run([] {
        registerStringField<SentryMessage>(offsetof(SentryMessage, level), "level",
                                           sizeof "level" - 1, noFieldConfiguration);
    });
}

void SentryMessage::registerTimestampField() {
    static OnceRegistration once;
    reflection::registerField(once, registerSentryMessageType, *structOfSentryMessage(),
                              "timestamp", reflection::typeOfInt64(),
                              offsetof(SentryMessage, timestamp), noFieldConfiguration,
                              reflection::registerInt64Type);
}

void SentryMessage::registerMessageField() {
    static OnceRegistration once;
    reflection::registerField(once, registerSentryMessageType, *structOfSentryMessage(), "message",
                              typeOfOptionalString(), offsetof(SentryMessage, message),
                              noFieldConfiguration, [] {
                                  // The string type goes first because the optional type is built
                                  // on it.
                                  reflection::registerStringType();
                                  registerOptionalStringType();
                              });
}

void SentryMessage::registerTagsField() {
    static OnceRegistration once;
    reflection::registerField(once, registerSentryMessageType, *structOfSentryMessage(), "tags",
                              typeOfStringVectorVector(), offsetof(SentryMessage, tags),
                              noFieldConfiguration, [] {
                                  // The types are registered from the inside out: the string, the
                                  // list of strings, then the list of those lists. Tags are thus
                                  // mapped as nested lists, not as an object with keys.
                                  reflection::registerStringType();
                                  reflection::registerStringVectorType();
                                  registerStringVectorVectorType();
                              });
}

// The temporary breadcrumb registers the breadcrumb's fields before the list and map types, so an
// event written before any breadcrumb was made still finds the whole breadcrumb schema.
void SentryMessage::registerBreadcrumbsField() {
    static OnceRegistration once;
    reflection::registerField(once, registerSentryMessageType, *structOfSentryMessage(),
                              "breadcrumbs", typeOfBreadcrumbMap(),
                              offsetof(SentryMessage, breadcrumbs), noFieldConfiguration, [] {
                                  // This lambda runs under the guard of the breadcrumbs field,
                                  // while the temporary's constructor uses the separate guards of
                                  // the breadcrumb's own fields.
                                  registerSentryBreadCrumbType();
                                  // Nothing reads this object; it is made only for the
                                  // registrations its constructor runs.
                                  const SentryBreadCrumb temporary;
                                  registerBreadcrumbVectorType();
                                  registerBreadcrumbMapType();
                              });
}

SentryMessage::Extra SentryMessage::initExtraField() {
    Extra empty;
    // The member is still being initialised at this point. That does no harm, since the
    // registration uses the member's offset and not its contents.
    registerExtra();
    return empty;
}

// Making a reply record is what registers its id field. The reply handler makes one before calling
// parsePostResponse, so the field is known when the JSON is read into it.
PostResponseBody::PostResponseBody() : id() {
    registerIdField();
}

PostResponseBody& PostResponseBody::operator=(PostResponseBody&& other) noexcept {
    if (this != &other) {
        id = std::move(other.id);
    }
    return *this;
}

void PostResponseBody::setId(std::string value) {
    registerIdField();
    id = std::move(value);
}

void PostResponseBody::registerIdField() {
    static OnceRegistration once;
    // Although id is a string, it is registered through the general call, with its owner,
    // descriptor and type spelled out, and not through the string helper the other records use.
    reflection::registerField(once, registerPostResponseBodyType, *structOfPostResponseBody(), "id",
                              reflection::typeOfString(), offsetof(PostResponseBody, id),
                              noFieldConfiguration, reflection::registerStringType);
}

} // namespace sentry::details
