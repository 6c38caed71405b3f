// The case-insensitive key order, field lists, the key index and the order of a field's
// registration steps.
#include <gtest/gtest.h>

#include "reflection/primitive_types.h"
#include "reflection/struct_info.h"
#include "reflection/type_registration.h"

namespace reflection {
namespace {

// Checks how field keys compare, how a StructInfo collects and indexes its fields, and how
// registerField orders its steps. addIndexed adds a field, sets its alternate key and indexes it,
// as registerField and its hook do together; entries then reads one key's list back as pairs of
// field index and alternate flag. The last test keeps its record and step log at namespace scope,
// because registerField takes the record registration and the hook as plain function pointers,
// which cannot capture locals. That state outlives a test run, so the test resets it first.
TEST(CaseInsensitiveLessTest, OrdersAfterLoweringAsciiCapitalsOnly) {
    struct Case {
        std::string a;
        std::string b;
        bool less;
    };
    // Keys that differ only in case must give false in both directions, which is how an ordered
    // index treats them as one key. Lengths count as well: the two-byte "a\0" sorts after "a", so
    // a nul does not end the comparison.
    const Case cases[] = {
        {"Id", "id", false},
        {"id", "Id", false},
        {"ID", "idx", true},
        {"idx", "ID", false},
        {"", "", false},
        {"", "a", true},
        {"a", "B", true},
        {"B", "a", false},
        {"Z", "[", false}, // 'Z' (0x5A) sorts after '[' (0x5B) only once lowered
        {"[", "Z", true},
        {"_", "a", true},
        {"\xC3\x89", "\xC3\xA9", true}, // bytes above 127 are not folded
        {"\xC3\xA9", "\xC3\x89", false},
        {"\x80", "A", true}, // and sort before every ASCII byte, as signed bytes
        {"A", "\x80", false},
        {std::string("a\0b", 3), std::string("A\0B", 3), false},
        {std::string("a\0", 2), "a", false},
        {"a", std::string("a\0", 2), true},
    };
    const caseInsensitiveLess less;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " < " + testing::PrintToString(c.b));
        EXPECT_EQ(less(c.a, c.b), c.less);
    }
}

TEST(StructInfoTest, StartsEmpty) {
    const StructInfo info;
    EXPECT_TRUE(info.fields.empty());
    EXPECT_EQ(info.base, nullptr);
    EXPECT_FALSE(info.fromString.has_value());
    EXPECT_TRUE(info.preReadHooks.empty());
    EXPECT_TRUE(info.keyIndex.empty());
}

TEST(StructInfoTest, AddFieldAppendsARecordWithTheGivenBytes) {
    StructInfo info;
    // The nine bytes are "name", a nul and "tail"; the explicit length carries the name past the
    // nul. Two different types are passed so that a swap of type and type2 would show.
    FieldRecord* field = addField(info, "name\0tail", 9, typeOfString(), typeOfInt32(), 12);
    ASSERT_EQ(info.fields.size(), 1u);
    EXPECT_EQ(field, &info.fields[0]);
    EXPECT_EQ(field->name, std::string("name\0tail", 9));
    EXPECT_EQ(field->alternateKey, "");
    EXPECT_EQ(field->flags, 0u);
    EXPECT_EQ(field->type, typeOfString());
    EXPECT_EQ(field->type2, typeOfInt32());
    EXPECT_EQ(field->offset, 12u);
}

void addIndexed(StructInfo& info, const std::string& name, const std::string& alternateKey = "") {
    FieldRecord* field = addField(info, name.data(), name.size(), typeOfInt32(), typeOfInt32(), 0);
    // The alternate key has to be in place before indexFieldKeys, which enters both of the field's
    // keys.
    field->alternateKey = alternateKey;
    indexFieldKeys(*field, info);
}

