// The sanitizer's replacement pass (its order and its rules that keep every pass finite), its
// once-only creation and what remains once it is gone.
#include "utils/string_sanitizer.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace util {
namespace {

// The sanitizer is shared by the whole process, so replacements left by one test would change the
// texts of the next.
class StringSanitizerTest : public ::testing::Test {
protected:
    // Every test starts and ends with a fresh sanitizer that has an empty table.
    void SetUp() override { StringSanitizer::create(); }
    // Needed most after OnceDestroyedTextsAreCopiedUnchanged, which leaves no sanitizer behind.
    void TearDown() override { StringSanitizer::create(); }

    // Needs an existing sanitizer, since the locked pointer is used without a check. A failing
    // ASSERT leaves only this helper, not the test that called it.
    static void add(const std::string& key, const std::string& value) {
        ASSERT_TRUE(StringSanitizer::instance().lock()->addReplacement(key, value));
    }
};

TEST_F(StringSanitizerTest, WithoutReplacementsTextComesBackUnchanged) {
    // The explicit length in the last text keeps its leading null byte; built from the literal
    // alone, the string would be empty.
    for (const std::string& text : {std::string(), std::string("plain text"),
                                    std::string("C:\\x y\\z"), std::string("\0a", 2)}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(sanitizeString(text), text);
        EXPECT_EQ(StringSanitizer::instance().lock()->sanitize(text), text);
    }
}

TEST_F(StringSanitizerTest, ReplacementPass) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replacements;
        std::string text;
        std::string expected;
    };
    // In the first case "abab" becomes "xx" through "ab" and then "yy" through "x". In the second,
    // "a" goes first and gives "bb", then "b" gives "cc"; the registered order would have given
    // "bc". "aaaaa" has matches at 0 and 2 and keeps its last "a", hence "bba".
    const Case cases[] = {
        {"a later key sees the values of earlier ones", {{"ab", "x"}, {"x", "y"}}, "abab", "yy"},
        // Keys apply in byte order, not in the order they were registered.
        {"keys apply in ascending byte order", {{"b", "c"}, {"a", "b"}}, "ab", "cc"},
        {"upper case sorts before lower case", {{"a", "!"}, {"A", "a"}}, "A", "!"},
        {"a value holding its key is not expanded again", {{"a", "aa"}}, "aa", "aaaa"},
        {"occurrences do not overlap", {{"aa", "b"}}, "aaaaa", "bba"},
        {"an empty value removes every occurrence",
         {{"secret", ""}},
         "a secret, secret b",
         "a ,  b"},
        {"a key at the very end", {{"end", "END"}}, "the end", "the END"},
        {"a key that is the whole text", {{"all", "x"}}, "all", "x"},
        {"an emptied text skips later keys", {{"a", ""}, {"b", "x"}}, "aaa", ""},
        {"no occurrence changes nothing", {{"zz", "y"}}, "abc", "abc"},
        {"replacement longer than the rest", {{"c", "long value"}}, "abc", "ablong value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty table, or the keys of the cases before it would apply as well.
        StringSanitizer::create();
        for (const auto& [key, value] : c.replacements) {
            add(key, value);
        }
        EXPECT_EQ(sanitizeString(c.text), c.expected);
    }
}

TEST_F(StringSanitizerTest, EmptyKeyIsRefusedAndALaterValueReplacesAnEarlierOne) {
    std::shared_ptr<StringSanitizer> sanitizer = StringSanitizer::instance().lock();
    // An empty key would match at every position of a text. The refusal shows in the return value,
    // and the table stays as it was.
    EXPECT_FALSE(sanitizer->addReplacement("", "x"));
    EXPECT_EQ(sanitizer->sanitize("abc"), "abc");
    add("b", "1");
    add("b", "2");
    EXPECT_EQ(sanitizer->sanitize("abc"), "a2c");
}

