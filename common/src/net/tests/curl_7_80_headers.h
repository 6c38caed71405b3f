// libcurl's headers as the request layer sees those of the 7.80 interface its entry table names:
// no deprecation marks, and no CURL_IGNORE_DEPRECATION, both of which came with 7.87. Forced
// ahead of a source, it makes the source build as it would against those headers.
#pragma once

#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>
#undef CURL_IGNORE_DEPRECATION
