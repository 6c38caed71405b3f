// The host of an address: the cases a request meets, agreement with the standard library's full
// match of the host expression on many generated addresses, and addresses too long for it.
#include "net/ExtractHost.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace ostrel::net {
namespace {

const char* const hostPattern = "https?://([^/:]+@)?([^/:]+).*";

std::string hostByRegex(const std::string& address) {
    static const std::regex expression(hostPattern, std::regex::ECMAScript);
    std::smatch match;
    if (std::regex_match(address, match, expression) && match[2].matched) {
        return match[2].str();
    }
    return {};
}

TEST(ExtractHost, AddressForms) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://o123.ingest.example.net/api/5/store/", "o123.ingest.example.net"},
        {"http://example.com", "example.com"},
        {"https://example.com:8443/path", "example.com"},
        {"http://127.0.0.1:8080", "127.0.0.1"},
        {"https://user@example.com/x", "example.com"},
        {"https://us@er@example.com/x", "example.com"},
        {"https://user:secret@example.com/x", "user"},
        {"https://@example.com/", "@example.com"},
        {"https://example.com@/", "example.com@"},
        {"https://example.com?q=a/b", "example.com?q=a"},
        {"HTTPS://example.com/", ""},
        {"Http://example.com/", ""},
        {"ftp://example.com/", ""},
        {"https:example.com/", ""},
        {"https:/example.com/", ""},
        {"example.com/path", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"https://:443/", ""},
        {"", ""},
        {" https://example.com/", ""},
        {"https://example.com/line\nbreak", ""},
        {"https://exa\nmple.com/", "exa\nmple.com"},
    };
    for (const auto& [address, host] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(extractHost(address), host);
        EXPECT_EQ(hostByRegex(address), host);
    }
}

// Addresses built from the characters the expression treats specially, so that every branch of
// its backtracking is taken many times over.
TEST(ExtractHost, AgreesWithTheRegularExpressionOnGeneratedAddresses) {
    const std::string prefixes[] = {"http://", "https://", "http:/", "htp://", "", "https://a@"};
    const std::string alphabet = "ahs:/@.\r\n\t";
    std::mt19937 random(20240131);
    for (int i = 0; i < 20000; ++i) {
        std::string address = prefixes[random() % std::size(prefixes)];
        const size_t length = random() % 16;
        for (size_t k = 0; k < length; ++k) {
            address += alphabet[random() % alphabet.size()];
        }
        SCOPED_TRACE(testing::PrintToString(address));
        ASSERT_EQ(extractHost(address), hostByRegex(address));
    }
}

TEST(ExtractHost, VeryLongAddresses) {
    const std::string longHost(100000, 'h');
    EXPECT_EQ(extractHost("https://" + longHost), longHost);
    EXPECT_EQ(extractHost("https://example.com/" + longHost), "example.com");
    EXPECT_EQ(extractHost("https://" + std::string(50000, '@') + "b/" + longHost), "b");
    EXPECT_EQ(extractHost("https://example.com/" + longHost + "\n"), "");
    EXPECT_EQ(extractHost(std::string(100000, '/')), "");
}

} // namespace
} // namespace ostrel::net
