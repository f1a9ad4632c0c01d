// tevra-web's options and access checks, apart from HTTP.
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

#include "server.h"

using namespace tevra::web;

// Who may name the server in the Host header: loopback's names with the
// port, and beyond loopback the listening address and the names given.
TEST(WebServerAccess, AllowedHosts) {
    struct Case {
        std::string host;
        int port;
        std::vector<std::string> names;
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", 8080, {}, {"127.0.0.1:8080", "localhost:8080", "[::1]:8080"}},
        {"::1", 80, {}, {"127.0.0.1:80", "127.0.0.1", "localhost:80", "localhost", "[::1]:80", "[::1]"}},
        {"192.0.2.7", 8080, {"chess.lan"},
         {"127.0.0.1:8080", "localhost:8080", "[::1]:8080", "192.0.2.7:8080", "chess.lan:8080"}},
        {"FD00::2", 9000, {"fd00::3"},
         {"127.0.0.1:9000", "localhost:9000", "[::1]:9000", "[fd00::2]:9000", "[fd00::3]:9000"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllowedHosts(c.host, c.port, c.names), c.allowed) << c.host;

    for (const char* host : {"127.0.0.1", "127.8.9.10", "localhost", "::1", "[::1]"}) EXPECT_TRUE(IsLoopback(host)) << host;
    for (const char* host : {"127.0.0.1.attacker.example", "localhost.example", "0.0.0.0", "::", "192.0.2.7", "127.1", ""})
        EXPECT_FALSE(IsLoopback(host)) << host;
}

TEST(WebServerAccess, TokenAndSharesFollowTheAddress) {
    struct Case {
        std::vector<const char*> args;
        bool token;              // required
        std::size_t perClient;   // connections one address may hold
        const char* urlPattern;  // what is printed, for port 8080
    };
    const Case cases[] = {
        {{}, false, 32, "http://127.0.0.1:8080/"},
        {{"--max-connections", "5"}, false, 1, "http://127.0.0.1:8080/"},
        {{"--require-token"}, true, 32, "http://127.0.0.1:8080/[0-9a-f]{48}/"},
        {{"--host", "::1", "--require-token", "--token", "0123456789abcdef"}, true, 32, "http://\\[::1\\]:8080/"},
        {{"--host", "192.0.2.7"}, true, 32, "http://192.0.2.7:8080/[0-9a-f]{48}/"},
        {{"--host", "192.0.2.7", "--connections-per-client", "4", "--token", "0123456789abcdef"}, true, 4, "http://192.0.2.7:8080/"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("tevra-web")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        ServerOptions options;
        std::string error;
        ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        SettleOptions(options);
        EXPECT_EQ(options.requireToken, c.token) << c.urlPattern;
        EXPECT_EQ(options.connectionsPerClient, c.perClient) << c.urlPattern;
        EXPECT_EQ(options.token.empty(), !c.token) << c.urlPattern;
        EXPECT_TRUE(std::regex_match(PublicUrl(options, 8080), std::regex(c.urlPattern))) << PublicUrl(options, 8080);
    }
    // A token short or fit for no URL, a host name that is none.
    for (std::vector<const char*> args : {std::vector<const char*>{"--token", "short"}, {"--token", "0123456789abcdef/"},
                                          {"--allow-host", "a b"}, {"--max-connections", "0"},
                                          {"--connections-per-client", "0"}, {"--max-games", "8"}}) {
        args.insert(args.begin(), "tevra-web");
        ServerOptions options;
        std::string error;
        EXPECT_FALSE(ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error)) << args[1];
    }
    EXPECT_TRUE(SameSecret("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(SameSecret("0123456789abcdef", "0123456789abcdeF"));
    EXPECT_FALSE(SameSecret("0123456789abcdef", "0123456789abcde"));
}

// The page's folder: the one given; else the build's `web` beside the
// program (with the engine built for the browser) before any other.
TEST(WebServerOptions, WebRootBesideTheProgramFirst) {
    namespace fs = std::filesystem;
    EXPECT_EQ(FindWebRoot("/some/where"), "/some/where");
    const fs::path beside = fs::path(OwnFolder()) / "web";
    if (fs::exists(beside)) GTEST_SKIP() << beside << " exists already";
    fs::create_directory(beside);
    const std::string found = FindWebRoot("");
    fs::remove(beside);
    EXPECT_EQ(found, beside.string());
    EXPECT_NE(FindWebRoot(""), beside.string());
}
