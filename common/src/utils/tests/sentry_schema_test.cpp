// The records as the JSON mapping sees them: field lists in declaration order however many
// records are made, the descriptors and kind operations of the records and their containers,
// the record names, and round trips of each record through the writer and the reader.
#include "field_names.h"
#include "utils/sentry_schema.h"

#include "reflection/error_scope.h"
#include "reflection/json_reader.h"
#include "reflection/json_writer.h"
#include "reflection/kind_info.h"
#include "reflection/primitive_types.h"
#include "reflection/standard_registrations.h"

#include <gmock/gmock.h>

#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sentry::details {
namespace {

using reflection::TypeDescriptor;
using reflection::TypeKind;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Ties the five members as references, so breadcrumbs compare member by member and a failure
// prints the values. The tuple points into the breadcrumb and is valid only while that lives; a
// temporary may be passed only where the comparison ends in the same full expression.
auto crumbFields(const SentryBreadCrumb& c) {
    return std::tie(c.level, c.timestamp, c.message, c.category, c.type);
}

// One tuple of references for each breadcrumb, in list order. The decltype is never evaluated and
// only names the tuple type. The list given must outlive the result, because the tuples copy
// nothing.
std::vector<decltype(crumbFields(SentryBreadCrumb()))>
crumbList(const std::vector<SentryBreadCrumb>& crumbs) {
    std::vector<decltype(crumbFields(SentryBreadCrumb()))> list;
    for (const SentryBreadCrumb& crumb : crumbs) {
        list.push_back(crumbFields(crumb));
    }
    return list;
}

// The cast checks nothing: Info must be the struct that belongs to the descriptor's kind, such as
// MapKindInfo for a Map. The pointer is dereferenced, so it must not be null either;
// DescriptorsHaveTheirKindsSizesAndInnerTypes checks that before it calls this.
template <typename Info> const Info& kindInfo(const TypeDescriptor* type) {
    return *static_cast<const Info*>(type->kindInfo);
}

// SetUp runs before each test, so every test but the first in a process meets a schema that is
// already registered. Making the records again must therefore add nothing to it.
class SentrySchemaTest : public ::testing::Test {
protected:
    // Every record constructed once, so the whole schema is registered.
    void SetUp() override {
        // No breadcrumb is made on its own here. DescriptorsHaveTheirKindsSizesAndInnerTypes makes
        // none either, so what it expects of the breadcrumb descriptor must hold without one.
        const SentryMessage event;
        const PostResponseBody reply;
    }
};

// SetUp has registered the fields before the loop starts, so none of the 50 rounds may add a
// field. A registration that ran with each construction or setter would leave repeated names in
// the lists.
TEST_F(SentrySchemaTest, FieldListsHoldEachFieldOnceInDeclarationOrder) {
    for (int i = 0; i < 50; ++i) {
        SentryMessage event;
        SentryBreadCrumb crumb("error", i, "m", "c", "t");
        event.setTimestamp(i);
        event.setMessage("text");
        event.addBreadcrumb(std::move(crumb));
        PostResponseBody reply;
        reply.setId("x");
    }
    expectEveryRecordsFieldsInOrder();
}

// The distance of a member from the start of its record object.
template <typename Record, typename Member> size_t at(const Record& record, const Member& member) {
    // Going through const char* makes the subtraction count bytes. The member must lie inside the
    // very record that is passed, since the difference between two separate objects means nothing.
    return static_cast<size_t>(reinterpret_cast<const char*>(&member) -
                               reinterpret_cast<const char*>(&record));
}

// The three records exist to be measured: each expected offset is taken from a live object and
// compared with the offset that was registered. The cases are a selection that covers every field
// type of the event, not every field.
TEST_F(SentrySchemaTest, FieldsNameTheirMemberTypesAndOffsets) {
    const SentryMessage event;
    const SentryBreadCrumb crumb;
    const PostResponseBody reply;
    struct Case {
        const reflection::StructInfo* record;
        const char* name;
        const TypeDescriptor* type;
        size_t offset;
    };
    const Case cases[] = {
        {structOfSentryMessage(), "release", reflection::typeOfString(), at(event, event.release)},
        {structOfSentryMessage(), "timestamp", reflection::typeOfInt64(),
         at(event, event.timestamp)},
        {structOfSentryMessage(), "message", typeOfOptionalString(), at(event, event.message)},
        {structOfSentryMessage(), "tags", typeOfStringVectorVector(), at(event, event.tags)},
        {structOfSentryMessage(), "breadcrumbs", typeOfBreadcrumbMap(),
         at(event, event.breadcrumbs)},
        {structOfSentryMessage(), "extra", typeOfStringMap(), at(event, event.extra)},
        {structOfSentryBreadCrumb(), "timestamp", reflection::typeOfInt64(),
         at(crumb, crumb.timestamp)},
        {structOfSentryBreadCrumb(), "type", reflection::typeOfString(), at(crumb, crumb.type)},
        {structOfPostResponseBody(), "id", reflection::typeOfString(), at(reply, reply.id)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reflection::FieldRecord* found = nullptr;
        // A linear search by name, which would keep the last match if a name occurred twice. That
        // each name occurs once is the concern of the test before this one.
        for (const reflection::FieldRecord& field : c.record->fields) {
            if (field.name == c.name) {
                found = &field;
            }
        }
        // Must be an ASSERT, because the lines below dereference the pointer. It ends the whole
        // test, so the cases after a missing field are not tried.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type, c.type);
        // For these fields both type members hold the same descriptor, so a change that sets only
        // one of them fails here.
        EXPECT_EQ(found->type2, c.type);
        EXPECT_EQ(found->offset, c.offset);
        EXPECT_EQ(found->alternateKey, "");
        EXPECT_EQ(found->flags, 0u);
        // Keys are found without regard to case.
        std::string upper = c.name;
        // "breadcrumbs" becomes "BREADCRUMBS". The cast to unsigned char is needed because toupper
        // is undefined for negative values other than EOF, and plain char may be signed.
        for (char& ch : upper) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        EXPECT_EQ(c.record->keyIndex.count(upper), 1u);
    }
}

TEST_F(SentrySchemaTest, DescriptorsHaveTheirKindsSizesAndInnerTypes) {
    struct Case {
        const char* name;
        const TypeDescriptor* type;
        TypeKind kind;
        size_t size;
        size_t alignment;
    };
    using BreadcrumbMap = std::map<std::string, std::vector<SentryBreadCrumb>>;
    // Sizes and alignments come from sizeof and alignof of the same C++ types, so the expectations
    // hold with any standard library. BreadcrumbMap is spelled out above, which pins the map's
    // layout apart from the record's own alias.
    const Case cases[] = {
        {"reply", typeOfPostResponseBody(), TypeKind::Struct, sizeof(PostResponseBody),
         alignof(PostResponseBody)},
        {"breadcrumb", typeOfSentryBreadCrumb(), TypeKind::Struct, sizeof(SentryBreadCrumb),
         alignof(SentryBreadCrumb)},
        {"event", typeOfSentryMessage(), TypeKind::Struct, sizeof(SentryMessage),
         alignof(SentryMessage)},
        {"extra", typeOfStringMap(), TypeKind::Map, sizeof(SentryMessage::Extra),
         alignof(SentryMessage::Extra)},
        {"breadcrumbs", typeOfBreadcrumbMap(), TypeKind::Map, sizeof(BreadcrumbMap),
         alignof(BreadcrumbMap)},
        {"breadcrumb list", typeOfBreadcrumbVector(), TypeKind::Sequence,
         sizeof(std::vector<SentryBreadCrumb>), alignof(std::vector<SentryBreadCrumb>)},
        {"tags", typeOfStringVectorVector(), TypeKind::Sequence, sizeof(SentryMessage::Tags),
         alignof(SentryMessage::Tags)},
        {"message", typeOfOptionalString(), TypeKind::Optional, sizeof(std::optional<std::string>),
         alignof(std::optional<std::string>)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type->kind, c.kind);
        // The kindInfo calls further down dereference this pointer for most of these descriptors.
        EXPECT_NE(c.type->kindInfo, nullptr);
        EXPECT_EQ(c.type->size, c.size);
        EXPECT_EQ(c.type->alignment, c.alignment);
        EXPECT_TRUE(c.type->construct && c.type->destroy && c.type->copyAssign &&
                    c.type->moveAssign);
    }
    // Every accessor hands out the same object on every call.
    EXPECT_EQ(typeOfSentryMessage(), typeOfSentryMessage());
    // Identity matters because this file compares descriptors by address, as in the field types
    // above and the inner types below.
    EXPECT_EQ(structOfSentryMessage(), structOfSentryMessage());

    // From here on the links between descriptors are followed: each record's descriptor has to
    // lead to the same StructInfo that its accessor returns.
    EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfSentryMessage()).structInfo,
              structOfSentryMessage());
    EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfSentryBreadCrumb()).structInfo,
              structOfSentryBreadCrumb());
    EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfPostResponseBody()).structInfo,
              structOfPostResponseBody());
    const auto& extra = kindInfo<reflection::MapKindInfo>(typeOfStringMap());
    EXPECT_EQ(extra.valueType, reflection::typeOfString());
    EXPECT_EQ(extra.valueSize, sizeof(std::string));
    // The breadcrumbs are three levels deep: the map's value type is the breadcrumb vector, whose
    // element type is the breadcrumb record. A wrong link or size at one level would misread
    // everything below it.
    const auto& crumbs = kindInfo<reflection::MapKindInfo>(typeOfBreadcrumbMap());
    EXPECT_EQ(crumbs.valueType, typeOfBreadcrumbVector());
    EXPECT_EQ(crumbs.valueSize, sizeof(std::vector<SentryBreadCrumb>));
    const auto& list = kindInfo<reflection::SequenceKindInfo>(typeOfBreadcrumbVector());
    EXPECT_EQ(list.elementType, typeOfSentryBreadCrumb());
    EXPECT_EQ(list.elementSize, sizeof(SentryBreadCrumb));
    const auto& tags = kindInfo<reflection::SequenceKindInfo>(typeOfStringVectorVector());
    EXPECT_EQ(tags.elementType, reflection::typeOfStringVector());
    EXPECT_EQ(tags.elementSize, sizeof(std::vector<std::string>));
    EXPECT_EQ(kindInfo<reflection::OptionalKindInfo>(typeOfOptionalString()).elementType,
              reflection::typeOfString());
    // The types the fields reach are registered too.
    EXPECT_EQ(reflection::typeOfStringVector()->kind, TypeKind::Sequence);
    // A descriptor's address can be compared before its operations are filled in, so these two
    // lines look at an operation instead of the address.
    EXPECT_TRUE(reflection::typeOfString()->construct);
    EXPECT_TRUE(reflection::typeOfInt64()->construct);
}

