// A request's values at creation, its header lines and pinned-key list, its handler and the
// completion promise.
#include "net/NetRequest.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

namespace ostrel::net {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers each call with nothing, because the test that uses it only compares handler pointers and
// counts their owners.
struct SilentHandler : NetHandler {
    int onResponse(NetRequest&) override { return 0; }
    int onData(NetRequest&, const char*, size_t) override { return 0; }
    void onProgress(NetRequest&, int64_t, int64_t) override {}
};

// Checks the same starting values for each method, so no method may bring its own defaults. The
// request is const, which also proves that host(), handler() and resumeOffset() can be called on a
// const object.
TEST(NetRequest, ValuesAtCreation) {
    const RequestMethod methods[] = {RequestMethod::Get, RequestMethod::Post, RequestMethod::Put,
                                     RequestMethod::Delete};
    for (const RequestMethod method : methods) {
        SCOPED_TRACE(static_cast<int>(method));
        // The address carries a user, a port and a path, so host() has to cut on both sides: after
        // the '@' and before ":8443". The url field must still hold the whole text unchanged.
        const NetRequest request(method, "https://user@example.com:8443/api/store/");
        EXPECT_EQ(request.url, "https://user@example.com:8443/api/store/");
        EXPECT_EQ(request.host(), "example.com");
        EXPECT_EQ(request.method, method);
        EXPECT_EQ(request.clientId, "");
        EXPECT_EQ(request.body, "");
        EXPECT_THAT(request.headers, IsEmpty());
        EXPECT_EQ(request.cancelled.load(), 0);
        EXPECT_THAT(request.cookies, IsEmpty());
        EXPECT_THAT(request.pinnedKeyHashes, IsEmpty());
        EXPECT_EQ(request.handler(), nullptr);
        EXPECT_EQ(request.timeoutMs, 0u);
        EXPECT_EQ(request.resumeOffset(), 0);
        EXPECT_EQ(request.response.status, 0);
        // The code starts at a negative number, which no HTTP status can be, so a request that got
        // no reply differs from one that got any status.
        EXPECT_EQ(request.response.code, -100);
        EXPECT_EQ(request.response.errorText, "");
        EXPECT_THAT(request.response.headers, IsEmpty());
    }
    // The numbers are fixed here because reordering the enumerators would change them without any
    // compile error.
    EXPECT_EQ(static_cast<int>(RequestMethod::Get), 0);
    EXPECT_EQ(static_cast<int>(RequestMethod::Post), 1);
    EXPECT_EQ(static_cast<int>(RequestMethod::Put), 2);
    EXPECT_EQ(static_cast<int>(RequestMethod::Delete), 3);
}

TEST(NetRequest, AnAddressOfAnotherFormGivesAnEmptyHost) {
    EXPECT_EQ(NetRequest(RequestMethod::Get, "ftp://example.com/").host(), "");
}

// Each expected list is compared whole, so a missing line, an extra one or a different order fails
// the case.
TEST(NetRequest, HeaderLines) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> headers;
        std::vector<std::string> lines;
    };
    // A line is name, colon and value with no blank added, and an entry with an empty name or an
    // empty value gives no line. The order is that of std::map, by byte: 'X' (0x58) comes before
    // 'b' (0x62), so "X-Sentry-Auth" precedes "b-lower", and "A" and "a" stay two separate fields.
    const Case cases[] = {
        {"none", {}, {}},
        {"only an empty value", {{"X-Empty", ""}}, {}},
        {"an empty name", {{"", "value"}, {"A", "1"}}, {"A:1"}},
        {"byte order of the names",
         {{"b-lower", "2"}, {"X-Sentry-Auth", "Sentry sentry_key=k"}, {"Accept", "*/*"}},
         {"Accept:*/*", "X-Sentry-Auth:Sentry sentry_key=k", "b-lower:2"}},
        {"names differing in case", {{"a", "1"}, {"A", "2"}}, {"A:2", "a:1"}},
        {"blanks kept", {{"N", " v "}}, {"N: v "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetRequest request(RequestMethod::Post, "https://example.com/");
        request.headers = c.headers;
        EXPECT_EQ(request.buildHeaderLines(), c.lines);
    }
}

// The content type is set between the two other fields and sorts between them as well, which shows
// that setContentType stores into the same map and has no special place in the output.
TEST(NetRequest, HeaderLinesComeInNameOrderWhateverTheOrderOfSetting) {
    NetRequest request(RequestMethod::Post, "https://example.com/");
    request.headers["Zeta"] = "z";
    request.setContentType("application/json");
    request.headers["Alpha"] = "a";
    EXPECT_THAT(request.buildHeaderLines(),
                ElementsAre("Alpha:a", "Content-Type:application/json", "Zeta:z"));
}

TEST(NetRequest, SetContentTypeTwiceKeepsOneFieldWithTheSecondValue) {
    NetRequest request(RequestMethod::Post, "https://example.com/");
    request.setContentType("text/plain");
    request.setContentType("application/json");
    // The matcher names the pair with a const key because that is the element type of std::map.
    EXPECT_THAT(request.headers, ElementsAre(std::pair<const std::string, std::string>(
                                     "Content-Type", "application/json")));
}

TEST(NetRequest, PinnedKeyList) {
    // Each hash gets its own "sha256//" prefix and ';' stands only between entries, so one hash
    // has no separator and an empty list gives an empty string.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, ""},
        {{"AAAA="}, "sha256//AAAA="},
        {{"AAAA=", "BBBB="}, "sha256//AAAA=;sha256//BBBB="},
        {{"x", "y", "z"}, "sha256//x;sha256//y;sha256//z"},
    };
    for (const auto& [hashes, list] : cases) {
        SCOPED_TRACE(list);
        NetRequest request(RequestMethod::Get, "https://example.com/");
        request.pinnedKeyHashes = hashes;
        EXPECT_EQ(request.buildPinnedKeyList(), list);
    }
}

