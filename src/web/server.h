// tevra-web's HTTP server: the listener and its connections, each request
// screened, then answered by the API's routes or from the page's files.
#pragma once

#include <memory>
#include <string>

#include "access.h"
#include "options.h"

namespace tevra::web {

class GameTable;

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
