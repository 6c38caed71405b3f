// The receiver of what happens to one request: its end, each piece of the reply body and the
// transfer's progress. Handlers get the request by reference and keep no pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::net {

class NetRequest;

class NetHandler {
public:
    virtual ~NetHandler() = default;

    // The request has ended; its response holds the outcome. The result is not used.
    virtual int onResponse(NetRequest& request) = 0;
    // The next piece of the reply body, valid only during the call. Anything but 0 stops the
    // transfer with a write failure.
    virtual int onData(NetRequest& request, const char* data, size_t size) = 0;
    // Bytes downloaded plus uploaded so far, of the expected download plus upload (each 0 until
    // libcurl knows it). Not called once the request is cancelled.
    virtual void onProgress(NetRequest& request, int64_t done, int64_t total) = 0;
};

} // namespace ostrel::net
