// Descriptors, field lists and type registrations of the error-reporting records. The field
// registrations themselves are the records' own (sentry_records.cpp).
#include "utils/sentry_schema.h"

#include "reflection/once_registration.h"
#include "reflection/primitive_types.h"
#include "reflection/standard_registrations.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace sentry::details {

using reflection::OnceRegistration;
using reflection::StructInfo;
using reflection::TypeDescriptor;

// The object is built on the first call, exactly once even when threads race for it, and its
// address then stays the same until exit. The other accessors here work the same way. One
// registration can therefore hand on the address of another type's descriptor before that
// descriptor has been filled.
TypeDescriptor* typeOfPostResponseBody() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfSentryBreadCrumb() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfSentryMessage() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfStringMap() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfBreadcrumbMap() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfBreadcrumbVector() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfStringVectorVector() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

TypeDescriptor* typeOfOptionalString() {
    static TypeDescriptor descriptor;
    return &descriptor;
}

StructInfo* structOfPostResponseBody() {
    static StructInfo fields;
    return &fields;
}

StructInfo* structOfSentryBreadCrumb() {
    static StructInfo fields;
    return &fields;
}

StructInfo* structOfSentryMessage() {
    static StructInfo fields;
    return &fields;
}

std::string bareTypeName(std::string runTimeName) {
    // Some compilers put the class keyword into the run-time name, as in "struct
    // sentry::details::SentryMessage". The trailing space is part of the word, so "structure"
    // would stay as it is.
    static const std::string structWord = "struct ";
    for (size_t at = runTimeName.find(structWord); at != std::string::npos;
         at = runTimeName.find(structWord, at)) {
        // Erasing moves the rest of the text down to this position, so the next search starts here
        // and not one word further on; two adjacent occurrences are both removed.
        runTimeName.erase(at, structWord.size());
    }
    // In "sentry::details::SentryMessage" the last ':' is at index 16, so the text from 17 on,
    // "SentryMessage", is returned. A name that ends in ':' would give an empty string.
    const size_t colon = runTimeName.rfind(':');
    return colon == std::string::npos ? runTimeName : runTimeName.substr(colon + 1);
}

namespace {

// GCC's type information holds the mangled name; the readable form is what the bare name is cut
// from. Another compiler's name is already readable and demangling it fails harmlessly.
std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must be released with
    // std::free and not with delete. On failure it returns null and the raw name is used below.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// The typeName operation of a record's kind information: the name, worked out once.
template <typename Record> std::function<const std::string()> typeNameOperation() {
    return [] {
        // Each Record has its own static, because the lambda belongs to one instance of the
        // template. The name is worked out when the operation is first called, not when the type
        // is registered, and callers receive a copy.
        static const std::string name = typeNameOf<Record>();
        return name;
    };
}

} // namespace

template <typename Record> const std::string& typeNameOf() {
    // The reference handed out refers to this static and stays valid until the statics are
    // destroyed at exit.
    static const std::string name = bareTypeName(readableTypeName(typeid(Record)));
    return name;
}

// The template's body is visible in this source file only, so other files link against these three
// instances. A further record needs a line of its own here.
template const std::string& typeNameOf<PostResponseBody>();
template const std::string& typeNameOf<SentryBreadCrumb>();
template const std::string& typeNameOf<SentryMessage>();

void registerPostResponseBodyType() {
    static OnceRegistration once;
    // The guard is a static of this one function, so each type is guarded separately, and repeated
    // calls from several fields of a record cost only the check.
    once.run([] {
        reflection::registerStructOf<PostResponseBody>(*typeOfPostResponseBody(),
                                                       *structOfPostResponseBody(),
                                                       typeNameOperation<PostResponseBody>());
    });
}

void registerSentryBreadCrumbType() {
    static OnceRegistration once;
    once.run([] {
        // The field list may still be empty here: registerStringField registers the record type
        // first and adds its field to this same list afterwards.
        reflection::registerStructOf<SentryBreadCrumb>(*typeOfSentryBreadCrumb(),
                                                       *structOfSentryBreadCrumb(),
                                                       typeNameOperation<SentryBreadCrumb>());
    });
}

