// The registered fields of one record type and the index that finds a field by a JSON key without
// regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/forwards.h>

namespace reflection {

struct TypeDescriptor;

struct FieldRecord {
    // The JSON member name, in the case it was registered with.
    std::string name;
    // A second key under which the reader accepts the field; only a configuration hook sets it.
    std::string alternateKey;
    uint32_t flags = 0;
    const TypeDescriptor* type = nullptr;
    const TypeDescriptor* type2 = nullptr;
    // From the start of the record object.
    uint32_t offset = 0;
};

struct FieldKeyEntry {
    uint32_t fieldIndex = 0;
    bool isAlternate = false;
    uint32_t reserved = 0;
};

// Orders byte strings after lowering the 26 ASCII capitals; every other byte compares as a signed
// 8-bit value, and a prefix comes before its extensions. Two keys are the same key exactly when
// they have the same length and equal bytes once ASCII letters are lowered.
struct caseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

struct StructInfo {
    // In registration order.
    std::vector<FieldRecord> fields;
    // A base record whose part starts at the object's first byte; its fields follow this record's.
    const StructInfo* base = nullptr;
    // When engaged, a JSON string given for the record is handed to it.
    std::optional<std::function<void(void*, const std::string&)>> fromString;
    // Called in order with the JSON value before the record is read.
    std::vector<std::function<void(const Json::Value&)>> preReadHooks;
    // The names and alternate keys of this record's own fields. A list starts with the entries of
    // field names (the field registered last first), then those of alternate keys.
    std::map<std::string, std::vector<FieldKeyEntry>, caseInsensitiveLess> keyIndex;
};

// Appends a field with an empty alternate key and flags 0. The pointer stays valid until the next
// addField on the same StructInfo.
FieldRecord* addField(StructInfo& info, const char* name, size_t nameLength,
                      const TypeDescriptor* type, const TypeDescriptor* type2, uint32_t offset);

// Enters the keys of the field that the last addField appended.
void indexFieldKeys(FieldRecord& field, StructInfo& info);

} // namespace reflection
