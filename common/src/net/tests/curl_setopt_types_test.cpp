// Which values the option setter takes, checked when this file compiles: a value is handed on only
// as the long, pointer or curl_off_t that libcurl reads, so a type that would reach libcurl in
// another width must not compile at all. long is 32 bits wide in the Windows build and 64 in the
// native one, so the tables hold in both.
#include "net/CurlApi.h"
#include "net/NetQueue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ostrel::net {
namespace {

template <typename T> constexpr bool setterTakes = requires(CURL* handle, T value) {
    CurlApi::curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, value);
};

enum WideEnumeration : long long {};
enum WideUnsignedEnumeration : unsigned long long {};

constexpr bool longIs32Bits = sizeof(long) == 4;

// Integers that a long holds in every value, and libcurl's enumerations and bit masks.
static_assert(setterTakes<long>);
static_assert(setterTakes<int>);
static_assert(setterTakes<short>);
static_assert(setterTakes<unsigned short>);
static_assert(setterTakes<signed char>);
static_assert(setterTakes<unsigned char>);
static_assert(setterTakes<char>);
static_assert(setterTakes<bool>);
static_assert(setterTakes<decltype(CURL_HTTP_VERSION_1_1)>);
static_assert(setterTakes<decltype(CURL_IPRESOLVE_WHATEVER)>);
static_assert(setterTakes<decltype(CURLSSLOPT_NO_REVOKE)>);
static_assert(setterTakes<decltype(CURLPROTO_HTTP | CURLPROTO_HTTPS)>);

// Object pointers, texts and callbacks.
static_assert(setterTakes<void*>);
static_assert(setterTakes<char*>);
static_assert(setterTakes<const char*>);
static_assert(setterTakes<curl_slist*>);
static_assert(setterTakes<decltype(&onCurlWrite)>);
static_assert(setterTakes<decltype(&onCurlProgress)>);

// The ..._LARGE options' own type.
static_assert(setterTakes<curl_off_t>);
static_assert(std::is_same_v<curl_off_t, long long> == longIs32Bits);

// Unsigned types as wide as a long or wider: their largest values wrap in a long.
static_assert(!setterTakes<unsigned long>);
static_assert(!setterTakes<unsigned long long>);
static_assert(!setterTakes<uint64_t>);
static_assert(!setterTakes<size_t>);
// libcurl's authentication masks are unsigned long: the caller makes them a long.
static_assert(!setterTakes<decltype(CURLAUTH_BASIC)>);
static_assert(setterTakes<unsigned int> == !longIs32Bits);
static_assert(setterTakes<uint32_t> == !longIs32Bits);

// Integers and enumerations wider than a long, but curl_off_t itself (long long in the Windows
// build, where it is the only wider integer; in the native build none is wider than a long).
static_assert(setterTakes<long long>);
static_assert(setterTakes<int64_t>);
static_assert(setterTakes<WideEnumeration> == !longIs32Bits);
static_assert(setterTakes<WideUnsignedEnumeration> == !longIs32Bits);

// Numbers that are no integers at all.
static_assert(!setterTakes<double>);
static_assert(!setterTakes<float>);

} // namespace
} // namespace ostrel::net
