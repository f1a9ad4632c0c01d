// tevra-web's HTTP side: options, where the page's files are, the routes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

namespace tevraweb {

class GameTable;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::size_t maxGames = 8;
    std::string webRoot;  // empty: looked up, see FindWebRoot
    std::chrono::seconds idleTimeout{30 * 60};
    bool help = false;
};

constexpr std::size_t MAXBODYBYTES = 64 * 1024;

// Reads the command line; false with a message on a bad one.
bool ParseOptions(int argc, char** argv, ServerOptions& options, std::string& error);
std::string Usage();

// The folder holding the running executable (from /proc/self/exe).
std::string OwnFolder();

// The page's folder: `given` if not empty; else the installed data folder
// relative to this executable, if it exists; else the source tree's `web/`.
std::string FindWebRoot(const std::string& given);

// Serves the files under webRoot and the JSON API on `server`. With
// `loopbackOnly`, requests must name the machine itself in their Host header.
void SetupRoutes(httplib::Server& server, GameTable& games, const std::string& webRoot,
                 bool loopbackOnly);

// Whether `host` (an address to listen on) is this machine's loopback.
bool IsLoopback(const std::string& host);

}  // namespace tevraweb
