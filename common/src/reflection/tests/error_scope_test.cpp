// Error scopes and their paths, and the strict parse.
#include <gtest/gtest.h>

#include <string>

#include "reflection/error_scope.h"
#include "reflection/parse_json_strict.h"

namespace reflection {
namespace {

using Pairs = ErrorSet;

// Checks that error scopes build their paths only when needed and share one set of pairs, and that
// the strict parse turns broken text into a single pair. An owning scope holds the set, while a
// plain scope adds a path segment and passes its errors up to the nearest owner. The parse tests
// give the parser a fresh root, so no case sees the errors of another.
std::function<std::string()> text(const std::string& value) {
    return [value] { return value; };
}

TEST(ErrorScopeTest, RootLabelIsTakenOnceWhenTheScopeIsMade) {
    int calls = 0;
    OwningErrorScope root([&] {
        ++calls;
        return std::string("Label");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root.hasErrors());
    root.addError("m");
    // The repeated pair disappears because errors are kept as a set.
    root.addError("m");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*root.errors(), (Pairs{{"Label", "m"}}));
}

TEST(ErrorScopeTest, SegmentsRunOnlyForAnErrorAndOnce) {
    OwningErrorScope root(text("L"));
    int memberCalls = 0;
    ErrorScope member(
        [&] {
            ++memberCalls;
            return memberSegment("routes");
        },
        root);
    {
        // A child that ends without an error must not make its parent build a segment either.
        ErrorScope clean(text("[never]"), member);
        EXPECT_EQ(memberCalls, 0);
    }
    ErrorScope entry([] { return keySegment("north"); }, member);
    ErrorScope index([] { return indexSegment(2); }, entry);
    ErrorScope field([] { return fieldSegment("id"); }, index);
    field.addError("first");
    field.addError("second");
    // The sibling reuses the path already built for entry and its ancestors, so memberCalls stays
    // at 1.
    ErrorScope sibling([] { return indexSegment(10); }, entry);
    sibling.addError("third");
    EXPECT_EQ(memberCalls, 1);
    EXPECT_EQ(*root.errors(), (Pairs{{"L.routes[north][10]", "third"},
                                     {"L.routes[north][2].id", "first"},
                                     {"L.routes[north][2].id", "second"}}));
}

TEST(ErrorScopeTest, EmptyKeysStillMarkTheirLevel) {
    OwningErrorScope root(text("L"));
    // If an empty key added nothing, errors at both levels would carry the path L and could not be
    // told apart.
    ErrorScope member([] { return memberSegment(""); }, root);
    ErrorScope entry([] { return keySegment(""); }, member);
    member.addError("a");
    entry.addError("b");
    EXPECT_EQ(*root.errors(), (Pairs{{"L.", "a"}, {"L.[]", "b"}}));
    EXPECT_EQ(emptySegment(), "");
}

TEST(ErrorScopeTest, DetachedScopeKeepsItsPairsUntilMerged) {
    OwningErrorScope root(text("L"));
    ErrorScope member([] { return memberSegment("k"); }, root);
    // This scope owns a second set and adds no text to the path, so errors under it carry the path
    // of member but stay out of root.
    OwningErrorScope detached(emptySegment, member);
    ErrorScope element([] { return indexSegment(0); }, detached);
    EXPECT_EQ(element.errors(), detached.errors());
    element.addError("inner");
    detached.addError("own");
    EXPECT_EQ(detached.path(), member.path());
    EXPECT_TRUE(element.hasErrors());
    EXPECT_FALSE(root.hasErrors());
    EXPECT_FALSE(member.hasErrors());
    detached.mergeIntoParent();
    // The second merge changes nothing, since the root's set already has both pairs. Merging
    // copies them: the detached scope still holds its two.
    detached.mergeIntoParent();
    EXPECT_EQ(*root.errors(), (Pairs{{"L.k", "own"}, {"L.k[0]", "inner"}}));
    EXPECT_EQ(detached.errors()->size(), 2u);
}

TEST(ErrorScopeTest, MergingARootKeepsItsPairs) {
    OwningErrorScope root(text("L"));
    root.addError("m");
    // A root has no parent to receive the pairs, so they must simply stay.
    root.mergeIntoParent();
    EXPECT_EQ(*root.errors(), (Pairs{{"L", "m"}}));
}

Pairs parse(const std::string& json, Json::Value* result = nullptr) {
    OwningErrorScope root(text("Root"));
    Json::Value value = parseJsonStrict(json.data(), json.size(), root);
    if (result) {
        *result = value;
    }
    // Returned as a copy because root owns the set and ends here.
    return *root.errors();
}

TEST(ParseJsonStrictTest, AcceptsValidText) {
    Json::Value value;
    EXPECT_TRUE(parse(R"({"Id": 1, "id": [true, null, "x"], "": {}})", &value).empty());
    EXPECT_EQ(value["Id"], 1);
    EXPECT_EQ(value["id"][2], "x");
    EXPECT_TRUE(value.isMember(""));
}

TEST(ParseJsonStrictTest, ReadsExactlyTheGivenBytes) {
    const char bytes[] = {'[', '1', ']', 'x'}; // no terminating zero; the last byte is not read
    OwningErrorScope root(text("Root"));
    const Json::Value value = parseJsonStrict(bytes, 3, root);
    EXPECT_FALSE(root.hasErrors());
    EXPECT_EQ(value[0], 1);
}

TEST(ParseJsonStrictTest, RefusesDuplicateKeysAtTheRootPath) {
    Json::Value value;
    // The duplicate sits inside b, yet the path is the bare label: it comes from the scope passed
    // in, not from the place in the JSON.
    const Pairs errors = parse(R"({"a": 1, "b": {"c": 2, "c": 3}})", &value);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.begin()->first, "Root");
    // Only a part is looked for because the parser's text also gives the position.
    EXPECT_NE(errors.begin()->second.find("Duplicate key: 'c'"), std::string::npos);
    EXPECT_EQ(value["a"], 1); // what was read before the failure stays
}

TEST(ParseJsonStrictTest, EveryBrokenTextGivesOnePairAtTheRootPath) {
    // The parser throws once its nesting limit is passed, so this text checks that the exception
    // ends up as a recorded pair.
    const std::string deep(100000, '[');
    const std::string cases[] = {
        "",
        " ",
        "{",
        "{\"a\" 1}",
        "[1,,2]",
        "nul",
        "\"unterminated",
        "{'single': 1}",
        "[1e400]",
        deep,
        "{\"a\":" + deep,
    };
    for (const std::string& json : cases) {
        // Shortened so that the deep texts do not flood the output.
        SCOPED_TRACE(json.substr(0, 20));
        Pairs errors;
        EXPECT_NO_THROW(errors = parse(json));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.begin()->first, "Root");
        EXPECT_FALSE(errors.begin()->second.empty());
    }
}

TEST(ParseJsonStrictTest, NoTextAtAllIsAFailureToo) {
    OwningErrorScope root(text("Root"));
    // A null pointer with length 0 counts as empty text, which is not valid JSON.
    const Json::Value value = parseJsonStrict(nullptr, 0, root);
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(root.errors()->size(), 1u);
}

} // namespace
} // namespace reflection
