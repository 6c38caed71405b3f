#include "utils/sentry_records.h"

#include <mutex>
#include <utility>

namespace sentry::details {

namespace {

// One registration step: a mutex and a flag of its own, the flag marked before the body runs, so
// the body runs once per process however often and from however many threads the step is called.
class OnceOnlyStep {
public:
    template <typename Body> void run(Body body) {
        std::lock_guard<std::mutex> lock(mutex);
        if (ran) {
            return;
        }
        ran = true;
        body();
    }

private:
    std::mutex mutex;
    bool ran = false;
};

// The bodies below describe each field to the JSON mapping. The mapping has no descriptions of
// these records yet, so every body is empty and the steps only keep their once-only guard.
void registerExtra() {
    static OnceOnlyStep step;
    step.run([] {});
}

} // namespace

// In the member-initialiser lists below, "(step(), value)" runs the step of the field constructed
// just before and then yields the next field's value: each step runs right after its own field,
// in declaration order, which is also the order in which the mapping will list the fields.

SentryBreadCrumb::SentryBreadCrumb() : SentryBreadCrumb("info", 0, "", "", "default") {}

SentryBreadCrumb::SentryBreadCrumb(std::string levelValue, int64_t timestampValue,
                                   std::string messageValue, std::string categoryValue,
                                   std::string typeValue)
    : level(std::move(levelValue)), timestamp((registerLevelField(), timestampValue)),
      message((registerTimestampField(), std::move(messageValue))),
      category((registerMessageField(), std::move(categoryValue))),
      type((registerCategoryField(), std::move(typeValue))) {
    registerTypeField();
}

// The standard containers may leave a value moved onto itself empty; a record must not change.
SentryBreadCrumb& SentryBreadCrumb::operator=(SentryBreadCrumb&& other) noexcept {
    if (this != &other) {
        level = std::move(other.level);
        timestamp = other.timestamp;
        message = std::move(other.message);
        category = std::move(other.category);
        type = std::move(other.type);
    }
    return *this;
}

void SentryBreadCrumb::setLevel(std::string value) {
    registerLevelField();
    level = std::move(value);
}

void SentryBreadCrumb::setTimestamp(int64_t value) {
    registerTimestampField();
    timestamp = value;
}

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
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryBreadCrumb::registerTimestampField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryBreadCrumb::registerMessageField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryBreadCrumb::registerCategoryField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryBreadCrumb::registerTypeField() {
    static OnceOnlyStep step;
    step.run([] {});
}

SentryMessage::SentryMessage()
    : release(), platform((registerReleaseField(), std::string())),
      event_id((registerPlatformField(), std::string())),
      culprit((registerEventIdField(), std::string())),
      level((registerCulpritField(), std::string())), timestamp((registerLevelField(), 0)),
      message((registerTimestampField(), std::nullopt)), tags((registerMessageField(), Tags())),
      breadcrumbs((registerTagsField(), Breadcrumbs())),
      extra((registerBreadcrumbsField(), initExtraField())) {}

SentryMessage& SentryMessage::operator=(SentryMessage&& other) noexcept {
    if (this != &other) {
        release = std::move(other.release);
        platform = std::move(other.platform);
        event_id = std::move(other.event_id);
        culprit = std::move(other.culprit);
        level = std::move(other.level);
        timestamp = other.timestamp;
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

void SentryMessage::setEventId(std::string value) {
    registerEventIdField();
    event_id = std::move(value);
}

void SentryMessage::setCulprit(std::string value) {
    registerCulpritField();
    culprit = std::move(value);
}

void SentryMessage::setLevel(std::string value) {
    registerLevelField();
    level = std::move(value);
}

void SentryMessage::setTimestamp(int64_t value) {
    registerTimestampField();
    timestamp = value;
}

void SentryMessage::setMessage(std::optional<std::string> value) {
    registerMessageField();
    message = std::move(value);
}

void SentryMessage::setTags(Tags value) {
    registerTagsField();
    tags = std::move(value);
}

void SentryMessage::setBreadcrumbs(Breadcrumbs value) {
    registerBreadcrumbsField();
    breadcrumbs = std::move(value);
}

void SentryMessage::setExtra(Extra value) {
    registerExtra();
    extra = std::move(value);
}

void SentryMessage::registerReleaseField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerPlatformField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerEventIdField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerCulpritField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerLevelField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerTimestampField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerMessageField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerTagsField() {
    static OnceOnlyStep step;
    step.run([] {});
}

void SentryMessage::registerBreadcrumbsField() {
    static OnceOnlyStep step;
    step.run([] {});
}

SentryMessage::Extra SentryMessage::initExtraField() {
    Extra empty;
    registerExtra();
    return empty;
}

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
    static OnceOnlyStep step;
    step.run([] {});
}

} // namespace sentry::details