// The name is reached in two ways, through the template and through the typeName function of the
// struct's kind info, and both must agree. The second round of the loop shows that a repeated call
// gives the same name as the first.
TEST_F(SentrySchemaTest, RecordsAreNamedWithoutNamespaces) {
    EXPECT_EQ(typeNameOf<PostResponseBody>(), "PostResponseBody");
    EXPECT_EQ(typeNameOf<SentryBreadCrumb>(), "SentryBreadCrumb");
    EXPECT_EQ(typeNameOf<SentryMessage>(), "SentryMessage");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfSentryMessage()).typeName(),
                  "SentryMessage");
        EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfSentryBreadCrumb()).typeName(),
                  "SentryBreadCrumb");
        EXPECT_EQ(kindInfo<reflection::StructKindInfo>(typeOfPostResponseBody()).typeName(),
                  "PostResponseBody");
    }
}

// Needs no fixture, since bareTypeName works on text alone. In "struct a::struct b" both the part
// up to the last "::" and the keyword after it must go, leaving "b"; "ends::" has nothing after
// the colons and gives an empty name.
TEST(SentryTypeNameTest, BareNamesOfEveryRunTimeForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"struct sentry::details::SentryMessage", "SentryMessage"},
        {"sentry::details::SentryBreadCrumb", "SentryBreadCrumb"},
        {"struct PostResponseBody", "PostResponseBody"},
        {"SentryMessage", "SentryMessage"},
        {"struct a::struct b", "b"},
        {"", ""},
        {"ends::", ""},
    };
    for (const auto& [runTime, bare] : cases) {
        SCOPED_TRACE(runTime);
        EXPECT_EQ(bareTypeName(runTime), bare);
    }
}