// Both a literal and a std::string are accepted, and the stream that was passed comes back, so
// calls can be chained. Only the matching part changes: "password" becomes "****word".
TEST_F(StringSanitizerTest, WriteSanitizedWritesTheSanitizedTextIntoTheGivenStream) {
    add("pass", "****");
    std::ostringstream out;
    std::ostream& first = writeSanitized(out, "pass=");
    std::ostream& second = writeSanitized(out, std::string("password"));
    EXPECT_EQ(&first, &out);
    EXPECT_EQ(&second, &out);
    EXPECT_EQ(out.str(), "****=****word");
}

// sanitizeString takes this mutex itself. It has to be recursive, or a thread that already holds
// it could not run a pass.
TEST_F(StringSanitizerTest, APassMayRunWhileTheSameThreadHoldsTheMutex) {
    add("a", "b");
    std::lock_guard<std::recursive_mutex> outer(sanitizerMutex);
    EXPECT_EQ(sanitizeString("a"), "b");
}

TEST_F(StringSanitizerTest, APassWaitsForAnotherThreadHoldingTheMutex) {
    add("a", "b");
    std::unique_lock<std::recursive_mutex> held(sanitizerMutex);
    // launch::async forces a thread of its own. A deferred call would run only inside get, and
    // wait_for would report deferred instead of timeout.
    std::future<std::string> result =
        std::async(std::launch::async, [] { return sanitizeString("a"); });
    // A thread that is slow to start also gives a timeout, so a busy machine cannot make this line
    // fail.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Must come before get, which would otherwise wait forever for a pass that waits for this
    // thread.
    held.unlock();
    EXPECT_EQ(result.get(), "b");
}

TEST_F(StringSanitizerTest, OnceDestroyedTextsAreCopiedUnchanged) {
    add("a", "b");
    std::weak_ptr<StringSanitizer> weak = StringSanitizer::instance();
    // Dropping this one pointer destroys the sanitizer, as the expired weak pointer shows. Asking
    // for the instance afterwards must not create a new one.
    sanitizerInstance.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(StringSanitizer::instance().expired());
    EXPECT_EQ(sanitizeString("a"), "a");
    std::ostringstream out;
    writeSanitized(out, "a");
    EXPECT_EQ(out.str(), "a");
}

TEST_F(StringSanitizerTest, CreateReplacesTheSanitizerWithAnEmptyOne) {
    add("a", "b");
    std::weak_ptr<StringSanitizer> old = StringSanitizer::instance();
    StringSanitizer::create();
    // The old sanitizer is really gone, not just replaced, so a caller holding a weak pointer must
    // lock it again and check the result.
    EXPECT_TRUE(old.expired());
    ASSERT_FALSE(StringSanitizer::instance().expired());
    EXPECT_EQ(sanitizeString("a"), "a");
}

// In a process of its own, where nothing has made the sanitizer yet: threads that race for the
// first call all get the one sanitizer, and it is the one sanitizerInstance holds.
TEST(StringSanitizerDeathTest, FirstUseCreatesOneSanitizerForAllThreads) {
    // The threadsafe style runs the test program anew for the child. A plain fork would inherit
    // the sanitizer that earlier tests made, and emptyBefore would be false.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool emptyBefore = sanitizerInstance == nullptr;
            std::promise<void> start;
            std::shared_future<void> go = start.get_future().share();
            std::vector<std::future<StringSanitizer*>> seen;
            for (int i = 0; i < 8; ++i) {
                seen.push_back(std::async(std::launch::async, [go] {
                    // All eight threads wait on the shared future, so their first calls fall as
                    // close together as possible.
                    go.wait();
                    return StringSanitizer::instance().lock().get();
                }));
            }
            start.set_value();
            bool same = true;
            for (auto& s : seen) {
                // Each thread's pointer must equal the one the process holds; a second sanitizer
                // made during the race would differ and turn the exit code into 1.
                same = same && s.get() == sanitizerInstance.get();
            }
            std::exit(emptyBefore && same && sanitizerInstance != nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace util
