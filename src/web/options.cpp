/*
 * Turns command-line arguments into a ServerOptions and picks the folder the page is served from.
 * ParseOptions overwrites only what an argument names, so the struct's own defaults stand for the
 * rest. SettleOptions then derives the values that depend on others, and has to run after parsing,
 * because the host is final only once the last argument is read. FindWebRoot tries places near the
 * executable before a path fixed at build time.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "access.h"

namespace tevra::web {

namespace fs = std::filesystem;

namespace {

// The whole text must be the number: "80x" stops at the x and an empty text leaves `end` at its
// start, so both are refused. strtol reports overflow only through errno and never clears it,
// hence the reset. `value` is written even on failure; use it only after true.
bool ParseNumber(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

}  // namespace

std::string Usage() {
    return "usage: tevra-web [--host ADDRESS] [--port N] [--max-connections N]\n"
           "                 [--connections-per-client N] [--allow-host NAME]...\n"
           "                 [--token TOKEN] [--require-token] [--web-root DIR]\n"
           "Serves the page to play tevra in a browser, on http://127.0.0.1:8080/ by default;\n"
           "the program plays in the browser.\n"
           "  --host ADDRESS         address to listen on (default 127.0.0.1); any other than\n"
           "                         loopback makes the page reachable from the network, and\n"
           "                         needs an access token\n"
           "  --port N               port (default 8080; 0 picks a free one)\n"
           "  --max-connections N    open connections at once (default 256)\n"
           "  --connections-per-client N\n"
           "                         open connections one address may hold (default an\n"
           "                         eighth of --max-connections)\n"
           "  --allow-host NAME      a host name the page may be opened by (repeatable)\n"
           "  --token TOKEN          the access token, the first part of the page's path\n"
           "                         (default: a random one, printed in the address);\n"
           "                         16 to 256 letters, digits and - _ . ~\n"
           "  --require-token        ask for the token on loopback too\n"
           "  --web-root DIR         folder of the page's files (default: the build's or\n"
           "                         the installed ones)\n";
}

// Stops at the first bad argument, leaving `options` partly filled. A repeated option overwrites
// its earlier value, except --allow-host, which adds to the list.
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
        // Flags without a value are handled above, so whatever gets here takes the next argument,
        // even one that looks like an option. As the last argument, "--port" gives a missing value
        // and "foo" an unknown argument.
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? "missing value for " + arg : "unknown argument " + arg;
            return false;
        }
        const char* value = argv[++i];
        long n;
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            // The comma expression sets `error` and returns false in one statement.
            if (!ParseNumber(value, 0, 65535, n)) return error = "bad port: " + std::string(value), false;
            options.port = static_cast<int>(n);
        } else if (arg == "--max-connections") {
            if (!ParseNumber(value, 1, 100000, n)) return error = "bad connection count: " + std::string(value), false;
            options.maxConnections = static_cast<std::size_t>(n);
        } else if (arg == "--connections-per-client") {
            // The minimum is 1 because 0 marks the limit as unset for SettleOptions.
            if (!ParseNumber(value, 1, 100000, n)) return error = "bad connection count: " + std::string(value), false;
            options.connectionsPerClient = static_cast<std::size_t>(n);
        } else if (arg == "--allow-host") {
            const std::string name = Lower(value);
            if (name.empty() || name.find_first_of("/ \t\r\n") != std::string::npos)
                return error = "bad host name: " + std::string(value), false;
            options.allowHosts.push_back(name);
        } else if (arg == "--token") {
            // Unlike the other messages, this one leaves out the value, which keeps a mistyped
            // token off the terminal.
            if (!GoodToken(value))
                return error = "bad token: 16 to 256 letters, digits and - _ . ~", false;
            options.token = value;
            options.tokenGiven = true;
        } else if (arg == "--web-root") {
            options.webRoot = value;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

void SettleOptions(ServerOptions& options) {
    const bool loopback = IsLoopback(options.host);
    // Only ever switched on here, so --require-token keeps its effect on loopback.
    if (!loopback) options.requireToken = true;
    if (options.requireToken && options.token.empty()) options.token = NewToken();
    // With the default 256 connections this gives 32; with 5 the division gives 0, which the max
    // raises to 1.
    if (options.connectionsPerClient == 0) options.connectionsPerClient = std::max<std::size_t>(1, options.maxConnections / 8);
}

// If the link can't be read, the current directory stands in for the folder.
std::string OwnFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::string FindWebRoot(const std::string& given) {
    if (!given.empty()) return given;
    const fs::path own = OwnFolder();
    // The order matters: the first existing folder wins. The error_code overload makes a folder
    // that can't be examined count as absent instead of throwing.
    for (const fs::path& folder : {own / "web", own / TEVRA_WEB_REL_DATADIR}) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return folder.lexically_normal().string();
    }
    return TEVRA_WEB_SOURCE_DIR;
}
}  // namespace tevra::web
