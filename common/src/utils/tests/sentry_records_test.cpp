// The records' defaults, their values given field by field, and whole-record copies and moves.
#include "utils/sentry_records.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace sentry::details {

// The tuple holds references, so the record must outlive it; a temporary lasts until the end of
// the full expression, which is enough inside EXPECT_EQ. A field left out here would go unnoticed
// by the comparisons.
auto fields(const SentryBreadCrumb& c) {
    return std::tie(c.level, c.timestamp, c.message, c.category, c.type);
}

// For comparing the breadcrumb lists of events; the records themselves need no comparison.
bool operator==(const SentryBreadCrumb& a, const SentryBreadCrumb& b) {
    // The vector's own comparison finds this operator by argument-dependent lookup, which does not
    // look into an unnamed namespace. That is why it stands outside the one below.
    return fields(a) == fields(b);
}

namespace {

// Comparing two of these tuples compares the breadcrumb lists element by element through the
// operator above. This overload hides the outer one from plain lookup, but calls with a breadcrumb
// still find theirs through the argument's namespace.
auto fields(const SentryMessage& m) {
    return std::tie(m.release, m.platform, m.event_id, m.culprit, m.level, m.timestamp, m.message,
                    m.tags, m.breadcrumbs, m.extra);
}

// Texts longer than any short-string buffer, so copies and moves touch heap storage.
const std::string longText(64, 'x');

SentryBreadCrumb sampleCrumb(const std::string& tag) {
    return SentryBreadCrumb("warning", 1700000000, longText + tag, "update", "default");
}

// Each of the ten fields gets a value other than its default, so a copy or move that drops one
// shows up as a difference.
SentryMessage sampleMessage() {
    SentryMessage m;
    m.setRelease("1.2.3-" + longText);
    m.setPlatform("native");
    m.setEventId("0123456789ab4def0123456789abcdef");
    m.setCulprit("TollwickWin32.cpp(12)");
    m.setLevel("error");
    m.setTimestamp(-5);
    m.setMessage(longText);
    m.setTags({{"os", "windows"}, {"arch", "x86"}});
    SentryMessage::Breadcrumbs crumbs;
    // The two messages differ in their last character, so swapped or doubled elements are noticed.
    crumbs["values"] = {sampleCrumb("1"), sampleCrumb("2")};
    m.setBreadcrumbs(std::move(crumbs));
    m.setExtra({{"b", "2"}, {"a", longText}});
    return m;
}

TEST(SentryRecordsTest, Defaults) {
    const SentryBreadCrumb crumb;
    EXPECT_EQ(fields(crumb), std::make_tuple("info", 0, "", "", "default"));

    const SentryMessage event;
    EXPECT_EQ(event.release, "");
    EXPECT_EQ(event.platform, "");
    EXPECT_EQ(event.event_id, "");
    EXPECT_EQ(event.culprit, "");
    EXPECT_EQ(event.level, "");
    EXPECT_EQ(event.timestamp, 0);
    // The message is optional and starts unset, which is different from an empty string.
    EXPECT_FALSE(event.message.has_value());
    EXPECT_TRUE(event.tags.empty());
    EXPECT_TRUE(event.breadcrumbs.empty());
    EXPECT_TRUE(event.extra.empty());

    EXPECT_EQ(PostResponseBody().id, "");
}

TEST(SentryRecordsTest, FieldsTakeGivenValues) {
    const SentryBreadCrumb made("error", -1, "m", "network", "t");
    EXPECT_EQ(fields(made), std::make_tuple("error", -1, "m", "network", "t"));

    SentryBreadCrumb set;
    set.setLevel("fatal");
    set.setTimestamp(INT64_MAX);
    set.setMessage("line");
    set.setCategory("file");
    set.setType("default");
    EXPECT_EQ(fields(set), std::make_tuple("fatal", INT64_MAX, "line", "file", "default"));

    const SentryMessage m = sampleMessage();
    EXPECT_EQ(m.timestamp, -5);
    // An optional compares equal to a plain string only if it holds a value, so this also proves
    // that the message is set.
    EXPECT_EQ(m.message, longText);
    ASSERT_EQ(m.breadcrumbs.size(), 1u);
    EXPECT_EQ(m.breadcrumbs.at("values").size(), 2u);
    // Maps keep their keys in byte order.
    EXPECT_EQ(m.extra.begin()->first, "a");

    PostResponseBody reply;
    reply.setId("abc");
    EXPECT_EQ(reply.id, "abc");
}

TEST(SentryRecordsTest, CopiesAreMemberWiseAndIndependent) {
    const SentryMessage original = sampleMessage();
    SentryMessage copy(original);
    EXPECT_EQ(fields(copy), fields(original));
    // The change goes through the map and the list into one element, so storage shared at any of
    // these levels would show in the original.
    copy.breadcrumbs["values"][0].setMessage("changed");
    copy.tags.clear();
    EXPECT_EQ(original.breadcrumbs.at("values")[0].message, longText + "1");
    EXPECT_EQ(original.tags.size(), 2u);

    SentryMessage assigned;
    assigned = original;
    EXPECT_EQ(fields(assigned), fields(original));

    SentryBreadCrumb crumb = sampleCrumb("c");
    SentryBreadCrumb crumbCopy;
    crumbCopy = crumb;
    EXPECT_EQ(fields(crumbCopy), fields(crumb));

    PostResponseBody reply;
    reply.setId(longText);
    PostResponseBody replyCopy(reply);
    EXPECT_EQ(replyCopy.id, longText);
}

TEST(SentryRecordsTest, MovesHandTheValuesOver) {
    SentryMessage source = sampleMessage();
    // Copied before the move, since the source's contents cannot be relied on afterwards. The
    // moved-from records are not examined.
    const SentryMessage expected = source;
    SentryMessage constructed(std::move(source));
    EXPECT_EQ(fields(constructed), fields(expected));

    SentryMessage assigned;
    // The values now make their second move, from source through constructed to assigned, and must
    // still match the first copy.
    assigned = std::move(constructed);
    EXPECT_EQ(fields(assigned), fields(expected));

    SentryBreadCrumb crumb = sampleCrumb("m");
    SentryBreadCrumb target;
    target = std::move(crumb);
    EXPECT_EQ(fields(target), fields(sampleCrumb("m")));

    PostResponseBody reply;
    reply.setId(longText);
    PostResponseBody replyTarget;
    replyTarget = std::move(reply);
    EXPECT_EQ(replyTarget.id, longText);
}

TEST(SentryRecordsTest, AssigningARecordToItselfLeavesItUnchanged) {
    SentryMessage m = sampleMessage();
    const SentryMessage expected = m;
    // The alias names m itself, so both assignments below get their own target as the source.
    SentryMessage& alias = m;
    m = alias;
    EXPECT_EQ(fields(m), fields(expected));
    // Standard strings and containers do not promise to keep their value when moved onto
    // themselves, so a plain member-by-member move would not guarantee this result.
    m = std::move(alias);
    EXPECT_EQ(fields(m), fields(expected));

    SentryBreadCrumb crumb = sampleCrumb("s");
    SentryBreadCrumb& crumbAlias = crumb;
    crumb = crumbAlias;
    // One check after both assignments is enough, as a value lost in the first would still be
    // missing after the second.
    crumb = std::move(crumbAlias);
    EXPECT_EQ(fields(crumb), fields(sampleCrumb("s")));

    PostResponseBody reply;
    reply.setId(longText);
    PostResponseBody& replyAlias = reply;
    reply = replyAlias;
    reply = std::move(replyAlias);
    EXPECT_EQ(reply.id, longText);
}

} // namespace
} // namespace sentry::details
