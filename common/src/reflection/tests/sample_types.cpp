// The sample records' field registrations and the sample enumeration.
#include "sample_types.h"

namespace reflection::samples {

namespace {

// Registers the sample types' fields and their special behaviour. A record's constructor calls
// field for its members, and a static guard in each field instantiation lets this repeat for every
// object built. describe adjusts a record's StructInfo as part of its registration, while the
// enumeration has a kind object whose one table serves both directions, number to name and name to
// value.
class ColourInfo final : public EnumKindInfo {
public:
    const TypeDescriptor* underlyingType() const override { return typeOfUInt8(); }

    // A number outside the table, such as 0 or 4, gives an empty view. Returned names point at
    // string literals and so stay valid.
    std::string_view nameOf(int64_t value) const override {
        for (const auto& [name, colour] : names) {
            if (static_cast<int64_t>(colour) == value) {
                return name;
            }
        }
        return {};
    }

    // The match is exact, including case, and uses length, so name need not end in a zero byte. On
    // failure the object is left untouched.
    bool parse(void* object, const char* name, size_t length) const override {
        for (const auto& [known, colour] : names) {
            if (known == std::string_view(name, length)) {
                *static_cast<Colour*>(object) = colour;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::pair<std::string_view, Colour> names[] = {
        {"Red", Colour::Red}, {"Green", Colour::Green}, {"Blue", Colour::Blue}};
};

void titleIsAlternateKey(FieldRecord* field) {
    field->alternateKey = "title";
}

} // namespace

void SampleRegistration<Colour>::run() {
    // Static because KindRef is given its address, which must stay valid after this call returns.
    static const ColourInfo info{};
    registerTypeOf<Colour>(*descriptorOf<Colour>(), KindRef(&info));
}

Point::Point() {
    field<&Point::x>(this, "x");
    field<&Point::y>(this, "y");
}

// Delegating to Point() runs the field registrations on this path too.
Point::Point(int32_t px, int32_t py) : Point() {
    x = px;
    y = py;
}

Scalars::Scalars() {
    field<&Scalars::flag>(this, "flag");
    field<&Scalars::letter>(this, "letter");
    field<&Scalars::i8>(this, "i8");
    field<&Scalars::u8>(this, "u8");
    field<&Scalars::i16>(this, "i16");
    field<&Scalars::u16>(this, "u16");
    field<&Scalars::i32>(this, "i32");
    field<&Scalars::u32>(this, "u32");
    field<&Scalars::i64>(this, "i64");
    field<&Scalars::u64>(this, "u64");
    field<&Scalars::f>(this, "f");
    field<&Scalars::d>(this, "d");
    field<&Scalars::text>(this, "text");
    field<&Scalars::colour>(this, "colour");
    // Opaque has no recordName, so its registration does nothing and this field's type stays
    // unregistered.
    field<&Scalars::opaque>(this, "opaque");
}

Containers::Containers() {
    field<&Containers::note>(this, "note");
    field<&Containers::origin>(this, "origin");
    field<&Containers::names>(this, "names");
    field<&Containers::points>(this, "points");
    field<&Containers::bits>(this, "bits");
    field<&Containers::maybeNames>(this, "maybeNames");
    field<&Containers::grid>(this, "grid");
    field<&Containers::counts>(this, "counts");
    field<&Containers::routes>(this, "routes");
    field<&Containers::labels>(this, "labels");
    field<&Containers::trail>(this, "trail");
    field<&Containers::notes>(this, "notes");
}

Aliases::Aliases() {
    field<&Aliases::name>(this, "name", titleIsAlternateKey);
    field<&Aliases::first>(this, "value");
    field<&Aliases::second>(this, "value");
    field<&Aliases::lower>(this, "id");
    field<&Aliases::upper>(this, "ID");
}

Sparse::Sparse() {
    field<&Sparse::maybe>(this, "maybe");
    field<&Sparse::extra>(this, "extra");
    field<&Sparse::opaque>(this, "opaque");
}

void Extended::describe(StructInfo& fields) {
    fields.base = structOf<Point>();
}

Extended::Extended() {
    // base is not registered as a field; its x and y come in through fields.base.
    field<&Extended::z>(this, "z");
}

void Labelled::describe(StructInfo& fields) {
    // The prefix shows that a value came this way: "a" becomes "from string: a".
    fields.fromString = [](void* object, const std::string& text) {
        static_cast<Labelled*>(object)->text = "from string: " + text;
    };
    fields.preReadHooks.push_back([](const Json::Value& value) { hookCalls().push_back(value); });
}

std::vector<Json::Value>& Labelled::hookCalls() {
    // One list serves the whole process, and values stay in it until a caller clears it.
    static std::vector<Json::Value> calls;
    return calls;
}

Labelled::Labelled() {
    field<&Labelled::text>(this, "text");
}

} // namespace reflection::samples
