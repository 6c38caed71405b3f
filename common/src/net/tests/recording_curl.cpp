/*
 * Each recording function writes one line of text to the shared state and then answers from the
 * values the test has arranged there. The describing helpers turn arguments into stable names, so
 * expected sequences do not depend on real addresses. A test binds the table, resets the state and
 * only then registers its names and answers, since a reset wipes them. Handles and list nodes are
 * counted as they are made and released, so that leaks and late uses show up.
 */
#include "recording_curl.h"

#include "net/CurlApi.h"
#include "net/NetQueue.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ostrel::net::testing {
namespace {

// The libcurl entry points take no context argument, so the recording functions need one state for
// the whole process. Nothing locks it, so calls must come from one thread at a time.
RecordingCurl current;
// Only the addresses of these elements are used, not their contents. There is room for 64 handles
// between two resets.
char handles[64];

// The set-up uses two options that later libcurl versions deprecate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define OPTION(o)                                                                                  \
    { CURLOPT_##o, #o }
const std::map<CURLoption, std::string>& optionNames() {
    // Each entry pairs an option's number with its own spelling. An option that is not listed is
    // still recorded, by number, as "option N".
    static const std::map<CURLoption, std::string> names = {
        OPTION(HTTP_VERSION),      OPTION(ERRORBUFFER),      OPTION(USERAGENT),
        OPTION(LOW_SPEED_TIME),    OPTION(LOW_SPEED_LIMIT),  OPTION(FOLLOWLOCATION),
        OPTION(WRITEFUNCTION),     OPTION(XFERINFOFUNCTION), OPTION(NOPROGRESS),
        OPTION(HEADERFUNCTION),    OPTION(HEADERDATA),       OPTION(URL),
        OPTION(PROTOCOLS),         OPTION(REDIR_PROTOCOLS),  OPTION(WRITEDATA),
        OPTION(XFERINFODATA),      OPTION(PRIVATE),          OPTION(IPRESOLVE),
        OPTION(ACCEPT_ENCODING),   OPTION(COOKIEFILE),       OPTION(PINNEDPUBLICKEY),
        OPTION(COOKIELIST),        OPTION(TIMEOUT_MS),       OPTION(HTTPHEADER),
        OPTION(RESUME_FROM_LARGE), OPTION(UPLOAD),           OPTION(CUSTOMREQUEST),
        OPTION(SEEKDATA),          OPTION(SEEKFUNCTION),     OPTION(READDATA),
        OPTION(READFUNCTION),      OPTION(INFILESIZE),       OPTION(SSL_OPTIONS),
        OPTION(SSL_CIPHER_LIST),   OPTION(VERBOSE),          OPTION(INFILESIZE_LARGE),
    };
    return names;
}
#undef OPTION
#pragma GCC diagnostic pop

// Lists the pointer options whose argument may be read as a zero-terminated string. Others, such
// as PRIVATE or WRITEDATA, point to objects and are printed by name or address, because reading
// them as text would run through unrelated memory.
bool isTextOption(CURLoption option) {
    switch (option) {
    case CURLOPT_USERAGENT:
    case CURLOPT_URL:
    case CURLOPT_ACCEPT_ENCODING:
    case CURLOPT_COOKIEFILE:
    case CURLOPT_PINNEDPUBLICKEY:
    case CURLOPT_COOKIELIST:
    case CURLOPT_CUSTOMREQUEST:
    case CURLOPT_SSL_CIPHER_LIST:
        return true;
    default:
        return false;
    }
}

// Tabs and line ends made visible, so cookie lines read as one string.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '\t') {
            out += "\\t";
        } else if (*c == '\n') {
            out += "\\n";
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

std::string describeList(const curl_slist* list) {
    if (!list) {
        return "null";
    }
    std::string out = "list[";
    for (const curl_slist* node = list; node; node = node->next) {
        out += node->data;
        out += node->next ? "," : "";
    }
    return out + "]";
}

std::string describePointer(const void* pointer) {
    if (!pointer) {
        return "null";
    }
    // Names given by the test win over handle names, and a raw address is the last resort. Only
    // slots already handed out count as handles.
    const auto named = current.names.find(pointer);
    if (named != current.names.end()) {
        return named->second;
    }
    for (int i = 0; i < current.createdHandles; ++i) {
        if (pointer == &handles[i]) {
            return "H" + std::to_string(i + 1);
        }
    }
    std::ostringstream out;
    out << pointer;
    return out.str();
}

std::string describeFunction(void (*function)()) {
    // The callbacks have different signatures, so they are cast to one common function type. The
    // results are compared and never called, which keeps the casts valid.
    const std::pair<void (*)(), const char*> callbacks[] = {
        {reinterpret_cast<void (*)()>(&onCurlWrite), "onCurlWrite"},
        {reinterpret_cast<void (*)()>(&onCurlRead), "onCurlRead"},
        {reinterpret_cast<void (*)()>(&onCurlHeader), "onCurlHeader"},
        {reinterpret_cast<void (*)()>(&onCurlProgress), "onCurlProgress"},
        {reinterpret_cast<void (*)()>(&onCurlSeek), "onCurlSeek"},
    };
    for (const auto& [known, name] : callbacks) {
        if (function == known) {
            return name;
        }
    }
    return function ? "unknown function" : "null";
}

// The handle a call names, checked against the live ones.
std::string handleName(CURL* handle) {
    const std::string name = describePointer(handle);
    // A null handle prints as plain "null" without the suffix, since it was never live.
    if (handle && !current.liveHandles.contains(handle)) {
        return name + "(released)";
    }
    return name;
}

CURLMcode multiAdd(CURLM* multi, CURL* handle) {
    current.calls.push_back("multi_add " + describePointer(multi) + " " + handleName(handle));
    return current.addResult;
}

CURLMcode multiRemove(CURLM* multi, CURL* handle) {
    current.calls.push_back("multi_remove " + describePointer(multi) + " " + handleName(handle));
    return current.removeResult;
}

CURL* easyInit() {
    current.calls.push_back("init");
    // The call is recorded even when it fails, but no slot is used up, so the next successful call
    // still gets the next name in sequence.
    if (current.initFails) {
        return nullptr;
    }
    CURL* handle = &handles[current.createdHandles++];
    current.liveHandles.insert(handle);
    return handle;
}

void easyCleanup(CURL* handle) {
    // The name is taken before the handle leaves the live set. In the other order even a correct
    // first cleanup would print "(released)"; this way only a repeated one does.
    current.calls.push_back("cleanup " + handleName(handle));
    current.liveHandles.erase(handle);
}

CURLcode easySetopt(CURL* handle, CURLoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    std::string value;
    // libcurl numbers its options in ranges by argument type, and va_arg must read exactly the
    // type that was passed. TIMEOUT_MS (155) lies in the first range and is read as a long, while
    // URL (10002) lies in the second and is read as a pointer.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        value = std::to_string(va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        const void* pointer = va_arg(arguments, void*);
        // The list is written out at the moment of the call, so later appends or a release do not
        // change what was recorded.
        if (option == CURLOPT_HTTPHEADER) {
            value = describeList(static_cast<const curl_slist*>(pointer));
        } else if (pointer && isTextOption(option)) {
            value = quoted(static_cast<const char*>(pointer));
        } else {
            value = describePointer(pointer);
        }
    } else if (option < CURLOPTTYPE_OFF_T) {
        value = describeFunction(va_arg(arguments, void (*)()));
    } else {
        value = "(off_t)" + std::to_string(va_arg(arguments, curl_off_t));
    }
    va_end(arguments);
    const auto named = optionNames().find(option);
    const std::string name =
        named != optionNames().end() ? named->second : "option " + std::to_string(option);
    std::string call = "setopt " + name + "=" + value;
    // A live handle is left out to keep expected lines short. A null or released one is appended,
    // as in "setopt URL=null on H1(released)".
    if (!current.liveHandles.contains(handle)) {
        call += " on " + handleName(handle);
    }
    current.calls.push_back(call);
    const auto failing = current.failingOptions.find(option);
    return failing != current.failingOptions.end() ? failing->second : CURLE_OK;
}

CURLcode easyGetinfo(CURL* handle, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    void* place = va_arg(arguments, void*);
    va_end(arguments);
    std::string call = "getinfo " + std::to_string(info);
    CURL_IGNORE_DEPRECATION(const bool tlsSession = info == CURLINFO_TLS_SESSION;)
    if (tlsSession) {
        call = "getinfo TLS_SESSION";
        // Without a write the caller's variable keeps what it held before, which differs from the
        // case where null is written. Other info values are recorded but never written to.
        if (current.writeTlsAnswer) {
            *static_cast<curl_tlssessioninfo**>(place) =
                current.emptyTlsAnswer ? nullptr : &current.tlsSession;
        }
    }
    if (!current.liveHandles.contains(handle)) {
        call += " on " + handleName(handle);
    }
    current.calls.push_back(call);
    return current.getinfoResult;
}

curl_slist* slistAppend(curl_slist* list, const char* text) {
    current.calls.push_back("slist_append " + quoted(text));
    // The counter includes failing calls. With failingAppend at 1 the first append makes a node
    // and the second answers null; the list passed in is left as it was, so the caller must still
    // release it.
    if (current.appends++ == current.failingAppend) {
        return nullptr;
    }
    auto* node = static_cast<curl_slist*>(std::malloc(sizeof(curl_slist)));
    node->data = strdup(text);
    node->next = nullptr;
    ++current.liveListNodes;
    if (!list) {
        return node;
    }
    curl_slist* last = list;
    // The new node goes to the tail and the head is returned, as libcurl does, so lines keep the
    // order in which they were appended.
    while (last->next) {
        last = last->next;
    }
    last->next = node;
    return list;
}

void slistFreeAll(curl_slist* list) {
    // The list is described before it is released, because the description reads the nodes.
    current.calls.push_back("slist_free_all " + describeList(list));
    while (list) {
        curl_slist* next = list->next;
        std::free(list->data);
        std::free(list);
        --current.liveListNodes;
        list = next;
    }
}

curl_version_info_data* versionInfo(CURLversion age) {
    current.calls.push_back("version_info " + std::to_string(age));
    return current.versionRecord;
}

} // namespace

RecordingCurl& recordingCurl() {
    return current;
}

void resetRecordingCurl() {
    // Handle numbering restarts here, so "H1" has the same address in each test. Lists still alive
    // are not released, only their count is cleared.
    current = RecordingCurl{};
}

void bindRecordingCurl() {
    if (curlApi.bound) {
        return;
    }
    // The initialiser is positional, so the functions must stand in the order of the table's
    // members. ASSERT_TRUE returns from the function on failure and therefore needs a void return
    // type.
    ASSERT_TRUE(CurlApi::bind({&multiAdd, &multiRemove, &easyInit, &easyCleanup, &easySetopt,
                               &easyGetinfo, &slistAppend, &slistFreeAll, &versionInfo}));
}

CURL* recordedHandle(int n) {
    return &handles[n - 1];
}

} // namespace ostrel::net::testing
