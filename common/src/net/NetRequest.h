// One HTTP request of the request layer: what to send (method, address, header fields, cookies,
// body, pinned server keys, time limit, resume offset), its outcome and a completion promise.
// The creator makes it with std::make_shared, fills it completely, sets its handler and hands it
// to NetQueue::enqueue; from then on only the transfer's callbacks and the party that ends the
// request write to it (cancelled, the one atomic member, may be set from any thread).
#pragma once

#include "net/NetHandler.h"
#include "net/NetResponse.h"
#include "net/RequestMethod.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::net {

class NetRequest {
public:
    NetRequest(const RequestMethod& method, const std::string& url);

    // Sets the "Content-Type" header field, adding it or replacing its value.
    void setContentType(const std::string& value);
    void setHandler(std::shared_ptr<NetHandler> handler);
    // A copy, so a handler stays alive for a whole callback even if it is replaced meanwhile.
    std::shared_ptr<NetHandler> handler() const;
    const std::string& host() const;
    int64_t resumeOffset() const;
    // Used only when greater than 0.
    void setResumeOffset(int64_t offset);

    // "name:value" for every header field in byte order of the names; a field with an empty
    // name or value is left out.
    std::vector<std::string> buildHeaderLines() const;
    // "sha256//" and each hash, joined by ";"; empty when there is no hash.
    std::string buildPinnedKeyList() const;

    // Fulfils completion with 1; std::future_error when it was fulfilled before.
    void fulfil();

    const std::string url;

private:
    // The domain of every cookie; empty when the address is not of the expected form.
    std::string host_;

public:
    // "name/version" of the client that made the request; nothing in this layer reads it.
    std::string clientId;
    // The upload source of Post and Put.
    std::string body;
    std::map<std::string, std::string> headers;
    const RequestMethod method;
    // 1 asks the running transfer to stop at its next progress report; other values do nothing.
    std::atomic<int32_t> cancelled{0};
    std::map<std::string, std::string> cookies;
    // Each the text after "sha256//" in libcurl's pinned-public-key form.
    std::vector<std::string> pinnedKeyHashes;

private:
    std::shared_ptr<NetHandler> handler_;

public:
    // Time limit of the whole transfer; 0 means none.
    uint32_t timeoutMs = 0;

private:
    int64_t resumeOffset_ = 0;

public:
    NetResponse response;
    // Broken when the request goes without being fulfilled.
    std::promise<int> completion;
};

} // namespace ostrel::net
