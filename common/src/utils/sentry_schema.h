// The description of the error-reporting records to the JSON mapping: one descriptor per record
// and per container type they use, one field list per record, and the once-only registrations
// that fill them. Nothing needs to run at start-up: a record's constructor runs its fields'
// registrations (sentry_records.cpp), and each of those runs the registrations of its record and
// of its member's types, so a record can be written or read as soon as one has been made.
//
// The accessors only hand out their static object; they never register anything, so a
// descriptor read before the first record that reaches it is still empty.
#pragma once

#include "reflection/struct_info.h"
#include "reflection/type_descriptor.h"
#include "reflection/type_registration.h"
#include "utils/sentry_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sentry::details {

reflection::TypeDescriptor* typeOfPostResponseBody();
reflection::TypeDescriptor* typeOfSentryBreadCrumb();
reflection::TypeDescriptor* typeOfSentryMessage();
// std::map<std::string, std::string>: the event's "extra".
reflection::TypeDescriptor* typeOfStringMap();
// std::map<std::string, std::vector<SentryBreadCrumb>>: the event's "breadcrumbs".
reflection::TypeDescriptor* typeOfBreadcrumbMap();
reflection::TypeDescriptor* typeOfBreadcrumbVector();
// std::vector<std::vector<std::string>>: the event's "tags".
reflection::TypeDescriptor* typeOfStringVectorVector();
// std::optional<std::string>: the event's "message".
reflection::TypeDescriptor* typeOfOptionalString();

reflection::StructInfo* structOfPostResponseBody();
reflection::StructInfo* structOfSentryBreadCrumb();
reflection::StructInfo* structOfSentryMessage();

// Each registers its own type only; the field registrations run the ones they need, innermost
// type first.
void registerPostResponseBodyType();
void registerSentryBreadCrumbType();
void registerSentryMessageType();
void registerStringMapType();
void registerBreadcrumbMapType();
void registerBreadcrumbVectorType();
void registerStringVectorVectorType();
void registerOptionalStringType();

// The address of element i of a list, for i below its size.
void* breadcrumbVectorAt(void* vector, uint32_t index);
void* stringVectorVectorAt(void* vector, uint32_t index);

// The body of a text field's registration in SentryBreadCrumb or SentryMessage (the two
// instances): the record's type registration, the field at the offset with its configuration
// hook and keys, then the text type's registration. It has no guard: the field's own
// registration runs it under its guard.
template <typename Record>
void registerStringField(uint32_t offset, const char* name, size_t nameLength,
                         reflection::FieldConfigurationHook configure);

// The record's name without namespaces: "PostResponseBody", "SentryBreadCrumb" or
// "SentryMessage", whichever compiler produced the run-time type information. One instance per
// record.
template <typename Record> const std::string& typeNameOf();

// A run-time type name reduced to the bare name: every "struct " removed, then only what follows
// the last ':' kept. A name without ':' is kept whole.
std::string bareTypeName(std::string runTimeName);

} // namespace sentry::details
