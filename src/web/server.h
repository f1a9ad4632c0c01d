// tevra-web's HTTP side: options, where the page's files are, who may ask
// what, the routes, and the server that answers them.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tevra::web {

class GameTable;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::size_t maxGames = 8;
    std::size_t gamesPerClient = 0;  // 0: see SettleOptions
    std::size_t maxConnections = 256;
    std::vector<std::string> allowHosts;  // host names the Host header may carry besides loopback's
    std::string token;                    // empty: a fresh one, if one is needed
    bool tokenGiven = false;              // from --token: not printed
    bool requireToken = false;            // --require-token, or listening beyond loopback
    std::string webRoot;                  // empty: looked up, see FindWebRoot
    std::chrono::seconds idleTimeout{30 * 60};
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
constexpr std::size_t GAMESPERCLIENTOPEN = 2;  // default quota beyond loopback

// Reads the command line; false with a message on a bad one.
bool ParseOptions(int argc, char** argv, ServerOptions& options, std::string& error);
std::string Usage();
// Fills what follows from the address: beyond loopback a token is required
// (a fresh random one unless given) and each client may hold
// GAMESPERCLIENTOPEN games; on loopback as many as --max-games.
void SettleOptions(ServerOptions& options);

// The folder holding the running executable (from /proc/self/exe).
std::string OwnFolder();

// The page's folder: `given` if not empty; else the installed data folder
// relative to this executable, if it exists; else the source tree's `web/`.
std::string FindWebRoot(const std::string& given);

// Whether `host` (an address to listen on) is this machine's loopback.
bool IsLoopback(const std::string& host);

// The Host header values a request may carry when the server listens on
// `host`:`port`: loopback's three names, the listening address when it is a
// specific one, this machine's addresses when it is the wildcard, and the
// names given; each with the port (and bare too on port 80). Lower case.
std::vector<std::string> AllowedHosts(const std::string& host, int port, const std::vector<std::string>& names);

// The address a person should open, as printed at start.
std::string PublicUrl(const ServerOptions& options, int port);

// Whether two strings are equal, in a time that depends on their lengths only.
bool SameSecret(const std::string& a, const std::string& b);

// The HTTP server: the page's files and the JSON API on GameTable, with
// deadlines and caps that no client can hold open. Reads and writes run on
// two I/O threads; the handlers (which may wait for a program's move) on a
// pool of workers, so the I/O never waits for them.
class WebServer {
public:
    // `options` settled (SettleOptions).
    WebServer(const ServerOptions& options, GameTable& games, const std::string& webRoot);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and listens; false with a message.
    bool Listen(std::string& error);
    int Port() const;
    // Serves until Stop (from any thread).
    void Run();
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tevra::web
