/*
 * Keeps one process-wide set of libcurl function pointers and relays calls through it. A
 * successful bind copies the caller's set into the table; each forwarder then tests bound before
 * it touches entries, and hands libcurl's result back unchanged.
 */
#include "net/CurlApi.h"

namespace ostrel::net {

CurlApi curlApi;

bool CurlApi::bind(const Entries& functions) {
    const Entries& f = functions;
    // Forwarders test bound alone, so a null pointer let through here would be called later.
    if (!f.multi_add_handle || !f.multi_remove_handle || !f.easy_init || !f.easy_cleanup ||
        !f.easy_setopt || !f.easy_getinfo || !f.slist_append || !f.slist_free_all ||
        !f.version_info) {
        return false;
    }
    std::lock_guard lock(curlApi.mutex);
    curlApi.entries = f;
    // Set after the copy, so bound never vouches for entries still to be filled.
    curlApi.bound = 1;
    return true;
}

CURLMcode CurlApi::curl_multi_add_handle(CURLM* multi, CURL* handle) {
    return curlApi.bound ? curlApi.entries.multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode CurlApi::curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    return curlApi.bound ? curlApi.entries.multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURL* CurlApi::curl_easy_init() {
    return curlApi.bound ? curlApi.entries.easy_init() : nullptr;
}

void CurlApi::curl_easy_cleanup(CURL* handle) {
    if (curlApi.bound) {
        curlApi.entries.easy_cleanup(handle);
    }
}

CURLcode CurlApi::curl_easy_setopt(CURL* handle, CURLoption option, curl_off_t value) {
    // The entry is variadic and converts nothing: the parameter's type ensures that libcurl finds
    // a full curl_off_t.
    return curlApi.bound ? curlApi.entries.easy_setopt(handle, option, value) : CURLE_FAILED_INIT;
}

CURLcode CurlApi::curl_easy_getinfo(CURL* handle, CURLINFO info, void* answer) {
    return curlApi.bound ? curlApi.entries.easy_getinfo(handle, info, answer) : CURLE_FAILED_INIT;
}

curl_slist* CurlApi::curl_slist_append(curl_slist* list, const char* text) {
    // On null the old list still exists, and the caller must free it.
    return curlApi.bound ? curlApi.entries.slist_append(list, text) : nullptr;
}

void CurlApi::curl_slist_free_all(curl_slist* list) {
    if (curlApi.bound) {
        curlApi.entries.slist_free_all(list);
    }
}

curl_version_info_data* CurlApi::curl_version_info(CURLversion age) {
    return curlApi.bound ? curlApi.entries.version_info(age) : nullptr;
}

} // namespace ostrel::net
