/*
 * Stores what a request sends and renders its header fields and key hashes as the text that
 * libcurl's options take. The host is derived once, at construction, which suffices because url is
 * const.
 */
#include "net/NetRequest.h"

#include "net/ExtractHost.h"

#include <utility>

namespace ostrel::net {

NetRequest::NetRequest(const RequestMethod& method, const std::string& url)
    : url(url), host_(extractHost(url)), method(method) {}

void NetRequest::setContentType(const std::string& value) {
    headers["Content-Type"] = value;
}

void NetRequest::setHandler(std::shared_ptr<NetHandler> handler) {
    handler_ = std::move(handler);
}

std::shared_ptr<NetHandler> NetRequest::handler() const {
    return handler_;
}

const std::string& NetRequest::host() const {
    return host_;
}

int64_t NetRequest::resumeOffset() const {
    return resumeOffset_;
}

void NetRequest::setResumeOffset(int64_t offset) {
    resumeOffset_ = offset;
}

std::vector<std::string> NetRequest::buildHeaderLines() const {
    std::vector<std::string> lines;
    for (const auto& [name, value] : headers) {
        // libcurl reads a bare "Name:" as an order to drop its own field of that name, so empty
        // values are skipped.
        if (!name.empty() && !value.empty()) {
            lines.push_back(name + ":" + value);
        }
    }
    return lines;
}

std::string NetRequest::buildPinnedKeyList() const {
    std::string list;
    for (const std::string& hash : pinnedKeyHashes) {
        // Separators go only between hashes: "A=" and "B=" give "sha256//A=;sha256//B=".
        if (!list.empty()) {
            list += ';';
        }
        list += "sha256//" + hash;
    }
    return list;
}

void NetRequest::fulfil() {
    completion.set_value(1);
}

} // namespace ostrel::net
