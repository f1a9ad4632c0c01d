#include "server.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "games.h"

namespace tevraweb {

namespace fs = std::filesystem;

namespace {

bool ParseNumber(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

void Reply(httplib::Response& res, const ApiResult& result) {
    res.status = result.status;
    if (!result.contentType.empty())
        res.set_content(result.body.get<std::string>(), result.contentType);
    else if (!result.body.is_null())
        res.set_content(result.body.dump(), "application/json; charset=utf-8");
}

// A request sent by another site's page (it carries that site's Origin) is
// refused: only this server's own page may start or change games.
bool ForeignOrigin(const httplib::Request& req) {
    if (!req.has_header("Origin")) return false;
    return req.get_header_value("Origin") != "http://" + req.get_header_value("Host");
}

// The host name of a Host header, without its port.
std::string HostName(const std::string& header) {
    if (!header.empty() && header.front() == '[') return header.substr(0, header.find(']') + 1);
    return header.substr(0, header.find(':'));
}

}  // namespace

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::string Usage() {
    return "usage: tevra-web [--host ADDRESS] [--port N] [--max-games N] [--web-root DIR]\n"
           "                 [--idle-seconds N]\n"
           "Serves a page to play tevra in a browser, on http://127.0.0.1:8080/ by default.\n"
           "  --host ADDRESS     address to listen on (default 127.0.0.1)\n"
           "  --port N           port (default 8080; 0 picks a free one)\n"
           "  --max-games N      open games at once (default 8)\n"
           "  --web-root DIR     folder of the page's files (default: the installed ones)\n"
           "  --idle-seconds N   a game left alone this long ends (default 1800)\n";
}

bool ParseOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? "missing value for " + arg : "unknown argument " + arg;
            return false;
        }
        const char* value = argv[++i];
        long n;
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            if (!ParseNumber(value, 0, 65535, n)) return error = "bad port: " + std::string(value), false;
            options.port = static_cast<int>(n);
        } else if (arg == "--max-games") {
            if (!ParseNumber(value, 1, 10000, n)) return error = "bad game count: " + std::string(value), false;
            options.maxGames = static_cast<std::size_t>(n);
        } else if (arg == "--web-root") {
            options.webRoot = value;
        } else if (arg == "--idle-seconds") {
            if (!ParseNumber(value, 1, INT_MAX, n)) return error = "bad idle time: " + std::string(value), false;
            options.idleTimeout = std::chrono::seconds(n);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string OwnFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::string FindWebRoot(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    const fs::path installed = fs::path(OwnFolder()) / TEVRA_WEB_REL_DATADIR;
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    return TEVRA_WEB_SOURCE_DIR;
}

void SetupRoutes(httplib::Server& server, GameTable& games, const std::string& webRoot,
                 bool loopbackOnly) {
    server.set_payload_max_length(MAXBODYBYTES);
    // The library's default adds SO_REUSEPORT, with which a second server
    // on the same port would silently share the connections: an address in
    // use must be an error.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        fcntl(sock, F_SETFD, FD_CLOEXEC);
    });
    // The page and its files: nothing outside webRoot (the library refuses
    // paths that climb out of the mount).
    server.set_mount_point("/", webRoot);
    server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    server.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
    server.set_default_headers({
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'"},
        {"Referrer-Policy", "no-referrer"},
    });

    server.set_pre_routing_handler([loopbackOnly](const httplib::Request& req, httplib::Response& res) {
        // A page of another site that has its name resolve to 127.0.0.1 still
        // sends its own name: refused, so it cannot reach the games.
        if (loopbackOnly && !IsLoopback(HostName(req.get_header_value("Host")))) {
            res.status = 403;
            res.set_content("this server answers to 127.0.0.1 and localhost only\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/api/", 0) == 0) {
            res.set_header("Cache-Control", "no-store");
            if (req.method != "GET" && req.method != "HEAD" && ForeignOrigin(req)) {
                Reply(res, {403, {{"error", "requests from other sites are refused"}}});
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post("/api/games", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Create(req.body));
    });
    server.Get(R"(/api/games/([0-9a-f]+))", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Get(req.matches[1]));
    });
    server.Delete(R"(/api/games/([0-9a-f]+))", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Delete(req.matches[1]));
    });
    server.Post(R"(/api/games/([0-9a-f]+)/moves)", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Move(req.matches[1], req.body));
    });
    server.Post(R"(/api/games/([0-9a-f]+)/takeback)", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.TakeBack(req.matches[1]));
    });
    server.Post(R"(/api/games/([0-9a-f]+)/resign)", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Resign(req.matches[1]));
    });
    server.Post(R"(/api/games/([0-9a-f]+)/leave)", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Leave(req.matches[1]));
    });
    server.Get(R"(/api/games/([0-9a-f]+)/pgn)", [&games](const httplib::Request& req, httplib::Response& res) {
        Reply(res, games.Pgn(req.matches[1]));
    });

    // Everything else is not found; the API answers in JSON.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        std::string message = res.status == 404 ? "not found"
                              : res.status == 413 ? "request body too large"
                              : res.status == 400 ? "bad request"
                                                  : "error " + std::to_string(res.status);
        if (req.path.rfind("/api/", 0) == 0 || res.status == 413)
            res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json; charset=utf-8");
        else
            res.set_content(message + "\n", "text/plain; charset=utf-8");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Reply(res, {500, {{"error", "internal error"}}});
    });
}

}  // namespace tevraweb