TEST_F(SentrySchemaTest, RecordOperationsConstructCopyAndMove) {
    const TypeDescriptor& type = *typeOfSentryBreadCrumb();
    // Raw bytes, so that construct has to build the object itself. Without alignas the array could
    // be misaligned for the record, and using it would be undefined.
    alignas(SentryBreadCrumb) unsigned char storage[sizeof(SentryBreadCrumb)];
    type.construct(storage);
    auto& made = *reinterpret_cast<SentryBreadCrumb*>(storage);
    // These are the values of a default breadcrumb: level "info", time 0 and type "default". The
    // tuples compare although one side holds plain literals and an int.
    EXPECT_EQ(crumbFields(made), std::make_tuple("info", 0, "", "", "default"));
    // Forty characters are more than the usual string implementations keep inside the object, so
    // the copy and the moves handle heap memory too.
    const SentryBreadCrumb source("error", 7, std::string(40, 'm'), "file", "default");
    // The target comes first and the source second, for moveAssign as well.
    type.copyAssign(&made, &source);
    EXPECT_EQ(crumbFields(made), crumbFields(source));
    SentryBreadCrumb moved;
    type.moveAssign(&moved, &made);
    EXPECT_EQ(crumbFields(moved), crumbFields(source));
    // Moving a record onto itself must keep its value. The standard library promises no particular
    // value for a string moved onto itself, so the operation has to see to this.
    type.moveAssign(&moved, &moved);
    EXPECT_EQ(crumbFields(moved), crumbFields(source));
    // Nothing destroys an object in a byte array by itself. The moved-from record is still a live
    // object and must be destroyed exactly once.
    type.destroy(storage);
}

