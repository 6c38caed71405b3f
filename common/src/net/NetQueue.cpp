#include "net/NetQueue.h"

#include "logging/log_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The statements of this unit: breadcrumbs in the "network" category, events, and event-only
// statements that write no line and only reach an installed error-reporting client.
#define NET_BREADCRUMB(level)                                                                      \
    logging::makeBreadcrumbLogMessage(level, __FILE__, sizeof __FILE__ - 1, __LINE__,              \
                                      networkCategory, "default")                                  \
        .adopt(logging::makeLogStream(level, __FILE__, sizeof __FILE__ - 1, __LINE__))
#define NET_EVENT(level)                                                                           \
    logging::makeEventLogMessage(level, __FILE__, sizeof __FILE__ - 1, __LINE__)                   \
        .adopt(logging::makeLogStream(level, __FILE__, sizeof __FILE__ - 1, __LINE__))
#define NET_EVENT_ONLY(level)                                                                      \
    logging::makeEventLogMessage(level, __FILE__, sizeof __FILE__ - 1, __LINE__)

namespace ostrel::net {

namespace {
constexpr logging::LogCategory networkCategory = 5;
}

// --- the queue -------------------------------------------------------------------------------

NetQueue::~NetQueue() {
    for (ANetRequestInternal* entry : pending) {
        delete entry;
    }
}

void NetQueue::enqueue(std::shared_ptr<NetRequest> request) {
    auto* entry = new NetRequestInternal;
    entry->request = std::move(request);
    push(entry);
}

void NetQueue::push(ANetRequestInternal* entry) {
    std::unique_ptr<ANetRequestInternal> owned(entry);
    std::lock_guard lock(mutex);
    if (accepting) {
        owned->queue = this;
        pending.push_front(owned.get());
        owned.release();
        condition.notify_one();
        return;
    }
    const std::shared_ptr<NetRequest> request = owned->request;
    const std::shared_ptr<NetHandler> handler = request->handler();
    request->response.status = 6;
    if (handler) {
        handler->onResponse(*request);
    }
    owned.reset();
    request->fulfil();
}

// --- the entries -----------------------------------------------------------------------------

int NetRequestInternal::start(const std::string& userAgent, CURLM* const& multi) {
    readPosition = 0;
    if (easy) {
        CurlApi::curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (headerList) {
        CurlApi::curl_slist_free_all(headerList);
        headerList = nullptr;
    }
    easy = createEasyHandle(*this, userAgent);
    return CurlApi::curl_multi_add_handle(multi, easy);
}

void NetRequestInternal::stop(CURLM* const& multi) {
    (void)CurlApi::curl_multi_remove_handle(multi, easy);
    CurlApi::curl_easy_cleanup(easy);
    easy = nullptr;
}

NetRequestInternal::~NetRequestInternal() {
    if (easy) {
        CurlApi::curl_easy_cleanup(easy);
    }
    if (headerList) {
        CurlApi::curl_slist_free_all(headerList);
    }
}

// --- the transfer set-up ---------------------------------------------------------------------

namespace {

// The cookie-file line that makes the cookie apply to the host and its subdomains, on every
// path, over plain and secure connections alike, with no expiry time.
std::string cookieLine(const std::string& host, const std::string& name, const std::string& value) {
    return host + "\tTRUE\t/\tFALSE\t0\t" + name + "\t" + value;
}

// Under Schannel: no revocation check, which fails a transfer whenever the certificate
// authority's revocation service cannot be reached (certificate and host name checks stay on),
// and strong ciphers only; each from the libcurl version that knows the setting.
void setSchannelOptions(CURL* easy) {
    const curl_version_info_data* version = CurlApi::curl_version_info(CURLVERSION_TENTH);
    if (version && version->version_num >= 0x072C00) { // 7.44.0
        CurlApi::curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, CURLSSLOPT_NO_REVOKE);
    } else {
        NET_BREADCRUMB(logging::Warning)
            << "Curl version is older than 7.44.0. Not setting CURLSSLOPT_NO_REVOKE";
    }
    version = CurlApi::curl_version_info(CURLVERSION_TENTH);
    if (version && version->version_num >= 0x074D00) { // 7.77.0
        CurlApi::curl_easy_setopt(easy, CURLOPT_SSL_CIPHER_LIST, "SCH_USE_STRONG_CRYPTO");
    } else {
        NET_BREADCRUMB(logging::Warning)
            << "Curl version is older than 7.77.0. Not setting SCH_USE_STRONG_CRYPTO";
    }
}

struct EasyCleanup {
    void operator()(CURL* handle) const { CurlApi::curl_easy_cleanup(handle); }
};

} // namespace

CURL* createEasyHandle(NetRequestInternal& entry, const std::string& userAgent) {
    // Owned here until it is handed back, so that an exception on the way (a log line that
    // cannot be written, memory running out) cleans the handle up as it passes to the caller.
    std::unique_ptr<CURL, EasyCleanup> owned(CurlApi::curl_easy_init());
    if (!owned) {
        return nullptr;
    }
    CURL* const easy = owned.get();
    NetRequest& request = *entry.request;
    void* const self = &entry;

    CurlApi::curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    CurlApi::curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry.errorBuffer);
    entry.errorBuffer[0] = 0;
    CurlApi::curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    CurlApi::curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    CurlApi::curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 30L);
    CurlApi::curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    CurlApi::curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onCurlWrite);
    CurlApi::curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onCurlProgress);
    CurlApi::curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    CurlApi::curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onCurlHeader);
    CurlApi::curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    CurlApi::curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // The bit-mask forms are what every libcurl from 7.19.4 on understands.
    CURL_IGNORE_DEPRECATION(
        CurlApi::curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
        CurlApi::curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);)
    CurlApi::curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    CurlApi::curl_easy_setopt(easy, CURLOPT_XFERINFODATA, self);
    // So that a finished handle leads the worker back to its entry.
    CurlApi::curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
    CurlApi::curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_WHATEVER);
    // The empty text offers every encoding libcurl decodes, and runs the cookie engine without
    // reading a file.
    CurlApi::curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    CurlApi::curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");

    const std::string pinnedKeys = request.buildPinnedKeyList();
    if (!pinnedKeys.empty() &&
        CurlApi::curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, pinnedKeys.c_str()) != CURLE_OK) {
        // The transfer runs all the same, with libcurl's ordinary certificate checks.
        NET_EVENT(logging::Error)
            << "NetQueue: failed to pin certificates... we are slightly less safe.";
    }
    for (const auto& [name, value] : request.cookies) {
        CurlApi::curl_easy_setopt(easy, CURLOPT_COOKIELIST,
                                  cookieLine(request.host(), name, value).c_str());
    }
    if (request.timeoutMs != 0) {
        // libcurl reads a long, 32 bits wide on Windows: a longer limit is held at the longest one
        // it can carry, since a wrapped, negative one is refused and leaves no limit at all.
        const auto longest = static_cast<uint64_t>(std::numeric_limits<long>::max());
        CurlApi::curl_easy_setopt(
            easy, CURLOPT_TIMEOUT_MS,
            static_cast<long>(std::min<uint64_t>(request.timeoutMs, longest)));
    }

    curl_slist* list = nullptr;
    for (const std::string& line : request.buildHeaderLines()) {
        curl_slist* longer = CurlApi::curl_slist_append(list, line.c_str());
        if (!longer) {
            // Out of memory: a request without all of its header fields is not the one that was
            // asked for, so none is sent.
            CurlApi::curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    CurlApi::curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    entry.headerList = list;

    if (request.resumeOffset() > 0) {
        CurlApi::curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE,
                                  static_cast<curl_off_t>(request.resumeOffset()));
    }

    switch (request.method) {
    case RequestMethod::Post:
    case RequestMethod::Put:
        CurlApi::curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        CurlApi::curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST,
                                  request.method == RequestMethod::Post ? "POST" : "PUT");
        CurlApi::curl_easy_setopt(easy, CURLOPT_SEEKDATA, self);
        CurlApi::curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &onCurlSeek);
        break;
    case RequestMethod::Delete:
        CurlApi::curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case RequestMethod::Get:
        break;
    }
    // Set for every method; only an upload reads the body.
    CurlApi::curl_easy_setopt(easy, CURLOPT_READDATA, self);
    CurlApi::curl_easy_setopt(easy, CURLOPT_READFUNCTION, &onCurlRead);
    CurlApi::curl_easy_setopt(easy, CURLOPT_INFILESIZE, static_cast<long>(request.body.size()));

    curl_tlssessioninfo* session = nullptr;
    CURLcode result;
    CURL_IGNORE_DEPRECATION(result =
                                CurlApi::curl_easy_getinfo(easy, CURLINFO_TLS_SESSION, &session);)
    if (result != CURLE_OK) {
        NET_BREADCRUMB(logging::Error)
            << "Unable to get SSL session info. Failed with result: " << static_cast<int>(result);
    } else if (!session) {
        NET_BREADCRUMB(logging::Warning) << "Successfully got SSL session info, but it is empty.";
    } else if (session->backend == CURLSSLBACKEND_SCHANNEL) {
        setSchannelOptions(easy);
    }
    return owned.release();
}

