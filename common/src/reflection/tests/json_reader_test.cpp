// The reader: the range rules of every primitive, records with their key index and counts, every
// container kind, the paths of recorded problems, and input of every wrong shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <json/writer.h>

#include "reflection/error_scope.h"
#include "reflection/json_reader.h"
#include "reflection/json_writer.h"
#include "reflection/parse_json_strict.h"
#include "reflection/reader_messages.h"
#include "sample_types.h"

namespace reflection {
namespace {

using namespace samples;
using Pairs = ErrorSet;

// Drives fromJson with JSON values and compares both the recorded pairs and the object left
// behind. read parses the text, looks up the descriptor and passes both to readInto, whose fresh
// root labelled L starts each read with an empty error set. checkPrimitive runs tables of values
// through readInto, and checkMembersReadIndependently compares one joint read with a series of
// single ones. Several tests read into the same object more than once, so there the order of the
// reads matters.
Json::Value parsed(const std::string& json) {
    OwningErrorScope root([] { return std::string("parse"); });
    Json::Value value = parseJsonStrict(json.data(), json.size(), root);
    EXPECT_FALSE(root.hasErrors()) << json;
    return value;
}

// Reads the value into the object under a root scope labelled "L" and returns the pairs.
Pairs readInto(const TypeDescriptor& type, void* object, const Json::Value& value) {
    // A new root for each call keeps earlier errors out, which matters because repeated keys are
    // counted only while the set is empty.
    OwningErrorScope root([] { return std::string("L"); });
    EXPECT_NO_THROW(fromJson(type, object, value, root));
    return *root.errors();
}

template <typename T> Pairs read(T& object, const std::string& json) {
    // The text must be valid, as parsed fails the test otherwise. Keys that differ only in case
    // get through, since the parser compares them byte for byte.
    return readInto(*describe<T>(), &object, parsed(json));
}

// One row of a primitive's range table: the JSON text and either the stored value or the
// message recorded (the object then keeps its value).
template <typename T> struct PrimitiveCase {
    std::string json;
    std::optional<T> stored;
    // May stay null in a row with a stored value; a row without one must set it, because
    // checkPrimitive dereferences it.
    const std::string* message = nullptr;
};

template <typename T>
void checkPrimitive(const TypeDescriptor* type, T sentinel,
                    const std::vector<PrimitiveCase<T>>& cases) {
    for (const PrimitiveCase<T>& c : cases) {
        SCOPED_TRACE(c.json);
        // Each row starts again from the sentinel, so a refused value that was written anyway
        // shows up: after 128 a signed byte must still hold 9.
        T object = sentinel;
        const Pairs errors = readInto(*type, &object, parsed(c.json));
        if (c.stored) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(object, *c.stored);
        } else {
            EXPECT_EQ(errors, (Pairs{{"L", *c.message}}));
            EXPECT_EQ(object, sentinel);
        }
    }
}

// Only the address is taken during static initialisation, so it does not matter whether the
// message string has been constructed by then.
const std::string* const kOutOfRange = &valueOutOfRangeMessage;

TEST(JsonReaderRangeTest, SignedBytes) {
    for (const TypeDescriptor* type : {typeOfInt8(), typeOfChar()}) {
        // Fractions are cut toward zero, so -3.9 gives -3 where rounding down would give -4. A
        // number that is too large, such as 1e3, gets the range message, while any value that is
        // not a number gets the kind message.
        checkPrimitive<signed char>(type, 9,
                                    {{"-128", -128},
                                     {"127", 127},
                                     {"3.9", 3},
                                     {"-3.9", -3},
                                     {"-0", 0},
                                     {"128", {}, kOutOfRange},
                                     {"-129", {}, kOutOfRange},
                                     {"1e3", {}, kOutOfRange},
                                     {"\"7\"", {}, &expectedIntegerMessage},
                                     {"true", {}, &expectedIntegerMessage},
                                     {"null", {}, &expectedIntegerMessage},
                                     {"[1]", {}, &expectedIntegerMessage},
                                     {"{}", {}, &expectedIntegerMessage}});
    }
}

TEST(JsonReaderRangeTest, UnsignedByte) {
    // 255.9 is cut to 255 and fits, but -0.5 is refused although cutting it would give 0: a
    // negative value is out of range before its fraction is dropped. Negative zero counts as 0.
    checkPrimitive<unsigned char>(typeOfUInt8(), 9,
                                  {{"0", 0},
                                   {"255", 255},
                                   {"255.9", 255},
                                   {"-0.0", 0},
                                   {"256", {}, kOutOfRange},
                                   {"-1", {}, kOutOfRange},
                                   {"-0.5", {}, kOutOfRange},
                                   {"\"7\"", {}, &expectedNonNegativeIntegerMessage},
                                   {"false", {}, &expectedNonNegativeIntegerMessage},
                                   {"null", {}, &expectedNonNegativeIntegerMessage}});
}

TEST(JsonReaderRangeTest, SixteenBits) {
    // The tables pair the limits with values one past them. A plain narrowing conversion would
    // turn 32768 into -32768 without any error.
    checkPrimitive<int16_t>(typeOfInt16(), 9,
                            {{"-32768", -32768},
                             {"32767", 32767},
                             {"32768", {}, kOutOfRange},
                             {"-32769", {}, kOutOfRange},
                             {"\"1\"", {}, &expectedIntegerMessage}});
    checkPrimitive<uint16_t>(typeOfUInt16(), 9,
                             {{"65535", 65535},
                              {"65536", {}, kOutOfRange},
                              {"-1", {}, kOutOfRange},
                              {"[]", {}, &expectedNonNegativeIntegerMessage}});
}

TEST(JsonReaderRangeTest, ThirtyTwoBits) {
    // 1e10 has to be checked before it is converted, because converting a double to an integer
    // type that cannot hold it is undefined behaviour in C++.
    checkPrimitive<int32_t>(typeOfInt32(), 9,
                            {{"-2147483648", std::numeric_limits<int32_t>::min()},
                             {"2147483647", 2147483647},
                             {"3.9", 3},
                             {"-3.9", -3},
                             {"2147483648", {}, kOutOfRange},
                             {"-2147483649", {}, kOutOfRange},
                             {"1e10", {}, kOutOfRange},
                             {"\"7\"", {}, &expectedIntegerMessage}});
    // The upper limit applies to the value without its fraction: 4294967295.5 becomes 4294967295,
    // while 4294967296 is refused.
    checkPrimitive<uint32_t>(typeOfUInt32(), 9,
                             {{"4294967295", 4294967295u},
                              {"4294967295.5", 4294967295u},
                              {"4294967296", {}, kOutOfRange},
                              {"-0.5", {}, kOutOfRange},
                              {"\"7\"", {}, &expectedNonNegativeIntegerMessage}});
}

TEST(JsonReaderRangeTest, SixtyFourBits) {
    // The lower limit, -2^63, is exactly a double, so it is accepted when written as a real too.
    // 9223372036854775808 is 2^63, which fits only an unsigned integer, and the 30-digit number
    // fits no 64-bit integer at all, so the parser delivers it as a double.
    checkPrimitive<int64_t>(typeOfInt64(), 9,
                            {{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                             {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                             {"-9223372036854775808.0", std::numeric_limits<int64_t>::min()},
                             {"1e18", 1000000000000000000},
                             {"9223372036854775808", {}, kOutOfRange},
                             {"18446744073709551615", {}, kOutOfRange},
                             // The nearest double is 2^63, just out of range.
                             {"9223372036854775807.0", {}, kOutOfRange},
                             {"-1e19", {}, kOutOfRange},
                             {"123456789012345678901234567890", {}, kOutOfRange},
                             {"\"7\"", {}, &expectedIntegerMessage}});
    // 18446744073709551616 is 2^64, one past the maximum. The maximum itself rounds up to 2^64 as
    // a double, so a check for "not greater than the maximum" done in doubles would let this value
    // through.
    checkPrimitive<uint64_t>(typeOfUInt64(), 9,
                             {{"18446744073709551615", std::numeric_limits<uint64_t>::max()},
                              {"0", 0},
                              {"1.5", 1},
                              {"1e19", 10000000000000000000u},
                              {"18446744073709551616", {}, kOutOfRange},
                              {"123456789012345678901234567890", {}, kOutOfRange},
                              {"-1", {}, kOutOfRange},
                              {"-9223372036854775808", {}, kOutOfRange},
                              {"\"7\"", {}, &expectedNonNegativeIntegerMessage}});
}

TEST(JsonReaderRangeTest, NonFiniteRealsIntoIntegersAreOutOfRange) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These values are built directly because JSON has no notation for them. NaN compares false
    // with every number, so a check that only rejects values below the minimum or above the
    // maximum would miss it.
    for (double real : {infinity, -infinity, nan}) {
        SCOPED_TRACE(real);
        int64_t signedTarget = 9;
        uint64_t unsignedTarget = 9;
        EXPECT_EQ(readInto(*typeOfInt64(), &signedTarget, Json::Value(real)),
                  (Pairs{{"L", valueOutOfRangeMessage}}));
        EXPECT_EQ(readInto(*typeOfUInt64(), &unsignedTarget, Json::Value(real)),
                  (Pairs{{"L", valueOutOfRangeMessage}}));
        EXPECT_EQ(signedTarget, 9);
        EXPECT_EQ(unsignedTarget, 9u);
        double realTarget = 0;
        EXPECT_TRUE(readInto(*typeOfDouble(), &realTarget, Json::Value(real)).empty());
        // NaN is not equal to itself, so a plain comparison of the stored value would fail for it.
        EXPECT_EQ(std::isnan(realTarget), std::isnan(real));
    }
}

TEST(JsonReaderRangeTest, FloatingPoint) {
    // 1e300 is beyond the largest float, about 3.4e38, and becomes infinity without an error,
    // whereas the integer types refuse what does not fit. 18446744073709551615 is held as an
    // integer in the JSON value and checks the conversion from that form.
    checkPrimitive<float>(typeOfFloat(), 9,
                          {{"0.1", 0.1f},
                           {"-2", -2.0f},
                           {"18446744073709551615", 18446744073709551615.0f},
                           {"1e300", std::numeric_limits<float>::infinity()},
                           {"\"1\"", {}, &expectedFloatMessage},
                           {"true", {}, &expectedFloatMessage},
                           {"null", {}, &expectedFloatMessage}});
    checkPrimitive<double>(typeOfDouble(), 9,
                           {{"0.1", 0.1},
                            {"-9223372036854775808", -9223372036854775808.0},
                            {"1e300", 1e300},
                            {"\"1\"", {}, &expectedDoubleMessage},
                            {"{}", {}, &expectedDoubleMessage}});
}

TEST(JsonReaderRangeTest, BooleansAndText) {
    // The sentinel is true, so a refused 0 that was stored as false would be noticed.
    checkPrimitive<bool>(typeOfBool(), true,
                         {{"false", false},
                          {"true", true},
                          {"0", {}, &expectedBooleanMessage},
                          {"1", {}, &expectedBooleanMessage},
                          {"\"true\"", {}, &expectedBooleanMessage},
                          {"null", {}, &expectedBooleanMessage}});
    registerStringType();
    // The escaped zero makes a text of three bytes, so the length has to be carried along and the
    // expected string is built with its length as well. The escaped letter arrives as the two
    // UTF-8 bytes C3 A9.
    checkPrimitive<std::string>(typeOfString(), "old",
                                {{"\"\"", ""},
                                 {"\"caf\\u00e9\"", "caf\xC3\xA9"},
                                 {"\"a\\u0000b\"", std::string("a\0b", 3)},
                                 {"7", {}, &expectedStringMessage},
                                 {"null", {}, &expectedStringMessage},
                                 {"[\"a\"]", {}, &expectedStringMessage}});
}

TEST(JsonReaderRangeTest, UnknownTypesAreLeftAlone) {
    Opaque opaque;
    opaque.value = 3;
    // The read records nothing and writes nothing, even though the JSON has a member called value.
    EXPECT_TRUE(readInto(*describe<Opaque>(), &opaque, parsed("{\"value\": 1}")).empty());
    EXPECT_EQ(opaque.value, 3);
}

TEST(JsonReaderEnumTest, ReadsNamesOnly) {
    Scalars s;
    EXPECT_TRUE(read(s, R"({"colour": "Green"})").empty());
    EXPECT_EQ(s.colour, Colour::Green);
    // Enum names are matched with their case, unlike record keys. A text that is no name is an
    // invalid value, while a number or null is of the wrong kind; Green survives all three
    // refusals.
    EXPECT_EQ(read(s, R"({"colour": "green"})"), (Pairs{{"L.colour", invalidEnumValueMessage}}));
    EXPECT_EQ(read(s, R"({"colour": 3})"), (Pairs{{"L.colour", expectedEnumNameMessage}}));
    EXPECT_EQ(read(s, R"({"colour": null})"), (Pairs{{"L.colour", expectedEnumNameMessage}}));
    EXPECT_EQ(s.colour, Colour::Green);
}

TEST(JsonReaderRecordTest, ReadsInPlaceAndKeepsUnnamedFields) {
    Point p(5, 6);
    // The record is not reset before the read: X matches x without regard to case, and y keeps its
    // 6.
    EXPECT_TRUE(read(p, R"({"X": 1})").empty());
    EXPECT_EQ(p, Point(1, 6));
    EXPECT_TRUE(read(p, "{}").empty());
    EXPECT_EQ(p, Point(1, 6));
}

TEST(JsonReaderRecordTest, UnknownAndEmptyKeysAreReportedAndTheRestIsRead) {
    Point p;
    // A bad key does not end the read. In byte order the empty key and Zed come first and fail,
    // yet x is still stored, and y keeps its 0 after its own failure.
    EXPECT_EQ(read(p, R"({"": 0, "x": 1, "Zed": 2, "y": "bad"})"),
              (Pairs{{"L.", invalidEntryKeyMessage},
                     {"L.Zed", unknownKeyMessage},
                     {"L.y", expectedIntegerMessage}}));
    EXPECT_EQ(p, Point(1, 0));
}

TEST(JsonReaderRecordTest, WrongKindLeavesTheRecordUntouched) {
    for (const char* json : {"[1, 2]", "\"x\"", "3", "null", "true"}) {
        SCOPED_TRACE(json);
        Point p(1, 2);
        // The kind is checked before any field is written, and the path is the bare label because
        // no member was entered.
        EXPECT_EQ(read(p, json), (Pairs{{"L", expectedObjectMessage}}));
        EXPECT_EQ(p, Point(1, 2));
    }
}

TEST(JsonReaderRecordTest, KeysDifferingInCaseCountAsMultipleValues) {
    // Member order is byte order: "X" before "x", so the later "x" stands.
    Point p;
    EXPECT_EQ(read(p, R"({"X": 1, "x": 2})"), (Pairs{{"L.x", fieldHasMultipleValuesMessage}}));
    EXPECT_EQ(p.x, 2);
}

TEST(JsonReaderRecordTest, NothingIsCountedOnceTheSharedSetHasAnError) {
    Point p;
    // "A" is read first and fails, so neither "X" nor "x" is counted.
    EXPECT_EQ(read(p, R"({"A": 0, "X": 1, "x": 2})"), (Pairs{{"L.A", unknownKeyMessage}}));
    // The second value goes unreported here but is still read, so it stands.
    EXPECT_EQ(p.x, 2);
    // A member that fails is not counted either.
    EXPECT_EQ(read(p, R"({"X": "bad", "x": 3})"), (Pairs{{"L.X", expectedIntegerMessage}}));
    EXPECT_EQ(p.x, 3);
}

TEST(JsonReaderRecordTest, AnErrorInAContainerBeforeTheRecordStopsItsCounting) {
    // Errors of a record inside a sequence go to the sequence's own set first: the earlier
    // element's error is already there when the second element is read.
    Containers c;
    EXPECT_EQ(read(c, R"({"points": [{"x": "bad"}, {"X": 1, "x": 2}]})"),
              (Pairs{{"L.points[0].x", expectedIntegerMessage}}));
    ASSERT_EQ(c.points.size(), 2u);
    EXPECT_EQ(c.points[1].x, 2);
    // Each element starts clean when nothing failed before it.
    EXPECT_EQ(read(c, R"({"points": [{"x": 1}, {"X": 1, "x": 2}]})"),
              (Pairs{{"L.points[1].x", fieldHasMultipleValuesMessage}}));
}

TEST(JsonReaderRecordTest, NamesWinOverAlternateKeysAndTheLastNamedFieldWins) {
    Aliases a;
    // TITLE reaches the field through its alternate key, which ignores case just as names do.
    EXPECT_TRUE(read(a, R"({"TITLE": "t"})").empty());
    EXPECT_EQ(a.name, "t");
    // The pair carries the field's registered name, whichever of its keys was read last. "title"
    // follows "name" in byte order, so its value stays.
    EXPECT_EQ(read(a, R"({"name": "n", "title": "t"})"),
              (Pairs{{"L.name", fieldHasMultipleValuesMessage}}));
    EXPECT_EQ(a.name, "t");

    // The index lists names ahead of alternate keys, which is why second takes the value and first
    // stays empty.
    EXPECT_TRUE(read(a, R"({"value": "v"})").empty());
    EXPECT_FALSE(a.first.has_value());
    EXPECT_EQ(a.second, "v");

    // "id" and "ID" share one key: the field registered last ("ID") takes both.
    EXPECT_EQ(read(a, R"({"ID": 1, "id": 2})"), (Pairs{{"L.ID", fieldHasMultipleValuesMessage}}));
    EXPECT_EQ(a.lower, 0);
    EXPECT_EQ(a.upper, 2);
}

TEST(JsonReaderRecordTest, BaseFieldsAreFoundAfterTheRecordsOwn) {
    Extended e;
    // Base fields add no segment of their own to the path, and a key such as w is unknown only
    // once both field lists have been searched.
    EXPECT_EQ(read(e, R"({"X": 1, "y": 2, "Z": 3, "w": 4})"), (Pairs{{"L.w", unknownKeyMessage}}));
    EXPECT_EQ(e.base, Point(1, 2));
    EXPECT_EQ(e.z, 3);
}

TEST(JsonReaderRecordTest, StringFormAndPreReadHooks) {
    Labelled l;
    // The list of hook calls is shared by all objects of the type, so it is emptied before the
    // reads that are to be counted.
    Labelled::hookCalls().clear();
    EXPECT_TRUE(read(l, R"("abc")").empty());
    EXPECT_EQ(l.text, "from string: abc");
    EXPECT_EQ(read(l, "5"), (Pairs{{"L", expectedObjectMessage}}));
    EXPECT_TRUE(read(l, R"({"text": "t"})").empty());
    EXPECT_EQ(l.text, "t");
    // The hook runs before the kind is checked, so the refused 5 is in the list too, in the order
    // of the reads.
    EXPECT_EQ(Labelled::hookCalls(), (std::vector<Json::Value>{Json::Value("abc"), Json::Value(5),
                                                               parsed(R"({"text": "t"})")}));
}

TEST(JsonReaderOptionalTest, NullEmptiesAndValuesEngage) {
    Containers c;
    c.note = "old";
    // For an optional, null is a proper value and leaves no pair, although a plain string refuses
    // it.
    EXPECT_TRUE(read(c, R"({"note": null})").empty());
    EXPECT_FALSE(c.note.has_value());
    // origin was empty, so a default Point is made first and x is 0 beside the y that was read.
    EXPECT_TRUE(read(c, R"({"note": "new", "origin": {"y": 4}})").empty());
    EXPECT_EQ(c.note, "new");
    EXPECT_EQ(c.origin, Point(0, 4));
    // Reads into the held value in place.
    EXPECT_TRUE(read(c, R"({"origin": {"x": 3}})").empty());
    EXPECT_EQ(c.origin, Point(3, 4));
}

TEST(JsonReaderOptionalTest, AFailedReadLeavesItEngagedWithoutAPathSegment) {
    Containers c;
    // The optional is filled with a default value before the inner read starts. When that read
    // fails, the default stays: an empty string for note and Point(0, 0) for origin.
    EXPECT_EQ(read(c, R"({"note": 5, "origin": {"x": "bad"}})"),
              (Pairs{{"L.note", expectedStringMessage}, {"L.origin.x", expectedIntegerMessage}}));
    EXPECT_EQ(c.note, "");
    EXPECT_EQ(c.origin, Point(0, 0));
}

TEST(JsonReaderSequenceTest, ResizesToTheArray) {
    Containers c;
    c.names = {"a", "b"};
    // The size goes from 2 to 0, then to 3 and to 1, so both growing and shrinking are covered and
    // no old element may remain.
    EXPECT_TRUE(read(c, R"({"names": []})").empty());
    EXPECT_TRUE(c.names.empty());
    EXPECT_TRUE(read(c, R"({"names": ["x", "y", "z"]})").empty());
    EXPECT_EQ(c.names, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(read(c, R"({"names": ["q"]})").empty());
    EXPECT_EQ(c.names, std::vector<std::string>{"q"});
}

TEST(JsonReaderSequenceTest, AFailedElementKeepsItsValue) {
    Containers c;
    c.names = {"a", "b", "c"};
    // The elements are read in place after the resize, so the refused 1 leaves the old "b"
    // standing.
    EXPECT_EQ(read(c, R"({"names": ["x", 1, "z"]})"),
              (Pairs{{"L.names[1]", expectedStringMessage}}));
    EXPECT_EQ(c.names, (std::vector<std::string>{"x", "b", "z"}));
}

TEST(JsonReaderSequenceTest, WrongKindLeavesItUntouched) {
    Containers c;
    c.names = {"a"};
    c.bits = {true};
    c.trail = {Point(1, 1)};
    // An object is not taken for an array, even with "0" as its key. grid does get an array and is
    // resized to one element before the 7 in it is refused, which explains the single empty inner
    // list left at the end.
    EXPECT_EQ(read(c, R"({"names": {"0": "x"}, "bits": true, "trail": "x", "grid": [7]})"),
              (Pairs{{"L.bits", expectedArrayMessage},
                     {"L.grid[0]", expectedArrayMessage},
                     {"L.names", expectedArrayMessage},
                     {"L.trail", expectedArrayMessage}}));
    EXPECT_EQ(c.names, std::vector<std::string>{"a"});
    EXPECT_EQ(c.bits, std::vector<bool>{true});
    EXPECT_EQ(c.trail, std::list<Point>{Point(1, 1)});
    EXPECT_EQ(c.grid, std::vector<std::vector<std::string>>(1));
}

TEST(JsonReaderSequenceTest, BoolSequences) {
    Containers c;
    // std::vector<bool> packs its elements into bits and cannot give out the address of one, yet
    // the same rule must hold: a failed element keeps what it had. Here that is the false of a
    // newly added element; in the next read it is the old true.
    EXPECT_EQ(read(c, R"({"bits": [true, 5]})"), (Pairs{{"L.bits[1]", expectedBooleanMessage}}));
    EXPECT_EQ(c.bits, (std::vector<bool>{true, false}));
    c.bits = {true, true, true};
    EXPECT_EQ(read(c, R"({"bits": [false, null]})"),
              (Pairs{{"L.bits[1]", expectedBooleanMessage}}));
    EXPECT_EQ(c.bits, (std::vector<bool>{false, true}));
    EXPECT_TRUE(read(c, R"({"bits": []})").empty());
    EXPECT_TRUE(c.bits.empty());
}

TEST(JsonReaderMapTest, KeysBecomeExactlyTheMembers) {
    Containers c;
    c.counts = {{"a", 1}, {"b", 2}};
    // "a" is dropped, "b" overwritten and "c" added. A record, by contrast, keeps the fields that
    // the JSON does not name.
    EXPECT_TRUE(read(c, R"({"counts": {"b": 20, "c": 30}})").empty());
    EXPECT_EQ(c.counts, (std::map<std::string, int32_t>{{"b", 20}, {"c", 30}}));
    EXPECT_TRUE(read(c, R"({"counts": {}})").empty());
    EXPECT_TRUE(c.counts.empty());
}

TEST(JsonReaderMapTest, KeysMatchBytewiseAndTheEmptyKeyIsOrdinary) {
    Containers c;
    c.counts = {{"a", 1}};
    // "a" and "A" are different map keys, so the old entry goes and a new one comes in, whereas
    // for a record they would name the same field.
    EXPECT_EQ(read(c, R"({"counts": {"A": 2, "": 3, "x": "bad"}})"),
              (Pairs{{"L.counts[x]", expectedIntegerMessage}}));
    // The failed entry stays, holding what the failed read left (a default value).
    EXPECT_EQ(c.counts, (std::map<std::string, int32_t>{{"", 3}, {"A", 2}, {"x", 0}}));
    EXPECT_EQ(read(c, R"({"counts": {"": "bad"}})"),
              (Pairs{{"L.counts[]", expectedIntegerMessage}}));
}

TEST(JsonReaderMapTest, WrongKindLeavesItUntouched) {
    Containers c;
    c.counts = {{"a", 1}};
    // The kind is checked before any entry is removed, so the array costs the map nothing.
    EXPECT_EQ(read(c, R"({"counts": [1]})"), (Pairs{{"L.counts", expectedObjectMessage}}));
    EXPECT_EQ(c.counts, (std::map<std::string, int32_t>{{"a", 1}}));
}

TEST(JsonReaderCollectionTest, ClearsAndInsertsEveryElement) {
    Containers c;
    c.trail = {Point(9, 9), Point(8, 8), Point(7, 7)};
    // Unlike a vector, the list is emptied first and its elements are made anew. The failed second
    // element is still inserted, as Point(0, 2): its x is the default 0, not the 8 that stood
    // there before.
    EXPECT_EQ(read(c, R"({"trail": [{"x": 1}, {"x": "bad", "y": 2}]})"),
              (Pairs{{"L.trail[1].x", expectedIntegerMessage}}));
    EXPECT_EQ(c.trail, (std::list<Point>{Point(1, 0), Point(0, 2)}));
    EXPECT_TRUE(read(c, R"({"trail": [], "notes": ["a", null]})").empty());
    EXPECT_TRUE(c.trail.empty());
    // The null adds an element that holds nothing instead of being skipped.
    EXPECT_EQ(c.notes, (std::list<std::optional<std::string>>{"a", std::nullopt}));
}

TEST(JsonReaderPathTest, PathsFollowEveryLevel) {
    Containers c;
    // Brings failures from several kinds of container together in one read. A member adds a dot
    // and its name, a map key or an index adds brackets, and an optional adds nothing, so the 3 in
    // maybeNames is reported at [1]. The null before it is valid and gives no pair.
    const Pairs errors = read(c, R"({
        "routes": {"north": [{"x": 1}, {"y": "bad", "": 0, "q": 1}], "": [{"x": true}]},
        "grid": [["a"], ["b", 2]],
        "labels": {"k": 4},
        "maybeNames": [null, 3],
        "notes": [1],
        "origin": {"": 1}
    })");
    EXPECT_EQ(errors, (Pairs{
                          {"L.grid[1][1]", expectedStringMessage},
                          {"L.labels[k]", expectedStringMessage},
                          {"L.maybeNames[1]", expectedStringMessage},
                          {"L.notes[0]", expectedStringMessage},
                          {"L.origin.", invalidEntryKeyMessage},
                          {"L.routes[north][1].", invalidEntryKeyMessage},
                          {"L.routes[north][1].q", unknownKeyMessage},
                          {"L.routes[north][1].y", expectedIntegerMessage},
                          {"L.routes[][0].x", expectedIntegerMessage},
                      }));
    EXPECT_EQ(c.routes.at("north").at(0), Point(1, 0));
    // The refused 2 still takes up its place as an empty string, because the inner list was
    // resized before its elements were read.
    EXPECT_EQ(c.grid, (std::vector<std::vector<std::string>>{{"a"}, {"b", ""}}));
}

TEST(JsonReaderPathTest, APrimitiveRootHasTheBareLabel) {
    int32_t value = 0;
    EXPECT_EQ(readInto(*typeOfInt32(), &value, parsed("\"x\"")),
              (Pairs{{"L", expectedIntegerMessage}}));
}

// Reading all members at once records the same pairs and leaves the same object as reading each
// member alone: a problem with one member never stops or changes the read of the others.
template <typename T> void checkMembersReadIndependently(const Json::Value& object) {
    T together;
    const Pairs errors = readInto(*describe<T>(), &together, object);
    // One object takes all the single reads in turn, so it gathers values just as the joint read
    // does.
    T separately;
    Pairs separateErrors;
    for (const std::string& name : object.getMemberNames()) {
        // A read of one member cannot notice a second value for the same field. The given object
        // must therefore not have two keys that lead to one field, or the two sets of pairs may
        // differ.
        Json::Value single(Json::objectValue);
        single[name] = object[name];
        const Pairs memberErrors = readInto(*describe<T>(), &separately, single);
        separateErrors.insert(memberErrors.begin(), memberErrors.end());
    }
    EXPECT_EQ(errors, separateErrors);
    EXPECT_TRUE(together == separately);
    // rfind with start position 0 can match only at the very beginning, so this tests for the
    // prefix: every pair must belong to a member and none to the record as a whole.
    for (const auto& [path, message] : errors) {
        EXPECT_EQ(path.rfind("L.", 0), 0u) << path << ": " << message;
    }
}

TEST(JsonReaderBadInputTest, WrongKindsAtEveryLevel) {
    // The shapes cover every JSON kind, empty and nested. The last two use keys that occur in the
    // sample types, so that a read can get past the first level before it fails.
    const char* shapes[] = {"null",
                            "true",
                            "0",
                            "-1.5",
                            "1e308",
                            "\"s\"",
                            "[]",
                            "[[[]]]",
                            "{}",
                            "{\"\": {\"\": []}}",
                            "[null, {}, [], \"\", 1e308, {\"x\": {}}]",
                            "{\"x\": [1], \"north\": [{\"\": 1}]}"};
    // These names come from different sample types, with the empty key added. Each type therefore
    // meets known and unknown keys in the same read.
    const char* members[] = {
        "note",   "origin", "names", "points", "bits",   "maybeNames", "grid", "counts", "routes",
        "labels", "trail",  "notes", "flag",   "letter", "i8",         "u8",   "i16",    "u16",
        "i32",    "u32",    "i64",   "u64",    "f",      "d",          "text", "colour", "opaque",
        "title",  "value",  "ID",    "x",      "Y",      "z",          ""};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        Json::Value object(Json::objectValue);
        for (const char* member : members) {
            object[member] = parsed(shape);
        }
        checkMembersReadIndependently<Containers>(object);
        checkMembersReadIndependently<Scalars>(object);
        checkMembersReadIndependently<Aliases>(object);
        checkMembersReadIndependently<Extended>(object);
        // The shape given for a record as a whole.
        Point p;
        const Pairs errors = readInto(*describe<Point>(), &p, parsed(shape));
        // An object is the right kind for a record, so what it records depends on its members; for
        // those shapes only the absence of an exception is checked here.
        if (!parsed(shape).isObject()) {
            EXPECT_EQ(errors, (Pairs{{"L", expectedObjectMessage}}));
        }
    }
}

TEST(JsonReaderBadInputTest, DeepNestingIsRefusedByTheParseAndReadHarmlessly) {
    // The text is well formed, so the nesting depth alone makes the parse fail.
    const std::string deep = "{\"points\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    OwningErrorScope root([] { return std::string("L"); });
    const Json::Value value = parseJsonStrict(deep.data(), deep.size(), root);
    EXPECT_EQ(root.errors()->size(), 1u);
    Containers c;
    // The same root is used again and already holds the parse error when the read begins, so the
    // check below looks for one particular pair instead of comparing the whole set.
    EXPECT_NO_THROW(fromJson(*describe<Containers>(), &c, value, root));
    // The parser kept the arrays it had opened; their elements are no records.
    EXPECT_EQ(root.errors()->count({"L.points[0]", expectedObjectMessage}), 1u);
    EXPECT_EQ(c.points.size(), 1u);
}

TEST(JsonReaderBadInputTest, DeeplyNestedValuesAreReadOnlyAsDeepAsTheType) {
    // Built by hand because the parser limits nesting. Moving the value into each new array avoids
    // copying the whole nest in each of the 2000 rounds.
    Json::Value nested("leaf");
    for (int i = 0; i < 2000; ++i) {
        Json::Value outer(Json::arrayValue);
        outer.append(std::move(nested));
        nested = std::move(outer);
    }
    Containers c;
    Json::Value record(Json::objectValue);
    record["grid"] = nested;
    // grid is a list of lists of strings, so the read goes down two arrays and expects text at
    // [0][0]. It finds the third array there and stops; the arrays further in are never entered.
    EXPECT_EQ(readInto(*describe<Containers>(), &c, record),
              (Pairs{{"L.grid[0][0]", expectedStringMessage}}));
}

TEST(JsonReaderRoundTripTest, WrittenRecordsReadBackEqual) {
    // The integers sit at a limit of their type, where a wrong conversion on either side would
    // show.
    Scalars s;
    s.flag = true;
    s.letter = 'A';
    s.i8 = -128;
    s.u8 = 255;
    s.i16 = -32768;
    s.u16 = 65535;
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    s.i32 = -2147483647 - 1;
    s.u32 = 4294967295u;
    s.i64 = std::numeric_limits<int64_t>::min();
    s.u64 = std::numeric_limits<uint64_t>::max();
    // 0.1 is not exact in binary, so this value comes back equal only if the text carries enough
    // digits.
    s.f = 0.1f;
    s.d = -1e300;
    s.text = "caf\xC3\xA9 \"quoted\"\n";
    s.colour = Colour::Blue;

    Containers c;
    c.note = "n";
    c.origin = Point(1, 2);
    // Empty strings, empty inner lists and an empty map key are included here and below because
    // they must come back as elements and entries, not vanish.
    c.names = {"a", ""};
    c.points = {Point(3, 4), Point()};
    c.bits = {false, true, true};
    c.grid = {{}, {"g"}};
    c.counts = {{"", -1}, {"k", 7}};
    c.routes = {{"north", {Point(5, 6)}}, {"south", {}}};
    c.labels = {{"l", "v"}};
    c.trail = {Point(7, 8)};
    c.notes = {"x"};

    Json::StreamWriterBuilder writer;
    // Going through text instead of handing over the JSON value directly also covers number
    // formatting, the escaping of quotes and line breaks, and the strict parse.
    const std::string scalarsText = Json::writeString(writer, toJson(*describe<Scalars>(), &s));
    const std::string containersText =
        Json::writeString(writer, toJson(*describe<Containers>(), &c));
    Scalars scalarsBack;
    Containers containersBack;
    EXPECT_TRUE(read(scalarsBack, scalarsText).empty());
    EXPECT_TRUE(read(containersBack, containersText).empty());
    EXPECT_EQ(scalarsBack, s);
    EXPECT_EQ(containersBack, c);
}

} // namespace
} // namespace reflection