TEST_F(SentrySchemaTest, MapOperations) {
    // The operations take the container's address without its type, so the map passed must be of
    // the type that the descriptor stands for.
    const auto& extra = kindInfo<reflection::MapKindInfo>(typeOfStringMap());
    SentryMessage::Extra map{{"b", "2"}};
    extra.emplace(&map, "b");
    EXPECT_EQ(map.at("b"), "2") << "an existing entry keeps its value";
    extra.emplace(&map, "a");
    EXPECT_EQ(*static_cast<std::string*>(extra.find(&map, "a")), "");
    // find hands out the address of the value inside the map, not a copy, so writing through it
    // changes the entry.
    EXPECT_EQ(extra.find(&map, "b"), &map.at("b"));
    // Keys come in the map's sorted order: "a" was added after "b" but is listed first.
    EXPECT_THAT(extra.keys(&map), ElementsAre("a", "b"));
    // Erasing a key that is not there is allowed and leaves both entries.
    extra.erase(&map, "absent");
    EXPECT_EQ(map.size(), 2u);
    extra.erase(&map, "a");
    EXPECT_THAT(extra.keys(&map), ElementsAre("b"));

    const auto& crumbs = kindInfo<reflection::MapKindInfo>(typeOfBreadcrumbMap());
    SentryMessage::Breadcrumbs crumbMap;
    crumbs.emplace(&crumbMap, "values");
    EXPECT_TRUE(
        static_cast<std::vector<SentryBreadCrumb>*>(crumbs.find(&crumbMap, "values"))->empty());
    // One breadcrumb goes in before the second emplace, so an emplace that replaced the existing
    // list would show up as size 0.
    crumbMap["values"].emplace_back();
    crumbs.emplace(&crumbMap, "values");
    EXPECT_EQ(crumbMap["values"].size(), 1u);

    // The container operations of the descriptor itself.
    const TypeDescriptor& type = *typeOfStringMap();
    SentryMessage::Extra target{{"old", "x"}};
    const SentryMessage::Extra source{{"k", "v"}};
    // Assignment replaces the whole content: "old" is gone afterwards instead of being merged with
    // "k".
    type.copyAssign(&target, &source);
    EXPECT_EQ(target, source);
    SentryMessage::Extra taken{{"t", "u"}};
    type.moveAssign(&target, &taken);
    EXPECT_EQ(target, (SentryMessage::Extra{{"t", "u"}}));
    EXPECT_TRUE(taken.empty());
    // A move that cleared its target first would lose the entry here, since source and target are
    // the same map.
    type.moveAssign(&target, &target);
    EXPECT_EQ(target.size(), 1u);
}