// --- the callbacks ---------------------------------------------------------------------------
// Nothing may be thrown into libcurl: an exception ends the callback with its failure value.

size_t onCurlWrite(char* buffer, size_t size, size_t count, void* user) {
    if (!user) {
        return 0;
    }
    try {
        NetRequest& request = *static_cast<NetRequestInternal*>(user)->request;
        const size_t n = size * count;
        const std::shared_ptr<NetHandler> handler = request.handler();
        if (handler) {
            return handler->onData(request, buffer, n) == 0 ? n : 0;
        }
        return n;
    } catch (...) {
        return 0;
    }
}

size_t onCurlRead(char* buffer, size_t /*size: 1 for reads*/, size_t count, void* user) {
    if (!user) {
        return CURL_READFUNC_ABORT;
    }
    auto& entry = *static_cast<NetRequestInternal*>(user);
    const std::string& body = entry.request->body;
    const size_t left = body.size() > entry.readPosition ? body.size() - entry.readPosition : 0;
    const size_t n = std::min(left, count);
    if (n == 0) {
        return 0;
    }
    if (!buffer) {
        return CURL_READFUNC_ABORT;
    }
    std::memcpy(buffer, body.data() + entry.readPosition, n);
    entry.readPosition += static_cast<uint32_t>(n);
    return n;
}

