// Error scopes, their lazily built paths and the path segments.
#include "reflection/error_scope.h"

namespace reflection {

// Records read errors under paths that are put together only when needed. addError asks for the
// path, which climbs through the parents to the root's label or to the first path already cached,
// and stores the pair in the set that the scope was given: its parent's or, for an owning scope,
// its own.
ErrorScope::ErrorScope(const std::function<std::string()>& segment, ErrorScope& parent)
    : ErrorScope(segment, parent, parent.errors_) {}

ErrorScope::ErrorScope(std::string rootPath, ErrorSet* errors)
    : pathComputed_(true), path_(std::move(rootPath)), parent_(nullptr), errors_(errors) {}

ErrorScope::ErrorScope(const std::function<std::string()>& segment, ErrorScope& parent,
                       ErrorSet* errors)
    : pathComputed_(false), segment_(segment), parent_(&parent), errors_(errors) {}

const std::string& ErrorScope::path() {
    if (!pathComputed_) {
        // Runs at the first request, so whatever the segment function captured by reference must
        // still be alive then.
        std::string own = segment_();
        path_ = parent_->path() + own;
        pathComputed_ = true;
    }
    return path_;
}

void ErrorScope::addError(const std::string& message) {
    errors_->emplace(path(), message);
}

bool ErrorScope::hasErrors() const {
    return !errors_->empty();
}

// The base is constructed before ownErrors_, so it may only store the set's address and must not
// use the set yet.
OwningErrorScope::OwningErrorScope(const std::function<std::string()>& label)
    : ErrorScope(label(), &ownErrors_) {}

OwningErrorScope::OwningErrorScope(const std::function<std::string()>& segment, ErrorScope& parent)
    : ErrorScope(segment, parent, &ownErrors_) {}

void OwningErrorScope::mergeIntoParent() {
    if (parent() != nullptr) {
        parent()->errors()->insert(ownErrors_.begin(), ownErrors_.end());
    }
}

std::string emptySegment() {
    return std::string();
}

std::string memberSegment(const std::string& key) {
    return "." + key;
}

std::string fieldSegment(const std::string& name) {
    return "." + name;
}

std::string indexSegment(uint32_t index) {
    return "[" + std::to_string(index) + "]";
}

std::string keySegment(const std::string& key) {
    return "[" + key + "]";
}

} // namespace reflection