std::vector<std::pair<uint32_t, bool>> entries(const StructInfo& info, const std::string& key) {
    std::vector<std::pair<uint32_t, bool>> result;
    for (const FieldKeyEntry& entry : info.keyIndex.at(key)) {
        EXPECT_EQ(entry.reserved, 0u);
        result.emplace_back(entry.fieldIndex, entry.isAlternate);
    }
    return result;
}

using Entries = std::vector<std::pair<uint32_t, bool>>;

TEST(StructInfoTest, NamesDifferingInCaseShareTheFirstKeyText) {
    StructInfo info;
    addIndexed(info, "Id");
    addIndexed(info, "id");
    ASSERT_EQ(info.keyIndex.size(), 1u);
    EXPECT_EQ(info.keyIndex.begin()->first, "Id");
    // The later name goes to the front: field 1 precedes field 0. The lookup text "ID" matches
    // neither spelling exactly, yet it finds the shared entry.
    EXPECT_EQ(entries(info, "ID"), (Entries{{1, false}, {0, false}}));
}

TEST(StructInfoTest, NameEntriesComeBeforeAlternateEntries) {
    StructInfo alternateFirst;
    addIndexed(alternateFirst, "name", "title");
    addIndexed(alternateFirst, "Title");
    // Field 0 claimed "title" first, but as an alternate key; the real name of field 1 still goes
    // ahead of it.
    EXPECT_EQ(entries(alternateFirst, "title"), (Entries{{1, false}, {0, true}}));

    StructInfo nameFirst;
    addIndexed(nameFirst, "title");
    addIndexed(nameFirst, "name", "TITLE");
    addIndexed(nameFirst, "label", "title");
    // Alternates go to the back in the order they were added, so 1 and 2 follow the name entry of
    // field 0.
    EXPECT_EQ(entries(nameFirst, "title"), (Entries{{0, false}, {1, true}, {2, true}}));
    EXPECT_EQ(entries(nameFirst, "name"), (Entries{{1, false}}));
}

TEST(StructInfoTest, BytesAboveAsciiMatchOnlyThemselves) {
    StructInfo info;
    addIndexed(info, "caf\xC3\xA9");
    // The ASCII letters fold while the bytes C3 A9 stay as they are. The capital form C3 89 is
    // therefore a different key.
    EXPECT_EQ(info.keyIndex.count("CAF\xC3\xA9"), 1u);
    EXPECT_EQ(info.keyIndex.count("caf\xC3\x89"), 0u);
}

// The steps of one field's registration, seen from its callbacks.
std::vector<std::string> steps;
StructInfo stepRecord;

void registerStepRecord() {
    steps.push_back("record");
}

void hookSeesUnindexedField(FieldRecord* field) {
    // An empty index at this point shows that the hook runs before the field's keys are entered,
    // so the alternate key set below still gets indexed.
    steps.push_back("hook " + field->name + (stepRecord.keyIndex.empty() ? " unindexed" : ""));
    field->alternateKey = "alias";
    field->flags = 3;
}

TEST(RegisterFieldTest, RunsItsStepsInOrderOnce) {
    steps.clear();
    stepRecord = StructInfo();
    OnceRegistration once;
    // Both passes share one guard, so the second must add neither a step nor a field.
    for (int i = 0; i < 2; ++i) {
        registerField(once, registerStepRecord, stepRecord, "field", typeOfInt32(), 16,
                      hookSeesUnindexedField, [] {
                          // Two keys, "field" and the hook's "alias", mean that indexing has
                          // finished before the member types are registered.
                          steps.push_back(stepRecord.keyIndex.size() == 2 ? "member types"
                                                                          : "not indexed");
                      });
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"record", "hook field unindexed", "member types"}));
    ASSERT_EQ(stepRecord.fields.size(), 1u);
    EXPECT_EQ(stepRecord.fields[0].type2, typeOfInt32());
    EXPECT_EQ(stepRecord.fields[0].offset, 16u);
    EXPECT_EQ(stepRecord.fields[0].flags, 3u);
    EXPECT_EQ(entries(stepRecord, "ALIAS"), (Entries{{0, true}}));
}

} // namespace
} // namespace reflection