void registerSentryMessageType() {
    static OnceRegistration once;
    once.run([] {
        reflection::registerStructOf<SentryMessage>(
            *typeOfSentryMessage(), *structOfSentryMessage(), typeNameOperation<SentryMessage>());
    });
}

void registerStringMapType() {
    static OnceRegistration once;
    once.run([] {
        // The template argument is the type of the map's values, and only their descriptor is
        // passed along. The keys are strings in both maps registered here.
        reflection::registerMapOf<std::string>(*typeOfStringMap(), reflection::typeOfString());
    });
}

void registerBreadcrumbMapType() {
    static OnceRegistration once;
    once.run([] {
        // Only the address of the vector's descriptor is passed. Its contents come from
        // registerBreadcrumbVectorType, which the caller has to run as well.
        reflection::registerMapOf<std::vector<SentryBreadCrumb>>(*typeOfBreadcrumbMap(),
                                                                 typeOfBreadcrumbVector());
    });
}

void registerBreadcrumbVectorType() {
    static OnceRegistration once;
    once.run([] {
        // The mapping holds a list as an untyped pointer, so it is given the element's descriptor
        // together with a function that finds element i.
        reflection::registerVectorOf<SentryBreadCrumb>(
            *typeOfBreadcrumbVector(), typeOfSentryBreadCrumb(), breadcrumbVectorAt);
    });
}

void registerStringVectorVectorType() {
    static OnceRegistration once;
    once.run([] {
        reflection::registerVectorOf<std::vector<std::string>>(
            *typeOfStringVectorVector(), reflection::typeOfStringVector(), stringVectorVectorAt);
    });
}

void registerOptionalStringType() {
    static OnceRegistration once;
    once.run([] {
        reflection::registerOptionalOf<std::string>(*typeOfOptionalString(),
                                                    reflection::typeOfString());
    });
}

void* breadcrumbVectorAt(void* vector, uint32_t index) {
    // Nothing checks the index or the real type behind the pointer. The address is good only until
    // the vector reallocates.
    return static_cast<std::vector<SentryBreadCrumb>*>(vector)->data() + index;
}

void* stringVectorVectorAt(void* vector, uint32_t index) {
    // The element is a whole inner std::vector<std::string>, not a single string, which matches
    // the element descriptor given at registration.
    return static_cast<std::vector<std::vector<std::string>>*>(vector)->data() + index;
}

namespace {

// The record type registration and field list of each record that has text fields.
template <typename Record> struct RecordSchema;

// The general template is declared but never defined, so using registerStringField with a record
// that has no specialisation fails to compile.
template <> struct RecordSchema<SentryBreadCrumb> {
    static void registerType() { registerSentryBreadCrumbType(); }
    static StructInfo& fields() { return *structOfSentryBreadCrumb(); }
};

template <> struct RecordSchema<SentryMessage> {
    static void registerType() { registerSentryMessageType(); }
    static StructInfo& fields() { return *structOfSentryMessage(); }
};

} // namespace

template <typename Record>
void registerStringField(uint32_t offset, const char* name, size_t nameLength,
                         reflection::FieldConfigurationHook configure) {
    RecordSchema<Record>::registerType();
    StructInfo& fields = RecordSchema<Record>::fields();
    reflection::FieldRecord* field = reflection::addField(
        fields, name, nameLength, reflection::typeOfString(), reflection::typeOfString(), offset);
    // The hook is called unconditionally, so a caller must pass one that can be called. Indexing
    // comes after it and so works on the field as the hook left it.
    configure(field);
    reflection::indexFieldKeys(*field, fields);
    // The text type can come last because the field was given only the address of its descriptor,
    // which is the same before and after registration.
    reflection::registerStringType();
}

// These are the instances other files link against. PostResponseBody has neither an instance nor a
// RecordSchema, so its field cannot be registered through this function.
template void registerStringField<SentryBreadCrumb>(uint32_t, const char*, size_t,
                                                    reflection::FieldConfigurationHook);
template void registerStringField<SentryMessage>(uint32_t, const char*, size_t,
                                                 reflection::FieldConfigurationHook);

} // namespace sentry::details
