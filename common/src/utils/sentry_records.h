// The three records of the error-reporting protocol: the event that is posted, the breadcrumb
// that stands for one earlier log line inside an event, and the service's reply. Plain values
// with public fields named as their JSON members.
//
// Every field is bound to a registration step that describes it to the JSON mapping. The step
// runs right after the field is constructed and before a new value is stored through its setter;
// whole-record copies and moves run none. A step runs its body once per process and never
// changes a value, so the records behave the same whether or not anything has been registered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sentry::details {

struct SentryBreadCrumb {
    SentryBreadCrumb();
    SentryBreadCrumb(std::string level, int64_t timestamp, std::string message,
                     std::string category, std::string type);
    SentryBreadCrumb(const SentryBreadCrumb&) = default;
    SentryBreadCrumb(SentryBreadCrumb&&) noexcept = default;
    SentryBreadCrumb& operator=(const SentryBreadCrumb&) = default;
    SentryBreadCrumb& operator=(SentryBreadCrumb&& other) noexcept;
    ~SentryBreadCrumb() = default;

    void setLevel(std::string value);
    void setTimestamp(int64_t value);
    void setMessage(std::string value);
    void setCategory(std::string value);
    void setType(std::string value);

    static void registerLevelField();
    static void registerTimestampField();
    static void registerMessageField();
    static void registerCategoryField();
    static void registerTypeField();

    std::string level;
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    int64_t timestamp;
    std::string message;
    std::string category;
    std::string type;
};

struct SentryMessage {
    using Tags = std::vector<std::vector<std::string>>;
    // The client keeps its breadcrumbs under the one key "values".
    using Breadcrumbs = std::map<std::string, std::vector<SentryBreadCrumb>>;
    using Extra = std::map<std::string, std::string>;

    SentryMessage();
    SentryMessage(const SentryMessage&) = default;
    SentryMessage(SentryMessage&&) noexcept = default;
    SentryMessage& operator=(const SentryMessage&) = default;
    SentryMessage& operator=(SentryMessage&& other) noexcept;
    ~SentryMessage() = default;

    void setRelease(std::string value);
    void setPlatform(std::string value);
    void setEventId(std::string value);
    void setCulprit(std::string value);
    void setLevel(std::string value);
    void setTimestamp(int64_t value);
    void setMessage(std::optional<std::string> value);
    void setTags(Tags value);
    void setBreadcrumbs(Breadcrumbs value);
    void setExtra(Extra value);

    // Appends a breadcrumb to the client's event template under "values", dropping the oldest
    // beyond 300; the client holds its template mutex around the call.
    void addBreadcrumb(SentryBreadCrumb&& crumb);
    // Gives the client's event template a new event id and time stamp and clears its culprit and
    // message; the breadcrumbs stay. Called under the template mutex.
    void newEventId();

    static void registerReleaseField();
    static void registerPlatformField();
    static void registerEventIdField();
    static void registerCulpritField();
    static void registerLevelField();
    static void registerTimestampField();
    static void registerMessageField();
    static void registerTagsField();
    static void registerBreadcrumbsField();
    // The initialisation of "extra": makes the empty map, then registers the field.
    static Extra initExtraField();

    std::string release;
    std::string platform;
    std::string event_id;
    std::string culprit;
    std::string level;
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    int64_t timestamp;
    std::optional<std::string> message;
    Tags tags;
    Breadcrumbs breadcrumbs;
    Extra extra;
};

struct PostResponseBody {
    PostResponseBody();
    PostResponseBody(const PostResponseBody&) = default;
    PostResponseBody(PostResponseBody&&) noexcept = default;
    PostResponseBody& operator=(const PostResponseBody&) = default;
    PostResponseBody& operator=(PostResponseBody&& other) noexcept;
    ~PostResponseBody() = default;

    void setId(std::string value);

    static void registerIdField();

    std::string id;
};

} // namespace sentry::details
