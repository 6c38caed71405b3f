// The collector of read errors. A read never stops at a problem and never throws for one: each
// problem becomes a (path, message) pair in an ErrorSet, and the caller walks the set when the
// read is over. A path is the root scope's label followed by one segment per level; each scope
// builds and caches its path only when an error is recorded at or below it.
//
// Three ways to make a scope:
// - root: an OwningErrorScope from a label; it records into its own set;
// - nested: an ErrorScope from a segment and a parent; it records into its parent's set;
// - detached: an OwningErrorScope from a segment and a parent; it records into its own set until
//   mergeIntoParent copies the pairs into the parent's set.
// A scope is a local object destroyed before its parent; scopes are neither copied nor moved, as
// a set's address is held by the scopes below it.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace reflection {

// Ordered by path, then message, bytewise; a pair recorded twice is held once.
using ErrorSet = std::set<std::pair<std::string, std::string>>;

class ErrorScope {
public:
    // A nested scope; keeps a copy of the segment function and calls it only to build its path.
    ErrorScope(const std::function<std::string()>& segment, ErrorScope& parent);
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    ~ErrorScope() = default;

    const std::string& path();
    void addError(const std::string& message);
    // Whether the set this scope records into holds any pair (for a nested scope the set it
    // shares with its nearest owning ancestor).
    bool hasErrors() const;
    ErrorSet* errors() const { return errors_; }

protected:
    ErrorScope(std::string rootPath, ErrorSet* errors);
    ErrorScope(const std::function<std::string()>& segment, ErrorScope& parent, ErrorSet* errors);

    ErrorScope* parent() const { return parent_; }

private:
    bool pathComputed_;
    std::string path_;
    std::function<std::string()> segment_;
    ErrorScope* parent_;
    ErrorSet* errors_;
};

class OwningErrorScope : public ErrorScope {
public:
    // A root scope: calls the label once, now, and keeps its text as the path.
    explicit OwningErrorScope(const std::function<std::string()>& label);
    // A detached scope: the parent's path followed by the segment, with a set of its own.
    OwningErrorScope(const std::function<std::string()>& segment, ErrorScope& parent);

    // Copies every pair of the own set into the parent's set; a root scope has no parent and
    // keeps its pairs.
    void mergeIntoParent();

private:
    ErrorSet ownErrors_;
};

// The path segments of the readers.
std::string emptySegment();                        // "": a detached scope has its parent's path
std::string memberSegment(const std::string& key); // "." + the member's key as written
std::string fieldSegment(const std::string& name); // "." + the field's registered name
std::string indexSegment(uint32_t index);          // "[" + the index in decimal + "]"
std::string keySegment(const std::string& key);    // "[" + the map entry's key as written + "]"

} // namespace reflection
