// The request layer's only way to libcurl: one process-wide table of libcurl entry points, and a
// forwarder in the table's scope for each, named after the libcurl function it stands for. While
// the table is unbound every forwarder answers at once with libcurl's own failure value (a null
// handle, list or record, CURLE_FAILED_INIT, CURLM_BAD_HANDLE) and the two release calls do
// nothing, so callers treat it exactly as a failure of libcurl itself. Nothing in the updater
// binds the table; a program that runs transfers binds it once, before its first request starts.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <mutex>
#include <type_traits>

// From 7.87 on, libcurl's headers mark deprecated options and offer this to use one without a
// warning; the 7.80 interface has neither.
#ifndef CURL_IGNORE_DEPRECATION
#define CURL_IGNORE_DEPRECATION(statements) statements
#endif

namespace ostrel::net {

// A value that the option setter hands on as the long, object pointer or callback that libcurl
// reads: a pointer, an enumeration no wider than a long, or an integer type whose every value a
// long holds. long is 32 bits wide on Windows, so there no 32-bit unsigned type is one; the caller
// clamps such a value into a long first.
template <typename T>
concept CurlLongOrPointer = std::is_pointer_v<T> ||
                            (std::is_enum_v<T> && sizeof(T) <= sizeof(long)) ||
                            (std::is_integral_v<T> &&
                             (sizeof(T) < sizeof(long) ||
                              (sizeof(T) == sizeof(long) && std::is_signed_v<T>)));

struct CurlApi {
    // The libcurl functions, in the table's order.
    struct Entries {
        CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
        CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
        CURL* (*easy_init)() = nullptr;
        void (*easy_cleanup)(CURL*) = nullptr;
        CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
        CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
        curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
        void (*slist_free_all)(curl_slist*) = nullptr;
        curl_version_info_data* (*version_info)(CURLversion) = nullptr;
    };

    // Taken only by bind. The forwarders read bound without it, so binding must be done before
    // any other thread can call a forwarder.
    std::mutex mutex;
    // Non-zero only once every entry is filled.
    int32_t bound = 0;
    Entries entries;

    // Fills every entry and then marks the table bound. A set with an entry missing is refused
    // and leaves the table as it was.
    [[nodiscard]] static bool bind(const Entries& functions);

    static CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle);
    static CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle);
    static CURL* curl_easy_init();
    static void curl_easy_cleanup(CURL* handle);
    // For options that libcurl reads as a long, an object pointer or a callback; integers and
    // libcurl's enumerations are handed on as the long that libcurl reads for such options.
    template <CurlLongOrPointer Value>
    static CURLcode curl_easy_setopt(CURL* handle, CURLoption option, Value value);
    // For options that libcurl reads as a curl_off_t (the ..._LARGE ones).
    static CURLcode curl_easy_setopt(CURL* handle, CURLoption option, curl_off_t value);
    // Every other value (an unsigned one as wide as a long or wider, a wider integer or
    // enumeration, a floating-point number) would reach the curl_off_t form by an implicit
    // conversion, and libcurl would read a long from the 64-bit argument: it does not compile.
    template <typename Value>
    static CURLcode curl_easy_setopt(CURL* handle, CURLoption option, Value value) = delete;
    // Leaves the answer place untouched while unbound.
    static CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, void* answer);
    static curl_slist* curl_slist_append(curl_slist* list, const char* text);
    static void curl_slist_free_all(curl_slist* list);
    static curl_version_info_data* curl_version_info(CURLversion age);
};

extern CurlApi curlApi;

template <CurlLongOrPointer Value>
CURLcode CurlApi::curl_easy_setopt(CURL* handle, CURLoption option, Value value) {
    if (!curlApi.bound) {
        return CURLE_FAILED_INIT;
    }
    if constexpr (!std::is_pointer_v<Value>) {
        return curlApi.entries.easy_setopt(handle, option, static_cast<long>(value));
    } else {
        return curlApi.entries.easy_setopt(handle, option, value);
    }
}

} // namespace ostrel::net
