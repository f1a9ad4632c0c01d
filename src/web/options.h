// tevra-web's command line: what it may be told, and what follows from it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tevra::web {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::size_t maxConnections = 256;
    std::size_t connectionsPerClient = 0;  // 0: see SettleOptions
    std::vector<std::string> allowHosts;  // host names the Host header may carry besides loopback's
    std::string token;                    // empty: a fresh one, if one is needed
    bool tokenGiven = false;              // from --token: not printed
    bool requireToken = false;            // --require-token, or listening beyond loopback
    std::string webRoot;                  // empty: looked up, see FindWebRoot
    // One request on one connection: its header within headerTimeout of the
    // connection or of the previous reply (the keep-alive idle limit), all of
    // it within requestTimeout. A reply must be taken within writeTimeout.
    std::chrono::milliseconds headerTimeout{5000};
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds writeTimeout{10000};
    bool help = false;
};

constexpr std::size_t MAXBODYBYTES = 64 * 1024;
constexpr std::size_t MAXHEADERBYTES = 16 * 1024;  // request line and header fields
constexpr std::size_t MAXHEADERFIELDS = 100;

// Reads the command line; false with a message on a bad one.
bool ParseOptions(int argc, char** argv, ServerOptions& options, std::string& error);
std::string Usage();
// Fills what follows from the address: beyond loopback a token is required
// (a fresh random one unless given). One client may hold an eighth of the
// connections (at least one).
void SettleOptions(ServerOptions& options);

// The folder holding the running executable (from /proc/self/exe).
std::string OwnFolder();

// The page's folder: `given` if not empty; else the `web` folder beside this
// executable (a build's, with the engine built for the browser), if it
// exists; else the installed data folder relative to it, if it exists; else
// the source tree's `web/` (without the engine for the browser).
std::string FindWebRoot(const std::string& given);

}  // namespace tevra::web