size_t onCurlHeader(char* buffer, size_t size, size_t count, void* user) {
    if (!buffer || !user) {
        return 0;
    }
    try {
        NetRequest& request = *static_cast<NetRequestInternal*>(user)->request;
        const size_t n = size * count;
        const std::string_view line(buffer, n);
        const size_t separator = line.find(": ");
        if (separator != std::string_view::npos) {
            std::string_view value = line.substr(separator + 2);
            // Exactly the line end that is there: servers may end header lines with a bare line
            // feed, and the value's last character must not go with it.
            if (value.ends_with("\r\n")) {
                value.remove_suffix(2);
            } else if (value.ends_with('\n')) {
                value.remove_suffix(1);
            }
            request.response.headers[std::string(line.substr(0, separator))] = value;
        }
        return n;
    } catch (...) {
        return 0;
    }
}

namespace {

// a + b, held at the nearest end of the range instead of overflowing. libcurl takes a download's
// total from the reply's Content-Length, which a server may set to the largest curl_off_t; a seek
// target held at an end lies outside every body all the same.
int64_t saturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) {
        return std::numeric_limits<int64_t>::max();
    }
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) {
        return std::numeric_limits<int64_t>::min();
    }
    return a + b;
}

} // namespace

int onCurlProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow) {
    if (!user) {
        return 0;
    }
    NetRequest& request = *static_cast<NetRequestInternal*>(user)->request;
    if (request.cancelled.load() == 1) {
        return 1;
    }
    try {
        const std::shared_ptr<NetHandler> handler = request.handler();
        if (handler) {
            handler->onProgress(request, saturatingAdd(downloadNow, uploadNow),
                                saturatingAdd(downloadTotal, uploadTotal));
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

int onCurlSeek(void* user, curl_off_t offset, int origin) {
    if (!user) {
        return CURL_SEEKFUNC_FAIL;
    }
    try {
        auto& entry = *static_cast<NetRequestInternal*>(user);
        const std::string& body = entry.request->body;
        int64_t target;
        switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = saturatingAdd(entry.readPosition, offset);
            break;
        case SEEK_END:
            target = saturatingAdd(static_cast<int64_t>(body.size()), offset);
            break;
        default:
            NET_BREADCRUMB(logging::Error)
                << "NetQueue: CURL seek callback got invalid origin value: " << origin;
            NET_EVENT_ONLY(logging::Error)
                << "NetQueue: CURL seek callback got invalid origin value.";
            return CURL_SEEKFUNC_FAIL;
        }
        return checkedSeek(body, entry.readPosition, target);
    } catch (...) {
        return CURL_SEEKFUNC_FAIL;
    }
}

int checkedSeek(const std::string& body, uint32_t& readPosition, int64_t target) {
    if (target >= 0 && static_cast<uint64_t>(target) <= body.size()) {
        readPosition = static_cast<uint32_t>(target);
        return CURL_SEEKFUNC_OK;
    }
    NET_BREADCRUMB(logging::Error)
        << "NetQueue: CURL seek callback out of bounds: " << target << " size: " << body.size();
    NET_EVENT_ONLY(logging::Error) << "NetQueue: CURL seek callback out of bounds.";
    return CURL_SEEKFUNC_FAIL;
}

} // namespace ostrel::net
