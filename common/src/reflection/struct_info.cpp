// Field lists of record types and their case-insensitive key index.
#include "reflection/struct_info.h"

#include <algorithm>

namespace reflection {

namespace {

// Builds a record's field list and a key index over it that ignores ASCII case. addField appends a
// field, and indexFieldKeys must follow before the next addField, because it takes the last
// position in the list as the field's index. An alternate key has to be set between the two calls
// to be indexed.
signed char lowerAscii(char c) {
    const auto byte = static_cast<signed char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<signed char>(byte - 'A' + 'a') : byte;
}

std::vector<FieldKeyEntry>& entriesFor(StructInfo& info, const std::string& key) {
    // try_emplace keeps the key text of an entry that already exists.
    return info.keyIndex.try_emplace(key).first->second;
}

} // namespace

bool caseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const signed char left = lowerAscii(a[i]);
        const signed char right = lowerAscii(b[i]);
        if (left != right) {
            return left < right;
        }
    }
    return a.size() < b.size();
}

FieldRecord* addField(StructInfo& info, const char* name, size_t nameLength,
                      const TypeDescriptor* type, const TypeDescriptor* type2, uint32_t offset) {
    FieldRecord& field = info.fields.emplace_back();
    field.name.assign(name, nameLength);
    field.type = type;
    field.type2 = type2;
    field.offset = offset;
    return &field;
}

void indexFieldKeys(FieldRecord& field, StructInfo& info) {
    const auto index = static_cast<uint32_t>(info.fields.size() - 1);
    std::vector<FieldKeyEntry>& named = entriesFor(info, field.name);
    // Names go in front and alternate keys at the back, so fields 0 and 1 named id and ID give the
    // list 1, 0.
    named.insert(named.begin(), FieldKeyEntry{index, false, 0});
    if (!field.alternateKey.empty()) {
        entriesFor(info, field.alternateKey).push_back(FieldKeyEntry{index, true, 0});
    }
}

} // namespace reflection
