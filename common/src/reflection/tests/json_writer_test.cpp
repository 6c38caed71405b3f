// The writer: primitive values and their JsonCpp types, the null rules of every kind, records
// with repeated names and bases, and text that is not UTF-8.
#include <gtest/gtest.h>
#include <json/writer.h>

#include <limits>
#include <sstream>

#include "reflection/json_reader.h"
#include "reflection/json_writer.h"
#include "reflection/parse_json_strict.h"
#include "sample_types.h"

namespace reflection {
namespace {

using namespace samples;

// The tests fill a sample record, write it and compare the JSON, or the record read back from it,
// with a literal expectation. written gets T's descriptor from describe, which registers T and
// what it holds, and hands it to toJson with the object's untyped address, so descriptor and
// object must share the same T. readBack goes on through text, a strict parse and fromJson, to
// show what survives the whole trip.
template <typename T> Json::Value written(const T& object) {
    return toJson(*describe<T>(), &object);
}

// Written to text as the error-reporting client sends it, parsed strictly and read back.
template <typename T> T readBack(const T& object) {
    std::ostringstream text;
    text << written(object);
    const std::string json = text.str();
    // One scope takes the errors of both the parse and the read, so the single check below covers
    // both steps.
    OwningErrorScope root([] { return std::string("L"); });
    T result;
    fromJson(*describe<T>(), &result, parseJsonStrict(json.data(), json.size(), root), root);
    EXPECT_FALSE(root.hasErrors()) << json;
    return result;
}

TEST(JsonWriterTest, PrimitivesWriteTheirJsonTypes) {
    Scalars s;
    s.flag = true;
    s.letter = static_cast<char>(-1);
    s.i8 = -128;
    s.u8 = 255;
    s.i16 = -32768;
    s.u16 = 65535;
    s.i32 = std::numeric_limits<int32_t>::min();
    s.u32 = std::numeric_limits<uint32_t>::max();
    s.i64 = std::numeric_limits<int64_t>::min();
    s.u64 = std::numeric_limits<uint64_t>::max();
    s.f = 0.1f;
    s.d = 0.1;
    // The length is given because the text holds a zero byte: three letters, two bytes for the
    // accented e, the zero and the exclamation mark make 7. Built from the bare literal, the
    // string would end after 5.
    s.text = std::string("caf\xC3\xA9\0!", 7);
    s.colour = Colour::Blue;
    const Json::Value json = written(s);

    struct Case {
        const char* member;
        Json::ValueType type;
        Json::Value value;
    };
    // JsonCpp keeps signed and unsigned integers as different types, and values of different types
    // do not compare equal. The unsigned 255 and 65535 are still expected as intValue; only the
    // 32-bit and 64-bit unsigned members come out as uintValue.
    const Case cases[] = {
        {"flag", Json::booleanValue, Json::Value(true)},
        {"letter", Json::intValue, Json::Value(-1)},
        {"i8", Json::intValue, Json::Value(-128)},
        {"u8", Json::intValue, Json::Value(255)},
        {"i16", Json::intValue, Json::Value(-32768)},
        {"u16", Json::intValue, Json::Value(65535)},
        {"i32", Json::intValue, Json::Value(std::numeric_limits<int32_t>::min())},
        {"u32", Json::uintValue, Json::Value(std::numeric_limits<uint32_t>::max())},
        {"i64", Json::intValue, Json::Value(Json::Int64(std::numeric_limits<int64_t>::min()))},
        {"u64", Json::uintValue, Json::Value(Json::UInt64(std::numeric_limits<uint64_t>::max()))},
        {"f", Json::realValue, Json::Value(static_cast<double>(0.1f))},
        {"d", Json::realValue, Json::Value(0.1)},
        {"text", Json::stringValue, Json::Value(std::string("caf\xC3\xA9\0!", 7))},
        {"colour", Json::stringValue, Json::Value("Blue")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_TRUE(json.isMember(c.member));
        EXPECT_EQ(json[c.member].type(), c.type);
        EXPECT_EQ(json[c.member], c.value);
    }
    EXPECT_NE(json["f"].asDouble(), 0.1); // the float's own value, widened
    // The unregistered member is left out; nothing else is written.
    EXPECT_FALSE(json.isMember("opaque"));
    // Scalars registers fifteen fields and opaque drops out, which leaves the fourteen rows above.
    // A field added to Scalars needs a row here too.
    EXPECT_EQ(json.size(), std::size(cases));
}

// Both maxima lie beyond 2^53, where a double no longer holds every integer: 9223372036854775807
// would come back as 9223372036854775808 if the writer went through one.
TEST(JsonWriterTest, SixtyFourBitExtremesAreExact) {
    const int64_t maxSigned = std::numeric_limits<int64_t>::max();
    const uint64_t maxUnsigned = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(toJson(*typeOfInt64(), &maxSigned).asInt64(), maxSigned);
    EXPECT_EQ(toJson(*typeOfUInt64(), &maxUnsigned).asUInt64(), maxUnsigned);
    const int64_t zero = 0;
    EXPECT_EQ(toJson(*typeOfInt64(), &zero).type(), Json::intValue);
}

TEST(JsonWriterTest, EmptyContainersFollowTheNullRules) {
    const Json::Value json = written(Containers());
    // Arrays are present and empty; empty optionals and maps are left out.
    Json::Value expected(Json::objectValue);
    for (const char* array : {"names", "points", "bits", "maybeNames", "grid", "trail", "notes"}) {
        expected[array] = Json::Value(Json::arrayValue);
    }
    EXPECT_EQ(json, expected);
}

TEST(JsonWriterTest, EmptyRecordsWriteAnEmptyObject) {
    EXPECT_EQ(written(Empty()), Json::Value(Json::objectValue));
    // An empty optional, an empty map and an unregistered member all write as null.
    EXPECT_EQ(written(Sparse()), Json::Value(Json::objectValue));
}

TEST(JsonWriterTest, NullsStayInArraysAndLeaveMapsAndRecords) {
    Containers c;
    c.maybeNames = {"a", std::nullopt, "c"};
    c.notes = {std::nullopt, "n"};
    c.labels = {{"empty", std::nullopt}, {"full", "f"}};
    // Neither an empty key nor a zero value counts as null, so both entries are written.
    c.counts = {{"one", 1}, {"", 0}};
    const Json::Value json = written(c);

    Json::Value maybeNames(Json::arrayValue);
    maybeNames.append("a");
    maybeNames.append(Json::Value());
    maybeNames.append("c");
    EXPECT_EQ(json["maybeNames"], maybeNames);

    Json::Value notes(Json::arrayValue);
    notes.append(Json::Value());
    notes.append("n");
    EXPECT_EQ(json["notes"], notes);

    Json::Value labels(Json::objectValue);
    labels["full"] = "f";
    EXPECT_EQ(json["labels"], labels);

    EXPECT_EQ(json["counts"].size(), 2u);
    EXPECT_EQ(json["counts"][""], 0);

    // Once its only entry is dropped the map has nothing to write, and it is left out like one
    // that was empty from the start.
    c.labels = {{"empty", std::nullopt}};
    EXPECT_FALSE(written(c).isMember("labels"));
}

TEST(JsonWriterTest, NestedValuesWriteWithoutWrappers) {
    Containers c;
    c.note = "text";
    c.origin = Point(1, -2);
    c.bits = {true, false, true};
    c.grid = {{"a", "b"}, {}};
    c.routes["north"] = {Point(3, 4)};
    c.trail = {Point(5, 6)};
    const Json::Value json = written(c);

    EXPECT_EQ(json["note"], "text");
    Json::Value origin(Json::objectValue);
    origin["x"] = 1;
    origin["y"] = -2;
    EXPECT_EQ(json["origin"], origin);
    ASSERT_EQ(json["bits"].size(), 3u);
    EXPECT_EQ(json["bits"][0], true);
    EXPECT_EQ(json["bits"][1], false);
    EXPECT_EQ(json["bits"][2], true);
    EXPECT_EQ(json["grid"][0][1], "b");
    EXPECT_EQ(json["grid"][1], Json::Value(Json::arrayValue));
    EXPECT_EQ(json["routes"]["north"][0]["y"], 4);
    EXPECT_EQ(json["trail"][0]["x"], 5);
}

// Aliases registers first and then second under "value". While second is empty, its null does not
// overwrite "first"; once set, it replaces it, and clearing first afterwards changes nothing.
TEST(JsonWriterTest, RepeatedNamesKeepTheLastValueThatIsNotNull) {
    Aliases a;
    a.first = "first";
    EXPECT_EQ(written(a)["value"], "first");
    a.second = "second";
    EXPECT_EQ(written(a)["value"], "second");
    a.first.reset();
    EXPECT_EQ(written(a)["value"], "second");
}

TEST(JsonWriterTest, NamesDifferingInCaseAreSeparateMembers) {
    Aliases a;
    a.lower = 1;
    a.upper = 2;
    const Json::Value json = written(a);
    EXPECT_EQ(json["id"], 1);
    EXPECT_EQ(json["ID"], 2);
}

#define U_FFFD "\xEF\xBF\xBD"

TEST(JsonWriterTest, TextThatIsNotUtf8ComesBackWithReplacementsAndItsNeighbours) {
    struct Case {
        const char* name;
        std::string text;
        std::string back;
    };
    // One replacement stands for the longest run of bytes that begins a valid sequence, or else
    // for a single byte. E2 82 is a good start cut short, so it gives one; ED cannot be followed
    // by B0, so ED B0 80 gives three; C0 never occurs in UTF-8, so C0 AF gives two.
    const Case cases[] = {
        {"Latin-1 byte", "caf\xE9 ok", "caf" U_FFFD " ok"},
        {"unpaired surrogate", "\xED\xB0\x80!", U_FFFD U_FFFD U_FFFD "!"},
        {"cut off", "cut \xE2\x82", "cut " U_FFFD},
        {"overlong", "over\xC0\xAFlong", "over" U_FFFD U_FFFD "long"},
        {"well-formed", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Containers object;
        object.note = c.text;
        object.names = {c.text};
        object.labels = {{"k", c.text}};
        const Containers back = readBack(object);
        EXPECT_EQ(back.note, c.back);
        EXPECT_EQ(back.names, std::vector<std::string>{c.back});
        EXPECT_EQ(back.labels.at("k"), c.back);
    }
}

// std::map orders these keys by unsigned byte, so the entry with E9 comes before the one with EA;
// both become k and one replacement, and the value 2 stays. The key with two bad bytes gets two
// replacements and remains separate, so four entries come back as three.
TEST(JsonWriterTest, KeysDifferingOnlyInIllFormedBytesAreWrittenOnce) {
    Containers object;
    object.counts = {{"k\xE9", 1}, {"k\xEA", 2}, {"k\xE9\xE9", 3}, {"caf\xC3\xA9", 4}};
    // The later of the two keys that meet wins, as a repeated name does in a record.
    const std::map<std::string, int32_t> expected = {
        {"k" U_FFFD, 2}, {"k" U_FFFD U_FFFD, 3}, {"caf\xC3\xA9", 4}};
    EXPECT_EQ(readBack(object).counts, expected);
}

#undef U_FFFD

// The base's x and y sit beside z in one flat object, with no member for base itself.
TEST(JsonWriterTest, BaseFieldsFollowTheRecordsOwn) {
    Extended e;
    e.base = Point(1, 2);
    e.z = 3;
    Json::Value expected(Json::objectValue);
    expected["x"] = 1;
    expected["y"] = 2;
    expected["z"] = 3;
    EXPECT_EQ(written(e), expected);
}

} // namespace
} // namespace reflection
