// How often the writer copies a text, counted as the allocations of the text's size or more: a
// well-formed text may cost no copy beyond those JsonCpp makes of it (and, for a key, the map's own
// list of its keys); only ill-formed text pays for a repaired one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "counted_allocations.h"
#include "reflection/json_writer.h"
#include "sample_types.h"

namespace reflection {
namespace {

constexpr size_t textSize = 10'000;

using samples::describe;

int largeAllocationsOf(const std::function<void()>& work) {
    return testing::allocationsOfAtLeast(textSize, work);
}

struct Text {
    const char* name;
    std::string text;
    // Ill-formed: the writer makes a repaired copy.
    bool repaired;
};

std::vector<Text> texts() {
    const std::string ascii(textSize, 'a');
    return {
        {"ASCII", ascii, false},
        {"two-byte forms", ascii + "caf\xC3\xA9", false},
        {"four-byte forms", "\xF0\x9F\x98\x80" + ascii, false},
        {"a Latin-1 byte at the end", ascii + "caf\xE9", true},
        {"an unpaired surrogate at the start", "\xED\xB0\x80" + ascii, true},
    };
}

TEST(JsonWriterCopiesTest, ATextValueIsCopiedByJsonCppAloneUnlessItIsRepaired) {
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.name);
        const int byJsonCpp = largeAllocationsOf([&] { const Json::Value value(t.text); });
        const int byTheWriter = largeAllocationsOf(
            [&] { const Json::Value value = toJson(*describe<std::string>(), &t.text); });
        if (t.repaired) {
            EXPECT_GT(byTheWriter, byJsonCpp);
        } else {
            EXPECT_EQ(byTheWriter, byJsonCpp);
        }
    }
}

TEST(JsonWriterCopiesTest, AKeyIsCopiedByTheKeyListAndJsonCppAloneUnlessItIsRepaired) {
    using Map = std::map<std::string, int32_t>;
    const TypeDescriptor* type = describe<Map>();
    const auto& info = *static_cast<const MapKindInfo*>(type->kindInfo);
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.name);
        const Map map{{t.text, 1}};
        const int byKeysAndJsonCpp = largeAllocationsOf([&] {
            const std::vector<std::string> keys = info.keys(&map);
            Json::Value value;
            value[keys[0]] = Json::Value(1);
        });
        const int byTheWriter =
            largeAllocationsOf([&] { const Json::Value value = toJson(*type, &map); });
        if (t.repaired) {
            EXPECT_GT(byTheWriter, byKeysAndJsonCpp);
        } else {
            EXPECT_EQ(byTheWriter, byKeysAndJsonCpp);
        }
    }
}

} // namespace
} // namespace reflection
