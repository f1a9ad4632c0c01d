// tevra-web's HTTP server: the listener and its connections, each request
// screened, then answered from the page's files.
#pragma once

#include <memory>
#include <string>

#include "access.h"
#include "options.h"

namespace tevra::web {

// The HTTP server of the page's files, with deadlines and caps that no
// client can hold open. Reads and writes run on two I/O threads; the reading
// of files on a small pool of workers, so the I/O never waits for a disk.
class WebServer {
public:
    // `options` settled (SettleOptions).
    WebServer(const ServerOptions& options, const std::string& webRoot);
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
