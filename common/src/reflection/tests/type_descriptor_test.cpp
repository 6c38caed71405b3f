// Descriptors, their registration, the once-only guard, the container registrations and the views.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>

#include "reflection/json_writer.h"
#include "reflection/kind_views.h"
#include "sample_types.h"

namespace reflection {
namespace {

using samples::describe;
using samples::Point;

// Follows descriptors from their default state through registration to use. The tests obtain a
// descriptor by its accessor, register it where needed, then call its operations through void
// pointers and compare the results with the real C++ object. Descriptors are shared by the whole
// process and a registration is not undone, so a test that needs the state before registration
// runs in a child process, and others fill a local descriptor instead. The remaining tests cover
// the once-only guard that registrations rely on, and the enum and optional views that read
// objects through kind information.
bool isDefaultState(const TypeDescriptor& type) {
    return !type.construct && !type.destroy && !type.copyAssign && !type.moveAssign &&
           type.kind == TypeKind::Primitive && type.kindInfo == nullptr && type.size == 0 &&
           type.alignment == 0;
}

TEST(TypeDescriptorTest, PrimitiveDescriptorsAreDistinctAndStable) {
    TypeDescriptor* (*const accessors[])() = {
        typeOfInt8,   typeOfChar,   typeOfUInt8,  typeOfInt16,       typeOfUInt16,
        typeOfInt32,  typeOfUInt32, typeOfInt64,  typeOfUInt64,      typeOfFloat,
        typeOfDouble, typeOfBool,   typeOfString, typeOfStringVector};
    std::set<const TypeDescriptor*> seen;
    for (auto accessor : accessors) {
        TypeDescriptor* first = accessor();
        EXPECT_EQ(accessor(), first);
        // The insertion fails if two accessors return the same address, which would make two types
        // indistinguishable, for instance char and int8_t.
        EXPECT_TRUE(seen.insert(first).second);
    }
}

TEST(TypeDescriptorTest, IdentityTagsStayInTheDefaultState) {
    // Nothing registers these: they only tag primitives.
    for (const TypeDescriptor* tag :
         {typeOfInt8(), typeOfChar(), typeOfUInt8(), typeOfInt16(), typeOfUInt16(), typeOfInt32(),
          typeOfUInt32(), typeOfUInt64(), typeOfFloat(), typeOfDouble(), typeOfBool()}) {
        // The int64_t, string and string vector descriptors are left out of the list because other
        // tests in this process register them.
        EXPECT_TRUE(isDefaultState(*tag));
    }
}

TEST(TypeDescriptorTest, OnlyTheAddressMakesAType) {
    // A descriptor with the same contents as the int32_t tag is another, unknown type.
    TypeDescriptor lookalike;
    const int32_t value = 42;
    EXPECT_EQ(toJson(*typeOfInt32(), &value), Json::Value(42));
    // The tag and the lookalike are both in the default state, so their contents cannot tell them
    // apart. The writer recognises 42 by the tag's address and writes null for the other.
    EXPECT_TRUE(toJson(lookalike, &value).isNull());
}

TEST(TypeDescriptorTest, KindRefTakesTheKindOfNonNullInformation) {
    const MapKindInfo map;
    // The null pointer needs a type to select one of KindRef's constructors; a bare nullptr would
    // fit several of them equally well.
    const EnumKindInfo* noEnum = nullptr;
    EXPECT_EQ(KindRef(&map).kind, TypeKind::Map);
    EXPECT_EQ(KindRef(&map).kindInfo, &map);
    EXPECT_EQ(KindRef(noEnum).kind, TypeKind::Primitive);
    EXPECT_EQ(KindRef(static_cast<const MapKindInfo*>(nullptr)).kind, TypeKind::Primitive);
    EXPECT_EQ(KindRef().kind, TypeKind::Primitive);
    EXPECT_EQ(KindRef().kindInfo, nullptr);
}

TEST(TypeDescriptorTest, RegisterTypeFillsEveryField) {
    // A local target leaves the process-wide descriptors untouched, so this test does not affect
    // the others.
    TypeDescriptor target;
    const SequenceKindInfo info;
    int constructed = 0;
    registerType(
        target, [&](void*) { ++constructed; }, [](void*) {}, [](void*, const void*) {},
        [](void*, void*) {}, 24, 8, KindRef(&info));
    EXPECT_EQ(target.kind, TypeKind::Sequence);
    EXPECT_EQ(target.kindInfo, &info);
    EXPECT_EQ(target.size, 24u);
    EXPECT_EQ(target.alignment, 8u);
    ASSERT_TRUE(target.destroy && target.copyAssign && target.moveAssign);
    // Passing null is fine here because this construct operation ignores its argument and just
    // counts the call.
    target.construct(nullptr);
    EXPECT_EQ(constructed, 1);
}

// Registrations are process-wide, so the state before them is observed in a fresh process.
TEST(StandardRegistrationsDeathTest, StringVectorAloneLeavesTextUnregistered) {
    // The threadsafe style starts the test binary again for the child, so registrations made by
    // earlier tests are absent. A plain fork would inherit them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its three findings through the exit code, since a failed expectation
    // inside it would not reach the parent's results.
    EXPECT_EXIT(
        {
            const bool before = isDefaultState(*typeOfString()) &&
                                isDefaultState(*typeOfStringVector()) &&
                                isDefaultState(*typeOfInt64());
            registerStringVectorType();
            const bool textUntouched = isDefaultState(*typeOfString());
            const bool vectorFilled = typeOfStringVector()->kind == TypeKind::Sequence;
            std::exit(before && textUntouched && vectorFilled ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StandardRegistrationsTest, TextOperations) {
    registerStringType();
    // Repeated calls are normal use: each field that holds text may name this registration for its
    // member type.
    registerStringType();
    const TypeDescriptor& type = *typeOfString();
    EXPECT_EQ(type.kind, TypeKind::Primitive);
    EXPECT_EQ(type.size, sizeof(std::string));
    EXPECT_EQ(type.alignment, alignof(std::string));

    // These are raw bytes with the alignment of a string. No string exists here until construct
    // runs, and none is destroyed automatically.
    alignas(std::string) unsigned char storage[sizeof(std::string)];
    type.construct(storage);
    // The buffer was declared as bytes, so std::launder is needed to get a usable pointer to the
    // string created inside it.
    auto& made = *std::launder(reinterpret_cast<std::string*>(storage));
    EXPECT_EQ(made, "");
    // A text too long for the small-string buffer lives on the heap, so the copy and the moves
    // below deal with an allocated buffer.
    const std::string source = "a text longer than the small-string buffer of the library";
    type.copyAssign(&made, &source);
    EXPECT_EQ(made, source);
    // The standard leaves a string's value unspecified after a plain move onto itself, so the
    // operation has to notice equal addresses to keep the text.
    type.moveAssign(&made, &made);
    EXPECT_EQ(made, source);
    std::string target = "old";
    type.moveAssign(&target, &made);
    EXPECT_EQ(target, source);
    // An empty source is more than the standard promises for a moved-from string, but it is what
    // the descriptor's moveAssign states.
    EXPECT_EQ(made, "");
    // Ends the lifetime begun by construct and frees the string's heap buffer; made must not be
    // used after this.
    type.destroy(storage);
}

TEST(StandardRegistrationsTest, Int64Operations) {
    registerInt64Type();
    const TypeDescriptor& type = *typeOfInt64();
    EXPECT_EQ(type.kind, TypeKind::Primitive);
    EXPECT_EQ(type.size, 8u);
    // Starting from 5 shows that construct writes a zero; default initialisation would not set the
    // value.
    int64_t value = 5;
    type.construct(&value);
    EXPECT_EQ(value, 0);
    // The minimum has only its top bit set, so a copy through a narrower integer would lose it.
    const int64_t minimum = std::numeric_limits<int64_t>::min();
    type.copyAssign(&value, &minimum);
    EXPECT_EQ(value, minimum);
    int64_t other = 9;
    type.moveAssign(&value, &other);
    EXPECT_EQ(value, 9);
    type.destroy(&value);
}

TEST(StandardRegistrationsTest, TextVectorSequence) {
    // The element type needs its own registration, because registering the vector leaves the text
    // descriptor in its default state.
    registerStringType();
    registerStringVectorType();
    const TypeDescriptor& type = *typeOfStringVector();
    ASSERT_EQ(type.kind, TypeKind::Sequence);
    const auto& info = *static_cast<const SequenceKindInfo*>(type.kindInfo);
    EXPECT_EQ(info.elementType, typeOfString());
    EXPECT_EQ(info.elementSize, sizeof(std::string));

    std::vector<std::string> texts{"a", "b", "c"};
    EXPECT_EQ(info.size(&texts), 3u);
    // The result is the address of the element itself, not of a copy, so a caller can fill the
    // element in place.
    EXPECT_EQ(info.at(&texts, 2), &texts[2]);
    EXPECT_EQ(stringVectorAt(&texts, 1), &texts[1]);
    // The return value is the index of the new element, not the new size: three elements before
    // the call give 3.
    EXPECT_EQ(info.emplaceBack(&texts), 3u);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", ""}));
    // Shrinking from four elements to one drops the tail and keeps the first element.
    info.resize(&texts, 1);
    EXPECT_EQ(texts, std::vector<std::string>{"a"});

    type.moveAssign(&texts, &texts);
    EXPECT_EQ(texts, std::vector<std::string>{"a"});
    std::vector<std::string> target{"x", "y"};
    type.copyAssign(&target, &texts);
    EXPECT_EQ(target, std::vector<std::string>{"a"});
    type.moveAssign(&target, &texts);
    EXPECT_EQ(target, std::vector<std::string>{"a"});
    EXPECT_TRUE(texts.empty());
}

TEST(OnceRegistrationTest, RunsTheBodyOnce) {
    OnceRegistration once;
    int runs = 0;
    once.run([&] { ++runs; });
    once.run([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(OnceRegistrationTest, ABodyThatThrowsIsNotTriedAgain) {
    OnceRegistration once;
    // The exception reaches the caller, yet the guard counts the body as run. std::call_once
    // differs here: it would let the next caller try again.
    EXPECT_THROW(once.run([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
    bool ranAgain = false;
    once.run([&] { ranAgain = true; }); // would deadlock if the mutex were still held
    EXPECT_FALSE(ranAgain);
}

TEST(OnceRegistrationTest, ConcurrentCallersWaitForTheOneRun) {
    OnceRegistration once;
    std::atomic<int> runs{0};
    // A plain int on purpose: reading it after run is free of a data race only if run makes the
    // body's writes visible to each caller.
    int filled = 0;
    std::atomic<int> sawFilled{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            once.run([&] {
                ++runs;
                // Keeps the body busy long enough for other threads to arrive while it is still
                // running, which is the case under test.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                filled = 1;
            });
            if (filled == 1) {
                ++sawFilled;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs, 1);
    // A count of 8 means that no thread returned from run before the body had finished.
    EXPECT_EQ(sawFilled, 8);
}

TEST(TypeRegistrationTest, MapOperations) {
    using Map = std::map<std::string, std::string>;
    const TypeDescriptor& type = *describe<Map>();
    ASSERT_EQ(type.kind, TypeKind::Map);
    const auto& info = *static_cast<const MapKindInfo*>(type.kindInfo);
    EXPECT_EQ(info.valueType, typeOfString());
    EXPECT_EQ(info.valueSize, sizeof(std::string));

    Map map{{"b", "2"}};
    // The key already exists, so emplace must leave its value "2" alone rather than reset it.
    info.emplace(&map, "b");
    EXPECT_EQ(map.at("b"), "2");
    info.emplace(&map, "a");
    EXPECT_EQ(info.find(&map, "a"), &map.at("a"));
    EXPECT_EQ(map.at("a"), "");
    // The keys come back in the map's sorted order, although "a" was added after "b".
    EXPECT_EQ(info.keys(&map), (std::vector<std::string>{"a", "b"}));
    // Erasing an absent key is allowed and changes nothing.
    info.erase(&map, "absent");
    info.erase(&map, "b");
    EXPECT_EQ(map, (Map{{"a", ""}}));
}

TEST(TypeRegistrationTest, OptionalOperations) {
    using Optional = std::optional<std::string>;
    const TypeDescriptor& type = *describe<Optional>();
    ASSERT_EQ(type.kind, TypeKind::Optional);
    const auto& info = *static_cast<const OptionalKindInfo*>(type.kindInfo);
    EXPECT_EQ(info.elementType, typeOfString());

    Optional optional;
    EXPECT_FALSE(info.hasValue(&optional));
    // Resetting an optional that is already empty has no effect.
    info.reset(&optional);
    EXPECT_FALSE(optional.has_value());
    optional = "held";
    EXPECT_EQ(info.value(&optional), &*optional);
    // Unlike the map's emplace, this one replaces a held value: "held" becomes an empty string.
    info.emplace(&optional);
    EXPECT_EQ(optional, "");
    info.reset(&optional);
    EXPECT_FALSE(optional.has_value());
}

TEST(TypeRegistrationTest, RecordFieldsRegisterOnceInDeclarationOrder) {
    Point first;
    Point second(1, 2);
    const TypeDescriptor& type = *describe<Point>();
    ASSERT_EQ(type.kind, TypeKind::Struct);
    const auto& info = *static_cast<const StructKindInfo*>(type.kindInfo);
    EXPECT_EQ(info.typeName(), "Point");
    ASSERT_EQ(info.structInfo, samples::structOf<Point>());
    ASSERT_EQ(info.structInfo->fields.size(), 2u);
    EXPECT_EQ(info.structInfo->fields[0].name, "x");
    // The offset is counted in bytes from the start of the record, which is how generic code
    // reaches the member from a bare object pointer.
    EXPECT_EQ(info.structInfo->fields[0].offset, offsetof(Point, x));
    EXPECT_EQ(info.structInfo->fields[0].type, typeOfInt32());
    EXPECT_EQ(info.structInfo->fields[0].type2, typeOfInt32());
    EXPECT_EQ(info.structInfo->fields[1].name, "y");
    EXPECT_EQ(info.structInfo->fields[1].offset, offsetof(Point, y));

    alignas(Point) unsigned char storage[sizeof(Point)];
    type.construct(storage);
    auto& made = *std::launder(reinterpret_cast<Point*>(storage));
    // Value-initialised construction gives 0 for both coordinates.
    EXPECT_EQ(made, Point(0, 0));
    type.copyAssign(&made, &second);
    EXPECT_EQ(made, second);
    type.destroy(storage);
    // More Points have been constructed since the first check, and the list still holds x and y
    // once each.
    EXPECT_EQ(samples::structOf<Point>()->fields.size(), 2u);
}

// Records every value it is asked to name.
class RecordingEnumInfo final : public EnumKindInfo {
public:
    explicit RecordingEnumInfo(const TypeDescriptor* underlying) : underlying_(underlying) {}
    const TypeDescriptor* underlyingType() const override { return underlying_; }
    std::string_view nameOf(int64_t value) const override {
        // Kept so that a test can see which integer the view produced from the object's bytes.
        asked = value;
        return "named";
    }
    bool parse(void*, const char* name, size_t length) const override {
        // Takes the length from the caller, so a nul inside the name is kept.
        parsed.assign(name, length);
        return parsed == "ok";
    }

    // The starting value matches none of the expected results, so a missing call to nameOf would
    // show. The members are mutable because the overridden methods are const.
    mutable int64_t asked = -12345;
    mutable std::string parsed;

private:
    const TypeDescriptor* underlying_;
};

TEST(EnumRefTest, ToStringWidensTheUnderlyingInteger) {
    struct Case {
        const char* label;
        const TypeDescriptor* underlying;
        uint64_t bits; // the object's bytes, low bytes first on these targets
        int64_t expected;
    };
    // The same bits depend on the underlying type: 0xFF is -1 as int8_t and 255 as uint8_t. A
    // uint64_t above the signed range wraps, so all ones arrive as -1. The char, bool and text
    // descriptors are not treated as integers here and give 0 whatever the object holds.
    const Case cases[] = {
        {"int8", typeOfInt8(), 0xFF, -1},
        {"uint8", typeOfUInt8(), 0xFF, 255},
        {"int16", typeOfInt16(), 0x8000, -32768},
        {"uint16", typeOfUInt16(), 0xFFFF, 65535},
        {"int32", typeOfInt32(), 0xFFFFFFFE, -2},
        {"uint32", typeOfUInt32(), 0xFFFFFFFF, 4294967295},
        {"int64", typeOfInt64(), 0x8000000000000000, std::numeric_limits<int64_t>::min()},
        {"uint64", typeOfUInt64(), 0xFFFFFFFFFFFFFFFF, -1},
        {"char", typeOfChar(), 0x41, 0},
        {"bool", typeOfBool(), 0x01, 0},
        {"unknown", typeOfString(), 0x07, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Eight aligned bytes are enough for each of the integer widths in the table.
        uint64_t object = c.bits;
        const RecordingEnumInfo info(c.underlying);
        EXPECT_EQ(EnumRef(&object, info).toString(), "named");
        EXPECT_EQ(info.asked, c.expected);
    }
}

TEST(EnumRefTest, FromStringPassesTheBytesAndLength) {
    const RecordingEnumInfo info(typeOfInt32());
    int32_t object = 0;
    const EnumRef ref(&object, info);
    EXPECT_TRUE(ref.fromString("ok"));
    EXPECT_FALSE(ref.fromString(std::string("o\0k", 3)));
    // Both a full and a cut-off name would be rejected above, so the recorded bytes are what prove
    // that the length 3 was passed on.
    EXPECT_EQ(info.parsed, std::string("o\0k", 3));
}

TEST(ViewTest, UnsetOperationThrowsBadFunctionCall) {
    // No operation is set, so each std::function in it is empty.
    const OptionalKindInfo empty;
    int object = 0;
    // The view calls the operation without testing it first, and calling an empty std::function
    // throws.
    EXPECT_THROW(OptionalRef(&object, empty).hasValue(), std::bad_function_call);
}

} // namespace
} // namespace reflection