TEST_F(SentrySchemaTest, SequenceOperations) {
    const auto& list = kindInfo<reflection::SequenceKindInfo>(typeOfBreadcrumbVector());
    std::vector<SentryBreadCrumb> crumbs;
    // emplaceBack returns the index of the new element, which is the size before the call: 0 for
    // the empty list here, 3 for the list of three below.
    EXPECT_EQ(list.emplaceBack(&crumbs), 0u);
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_EQ(crumbFields(crumbs[0]), std::make_tuple("info", 0, "", "", "default"));
    crumbs.emplace_back("error", 1, "b", "c", "d");
    crumbs.emplace_back("error", 2, "b", "c", "d");
    EXPECT_EQ(list.size(&crumbs), 3u);
    EXPECT_EQ(list.at(&crumbs, 2), &crumbs[2]);
    EXPECT_EQ(list.emplaceBack(&crumbs), 3u);
    EXPECT_EQ(list.size(&crumbs), 4u);
    // Shrinking drops elements from the end: the default breadcrumb and the one with time 1 stay,
    // and the one with time 2 goes.
    list.resize(&crumbs, 2);
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[1].timestamp, 1);
    // Growing adds default elements. Index 2 held an "error" breadcrumb before the shrink, so
    // "info" shows that a fresh one was made.
    list.resize(&crumbs, 3);
    EXPECT_EQ(crumbs[2].level, "info");

    const auto& tags = kindInfo<reflection::SequenceKindInfo>(typeOfStringVectorVector());
    SentryMessage::Tags grid{{"a"}, {"b", "c"}};
    EXPECT_EQ(tags.size(&grid), 2u);
    EXPECT_EQ(tags.at(&grid, 1), &grid[1]);
    EXPECT_EQ(tags.emplaceBack(&grid), 2u);
    EXPECT_TRUE(grid[2].empty());
    tags.resize(&grid, 5);
    EXPECT_EQ(grid.size(), 5u);
    EXPECT_TRUE(grid[4].empty());
    tags.resize(&grid, 1);
    EXPECT_EQ(grid, (SentryMessage::Tags{{"a"}}));
    // The two named element functions must give the same addresses as plain indexing. At this
    // point crumbs holds three elements and grid one row.
    EXPECT_EQ(breadcrumbVectorAt(&crumbs, 1), &crumbs[1]);
    EXPECT_EQ(stringVectorVectorAt(&grid, 0), &grid[0]);
}

TEST_F(SentrySchemaTest, OptionalOperations) {
    const auto& optional = kindInfo<reflection::OptionalKindInfo>(typeOfOptionalString());
    std::optional<std::string> text;
    EXPECT_FALSE(optional.hasValue(&text));
    // Resetting an optional that is already empty is allowed and changes nothing.
    optional.reset(&text);
    EXPECT_FALSE(text.has_value());
    optional.emplace(&text);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "");
    text = std::string(40, 'x');
    EXPECT_TRUE(optional.hasValue(&text));
    EXPECT_EQ(optional.value(&text), &*text);
    // The optional holds forty characters here; emplace must drop them instead of keeping the held
    // value, unlike emplace on a map.
    optional.emplace(&text);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "") << "emplace over held text leaves empty text";
    optional.reset(&text);
    EXPECT_FALSE(text.has_value());

    const TypeDescriptor& type = *typeOfOptionalString();
    alignas(std::optional<std::string>) unsigned char storage[sizeof(std::optional<std::string>)];
    // Construct must yield an empty optional, not one that holds empty text.
    type.construct(storage);
    auto& made = *reinterpret_cast<std::optional<std::string>*>(storage);
    EXPECT_FALSE(made.has_value());
    type.destroy(storage);
}

