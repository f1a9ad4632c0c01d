#include "options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "access.h"

namespace tevra::web {

namespace fs = std::filesystem;

namespace {

bool ParseNumber(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

}  // namespace

std::string Usage() {
    return "usage: tevra-web [--host ADDRESS] [--port N] [--max-games N] [--games-per-client N]\n"
           "                 [--max-connections N] [--connections-per-client N]\n"
           "                 [--allow-host NAME]... [--token TOKEN]\n"
           "                 [--require-token] [--web-root DIR] [--idle-seconds N]\n"
           "Serves a page to play tevra in a browser, on http://127.0.0.1:8080/ by default.\n"
           "  --host ADDRESS         address to listen on (default 127.0.0.1); any other than\n"
           "                         loopback makes the page reachable from the network, and\n"
           "                         needs an access token\n"
           "  --port N               port (default 8080; 0 picks a free one)\n"
           "  --max-games N          open games at once (default 8)\n"
           "  --games-per-client N   open games one address may hold (default 2 beyond\n"
           "                         loopback, --max-games on it)\n"
           "  --max-connections N    open connections at once (default 256)\n"
           "  --connections-per-client N\n"
           "                         open connections one address may hold (default an\n"
           "                         eighth of --max-connections)\n"
           "  --allow-host NAME      a host name the page may be opened by (repeatable)\n"
           "  --token TOKEN          the access token (default: a random one, printed);\n"
           "                         16 to 256 letters, digits and - _ . ~\n"
           "  --require-token        ask for the token on loopback too\n"
           "  --web-root DIR         folder of the page's files (default: the installed ones)\n"
           "  --idle-seconds N       a game left alone this long ends (default 1800)\n";
}

bool ParseOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--require-token") {
            options.requireToken = true;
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
        } else if (arg == "--games-per-client") {
            if (!ParseNumber(value, 1, 10000, n)) return error = "bad game count: " + std::string(value), false;
            options.gamesPerClient = static_cast<std::size_t>(n);
        } else if (arg == "--max-connections") {
            if (!ParseNumber(value, 1, 100000, n)) return error = "bad connection count: " + std::string(value), false;
            options.maxConnections = static_cast<std::size_t>(n);
        } else if (arg == "--connections-per-client") {
            if (!ParseNumber(value, 1, 100000, n)) return error = "bad connection count: " + std::string(value), false;
            options.connectionsPerClient = static_cast<std::size_t>(n);
        } else if (arg == "--allow-host") {
            const std::string name = Lower(value);
            if (name.empty() || name.find_first_of("/ \t\r\n") != std::string::npos)
                return error = "bad host name: " + std::string(value), false;
            options.allowHosts.push_back(name);
        } else if (arg == "--token") {
            if (!GoodToken(value))
                return error = "bad token: 16 to 256 letters, digits and - _ . ~", false;
            options.token = value;
            options.tokenGiven = true;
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

void SettleOptions(ServerOptions& options) {
    const bool loopback = IsLoopback(options.host);
    if (!loopback) options.requireToken = true;
    if (options.requireToken && options.token.empty()) options.token = NewToken();
    if (options.gamesPerClient == 0) options.gamesPerClient = loopback ? options.maxGames : GAMESPERCLIENTOPEN;
    if (options.connectionsPerClient == 0) options.connectionsPerClient = std::max<std::size_t>(1, options.maxConnections / 8);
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
}  // namespace tevra::web