TEST(NetRequest, SetHandlerReleasesTheOldOneAndHandlerReturnsACopy) {
    NetRequest request(RequestMethod::Get, "https://example.com/");
    auto first = std::make_shared<SilentHandler>();
    auto second = std::make_shared<SilentHandler>();
    request.setHandler(first);
    EXPECT_EQ(request.handler(), first);
    // The two owners are the local variable and the request.
    EXPECT_EQ(first.use_count(), 2);
    // This copy raises the count for first to three. Replacing the handler takes the request's
    // share away, which leaves the local variable and held, hence the two expected below.
    const std::shared_ptr<NetHandler> held = request.handler();
    request.setHandler(second);
    EXPECT_EQ(request.handler(), second);
    EXPECT_EQ(held, first); // still alive through the copy
    EXPECT_EQ(first.use_count(), 2);
    // Null is a valid argument and clears the handler. The request's share of second goes with it,
    // so only the local variable still owns it.
    request.setHandler(nullptr);
    EXPECT_EQ(request.handler(), nullptr);
    EXPECT_EQ(second.use_count(), 1);
}

TEST(NetRequest, ResumeOffset) {
    NetRequest request(RequestMethod::Get, "https://example.com/");
    // Five thousand million does not fit in 32 bits, so a narrower field or parameter would change
    // the value.
    request.setResumeOffset(5'000'000'000);
    EXPECT_EQ(request.resumeOffset(), 5'000'000'000);
}

TEST(NetRequest, FulfilSetsOneAndASecondFulfilThrows) {
    NetRequest request(RequestMethod::Get, "https://example.com/");
    // The future is taken before fulfil(), and get() empties it. The second fulfil() therefore
    // fails because the promise already holds its value, whether or not anyone has read it.
    std::future<int> done = request.completion.get_future();
    request.fulfil();
    EXPECT_EQ(done.get(), 1);
    try {
        request.fulfil();
        FAIL() << "no exception";
    } catch (const std::future_error& e) {
        EXPECT_EQ(e.code(), std::future_errc::promise_already_satisfied);
    }
}

TEST(NetRequest, FulfilWithoutSharedStateThrowsNoState) {
    NetRequest request(RequestMethod::Get, "https://example.com/");
    // Moving the promise out leaves completion without a shared state, so fulfil() has nothing to
    // set and must report no_state instead of promise_already_satisfied.
    std::promise<int> taken = std::move(request.completion);
    try {
        request.fulfil();
        FAIL() << "no exception";
    } catch (const std::future_error& e) {
        EXPECT_EQ(e.code(), std::future_errc::no_state);
    }
}

TEST(NetRequest, DestroyingAnUnfulfilledRequestWakesTheWaiterWithBrokenPromise) {
    auto request = std::make_shared<NetRequest>(RequestMethod::Post, "https://example.com/");
    std::future<int> done = request->completion.get_future();
    // The waiter runs on its own thread and uses done by reference. This is sound because waiter
    // is declared after done: it is destroyed first, and the destructor of a future from
    // std::async waits for the thread.
    std::future<std::future_errc> waiter = std::async(std::launch::async, [&done] {
        try {
            done.get();
        } catch (const std::future_error& e) {
            return static_cast<std::future_errc>(e.code().value());
        }
        // Reached only if get() returns a value. The standard makes every future_errc value
        // nonzero, so this zero cannot be mistaken for broken_promise.
        return std::future_errc{};
    });
    // The timeout shows that the waiter has not ended by itself. The reset then drops the sole
    // owner of the request, and destroying its promise stores broken_promise, which ends the wait.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    request.reset();
    EXPECT_EQ(waiter.get(), std::future_errc::broken_promise);
}

} // namespace
} // namespace ostrel::net