template <typename Record>
Record roundTrip(const Record& original, const TypeDescriptor& type, reflection::ErrorSet& errors) {
    // The descriptor must be the one for Record, because it alone tells the writer and the reader
    // how the object is laid out.
    const Json::Value json = reflection::toJson(type, &original);
    Record read;
    reflection::OwningErrorScope scope([] { return std::string("round trip"); });
    reflection::fromJson(type, &read, json, scope);
    // The scope owns its errors and ends with this function, so they are copied out. Each call
    // overwrites the caller's set, which therefore tells only about the latest read.
    errors = *scope.errors();
    return read;
}

TEST_F(SentrySchemaTest, EachRecordSurvivesARoundTrip) {
    reflection::ErrorSet errors;

    PostResponseBody reply;
    reply.setId("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(roundTrip(reply, *typeOfPostResponseBody(), errors).id, reply.id);
    EXPECT_TRUE(errors.empty());

    // A negative time, and text with quotes, a line break and a tab, which JSON must escape.
    const SentryBreadCrumb crumb("warning", -1700000000, "line \"quoted\"\n\ttab", "update",
                                 "default");
    // The record that roundTrip returns is a temporary, but it lives until the comparison is done,
    // so the references from crumbFields are still valid.
    EXPECT_EQ(crumbFields(roundTrip(crumb, *typeOfSentryBreadCrumb(), errors)), crumbFields(crumb));
    EXPECT_TRUE(errors.empty());

    SentryMessage event;
    event.setRelease("1.2.3");
    event.setPlatform("native");
    event.setEventId("0123456789ab4def0123456789abcdef");
    event.setCulprit("SentryAPI.cpp(12)");
    event.setLevel("error");
    // The largest 64-bit value is no exact double: a detour through floating point would give
    // 9223372036854775808 instead of 9223372036854775807.
    event.setTimestamp(INT64_MAX);
    event.setMessage("caf\xC3\xA9");
    // The empty row in the middle must survive, otherwise {"arch"} would move up to index 1.
    event.setTags({{"os", "windows"}, {}, {"arch"}});
    event.addBreadcrumb(SentryBreadCrumb(crumb));
    event.addBreadcrumb(SentryBreadCrumb("info", 2, "", "", "default"));
    event.setExtra({{"b", "2"}, {"a", ""}});
    const SentryMessage read = roundTrip(event, *typeOfSentryMessage(), errors);
    EXPECT_TRUE(errors.empty());
    // The breadcrumbs are missing from this comparison and are compared below through crumbList,
    // member by member.
    EXPECT_EQ(std::tie(read.release, read.platform, read.event_id, read.culprit, read.level,
                       read.timestamp, read.message, read.tags, read.extra),
              std::tie(event.release, event.platform, event.event_id, event.culprit, event.level,
                       event.timestamp, event.message, event.tags, event.extra));
    ASSERT_EQ(read.breadcrumbs.size(), 1u);
    EXPECT_THAT(crumbList(read.breadcrumbs.at("values")),
                ElementsAreArray(crumbList(event.breadcrumbs.at("values"))));

    // A default event: the empty optional and maps are left out and come back empty.
    const SentryMessage empty = roundTrip(SentryMessage(), *typeOfSentryMessage(), errors);
    EXPECT_TRUE(errors.empty());
    // Reading must leave the message without a value, which is not the same as holding empty text.
    EXPECT_FALSE(empty.message.has_value());
    EXPECT_TRUE(empty.breadcrumbs.empty());
    EXPECT_TRUE(empty.extra.empty());
}

} // namespace
} // namespace sentry::details
