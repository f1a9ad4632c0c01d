// Beast with the standard string_view, as the rest of the program.
#define BOOST_BEAST_USE_STD_STRING_VIEW

#include "server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ifaddrs.h>
#include <net/if.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>  // Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "games.h"

namespace tevra::web {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Response = http::response<http::string_body>;
using Request = http::request<http::string_body>;

namespace {

bool ParseNumber(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A token fit for a URL and a cookie, and long enough not to be guessed.
bool GoodToken(const std::string& token) {
    return token.size() >= 16 && token.size() <= 256 && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~';
           });
}

std::string NewToken() {
    unsigned char bytes[24];
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("no random bytes for the token");
        got += static_cast<std::size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

bool IsWildcard(const std::string& host) { return host == "0.0.0.0" || host == "::" || host == "[::]"; }

// A host as it stands in a URL or a Host header: IPv6 literals in brackets.
std::string UrlHost(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}

// This machine's addresses on its interfaces that are up, beyond loopback;
// IPv4 first, link-local IPv6 left out (it needs a zone no browser takes).
std::vector<std::string> InterfaceAddresses() {
    std::vector<std::string> v4, v6;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET6_ADDRSTRLEN] = "";
        if (i->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
            v4.push_back(text);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* a = &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(a)) continue;
            inet_ntop(AF_INET6, a, text, sizeof text);
            v6.push_back("[" + std::string(text) + "]");
        }
    }
    freeifaddrs(list);
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

// --- what a request may be ---

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsApi(std::string_view path) { return StartsWith(path, "/api/") || path == "/api"; }

// Percent-decoding of a path; false on a malformed escape or a NUL.
bool PercentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); i++) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out.find('\0') == std::string::npos;
}

// The value of `name` among the request's cookies.
std::string CookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = std::min(header.find(';'), header.size());
        std::string_view pair = header.substr(0, end);
        header.remove_prefix(std::min(end + 1, header.size()));
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        if (StartsWith(pair, name) && pair.size() > name.size() && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
    }
    return {};
}

// The value of `name` in a query string (percent-decoded), if it is there.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (StartsWith(pair, name) && pair.size() > name.size() && pair[name.size()] == '=') {
            std::string value;
            if (!PercentDecode(pair.substr(name.size() + 1), value)) value.clear();
            return value;
        }
    }
    return std::nullopt;
}

const char* MimeType(const fs::path& file) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ico", "image/x-icon"},
        {".json", "application/json"}, {".txt", "text/plain; charset=utf-8"}, {".md", "text/plain; charset=utf-8"},
        {"", "text/plain; charset=utf-8"},  // LICENSE, VERSION
    };
    const std::string ext = Lower(file.extension().string());
    for (const auto& [e, type] : TYPES)
        if (ext == e) return type;
    return "application/octet-stream";
}

// --- the API's routes ---

struct ApiRequest {
    std::vector<std::string> params;  // the path's {id}s, in order
    const std::string& body;
    const std::string& client;  // the remote address
};

struct Route {
    http::verb method;
    const char* pattern;  // path segments; {id} stands for a game id
    ApiResult (*handle)(GameTable&, const ApiRequest&);
};

const Route ROUTES[] = {
    {http::verb::post, "/api/games", [](GameTable& g, const ApiRequest& r) { return g.Create(r.body, r.client); }},
    {http::verb::get, "/api/games/{id}", [](GameTable& g, const ApiRequest& r) { return g.Get(r.params[0]); }},
    {http::verb::delete_, "/api/games/{id}", [](GameTable& g, const ApiRequest& r) { return g.Delete(r.params[0]); }},
    {http::verb::post, "/api/games/{id}/moves",
     [](GameTable& g, const ApiRequest& r) { return g.Move(r.params[0], r.body); }},
    {http::verb::post, "/api/games/{id}/takeback",
     [](GameTable& g, const ApiRequest& r) { return g.TakeBack(r.params[0]); }},
    {http::verb::post, "/api/games/{id}/resign", [](GameTable& g, const ApiRequest& r) { return g.Resign(r.params[0]); }},
    {http::verb::post, "/api/games/{id}/leave", [](GameTable& g, const ApiRequest& r) { return g.Leave(r.params[0]); }},
    {http::verb::get, "/api/games/{id}/pgn", [](GameTable& g, const ApiRequest& r) { return g.Pgn(r.params[0]); }},
};

bool IsGameId(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether `path` has the pattern's form; its {id}s into `params`.
bool Matches(std::string_view pattern, std::string_view path, std::vector<std::string>& params) {
    params.clear();
    for (;;) {
        const std::size_t p = pattern.find('/', 1), q = path.find('/', 1);
        const std::string_view ps = pattern.substr(0, p), qs = path.substr(0, q);
        if (ps == "/{id}") {
            if (qs.size() < 2 || !IsGameId(qs.substr(1))) return false;
            params.emplace_back(qs.substr(1));
        } else if (ps != qs) {
            return false;
        }
        if (p == std::string_view::npos || q == std::string_view::npos) return p == q;
        pattern.remove_prefix(p);
        path.remove_prefix(q);
    }
}

}  // namespace

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    boost::system::error_code ec;
    const auto address = net::ip::make_address_v4(host, ec);
    return !ec && address.is_loopback();
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); i++) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string Usage() {
    return "usage: tevra-web [--host ADDRESS] [--port N] [--max-games N] [--games-per-client N]\n"
           "                 [--max-connections N] [--allow-host NAME]... [--token TOKEN]\n"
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

std::vector<std::string> AllowedHosts(const std::string& host, int port, const std::vector<std::string>& names) {
    std::vector<std::string> hosts = {"127.0.0.1", "localhost", "[::1]"};
    if (!IsLoopback(host)) {
        if (IsWildcard(host)) {
            for (const auto& a : InterfaceAddresses()) hosts.push_back(a);
        } else {
            hosts.push_back(Lower(UrlHost(host)));
        }
    }
    for (const auto& n : names) hosts.push_back(UrlHost(n));
    std::vector<std::string> allowed;
    for (const auto& h : hosts) {
        allowed.push_back(h + ":" + std::to_string(port));
        if (port == 80) allowed.push_back(h);
    }
    return allowed;
}

std::string PublicUrl(const ServerOptions& options, int port) {
    std::string host = options.host;
    if (IsWildcard(host)) {
        const auto addresses = InterfaceAddresses();
        host = addresses.empty() ? "127.0.0.1" : addresses.front();
    }
    std::string url = "http://" + UrlHost(host) + ":" + std::to_string(port) + "/";
    if (options.requireToken && !options.tokenGiven) url += "?token=" + options.token;
    return url;
}

// --- the server ---

struct WebServer::Impl {
    Impl(const ServerOptions& o, GameTable& g, const std::string& root)
        : options(o), games(g), webRoot(root), workers(std::min<std::size_t>(o.maxGames, 256) + 4) {
        std::error_code ec;
        rootCanonical = fs::canonical(webRoot, ec);
    }

    ServerOptions options;
    GameTable& games;
    std::string webRoot;
    fs::path rootCanonical;
    std::vector<std::string> allowedHosts;
    std::string tokenCookie;  // per port: two servers on one machine keep theirs apart
    int port = 0;
    // Before the I/O context: the sessions it still holds count down as it ends.
    std::atomic<std::size_t> connections{0};  // sessions being served
    std::atomic<std::size_t> refusing{0};     // connections being told no
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptPause{ioc};

    void Accept();
    Response Handle(const Request& req, const std::string& client);
    std::optional<Response> Screen(const Request& req);
    Response ServeFile(const Request& req, std::string_view path, std::string_view query);
    void Secure(Response& res, bool api);
};

namespace {

Response JsonReply(int status, const nlohmann::json& body, unsigned version = 11) {
    Response res{static_cast<http::status>(status), version};
    if (!body.is_null()) {
        res.set(http::field::content_type, "application/json; charset=utf-8");
        res.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return res;
}

Response TextReply(int status, const std::string& text, unsigned version = 11) {
    Response res{static_cast<http::status>(status), version};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = text + "\n";
    return res;
}

// An error in the form its path calls for: JSON for the API.
Response ErrorReply(int status, const std::string& message, std::string_view path, unsigned version = 11) {
    return IsApi(path) ? JsonReply(status, {{"error", message}}, version) : TextReply(status, message, version);
}

// Methods that carry a body a page of another site could send as a form.
bool CarriesBody(http::verb v) {
    return v != http::verb::get && v != http::verb::head && v != http::verb::delete_ && v != http::verb::options;
}

// One connection: reads requests under deadlines, hands each to a worker,
// writes the reply. Everything here runs on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, WebServer::Impl* server, bool refuse)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server), refusing_(refuse) {
        boost::system::error_code ec;
        auto address = socket_.remote_endpoint(ec).address();
        // A v4 client of a dual-stack socket is the same client as over IPv4.
        if (address.is_v6() && address.to_v6().is_v4_mapped())
            address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
        client_ = ec ? std::string("?") : address.to_string();
    }
    ~Session() { (refusing_ ? server_->refusing : server_->connections)--; }

    void Start() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            if (self->refusing_) {
                // Over the cap: told at once, never queued behind the others.
                Response res = JsonReply(503, {{"error", "too many connections; try again in a moment"}});
                res.set(http::field::retry_after, "1");
                self->Send(std::move(res), true);
            } else {
                self->ReadHeader();
            }
        });
    }

private:
    using Clock = std::chrono::steady_clock;

    // A deadline for whatever runs on the socket until the next one: when it
    // passes, the operation is cancelled (the socket stays open, so a late
    // request can still be told 408).
    void Deadline(Clock::time_point at) {
        const unsigned armed = ++deadlines_;
        timer_.expires_at(at);
        timer_.async_wait([self = shared_from_this(), armed](beast::error_code ec) {
            if (ec || armed != self->deadlines_) return;
            self->timedOut_ = true;
            boost::system::error_code ignored;
            self->socket_.cancel(ignored);
        });
    }

    void NoDeadline() {
        ++deadlines_;
        timer_.cancel();
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(MAXHEADERBYTES);
        parser_->body_limit(MAXBODYBYTES);
        timedOut_ = false;
        const auto now = Clock::now();
        requestDeadline_ = now + server_->options.requestTimeout;
        Deadline(now + server_->options.headerTimeout);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    // A failed read: an answer when one is due, then the connection ends.
    void ReadFailed(beast::error_code ec) {
        // The request line is in as soon as it is read: the path decides the
        // error's form.
        const std::string_view target = parser_->get().target();
        if (timedOut_) {
            // Idle between requests: closed without a word.
            if (!parser_->got_some() && buffer_.size() == 0) return Close();
            return Send(ErrorReply(408, "the request took too long", target), true);
        }
        if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted)
            return Close();
        if (ec == http::error::header_limit)
            return Send(ErrorReply(431, "request header too large", target), true);
        if (ec == http::error::body_limit) {
            // A Content-Length over the limit fails the header's read, before
            // the header was screened: a foreign host still gets its 403.
            if (auto refusal = server_->Screen(parser_->get())) return Send(std::move(*refusal), true);
            return Send(ErrorReply(413, "request body too large", target), true);
        }
        Send(ErrorReply(400, "bad request", target), true);
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return ReadFailed(ec);
        const Request& req = parser_->get();
        if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > MAXHEADERFIELDS)
            return Send(ErrorReply(431, "too many header fields", req.target()), true);
        if (auto refusal = server_->Screen(req)) return Send(std::move(*refusal), true);
        Deadline(requestDeadline_);
        if (beast::iequals(req[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
            http::async_write(socket_, *go, [self = shared_from_this(), go](beast::error_code ec, std::size_t) {
                if (ec) return self->ReadFailed(ec);
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->ReadFailed(ec);
            self->Dispatch();
        });
    }

    // The handler runs on a worker: a move may wait seconds for the program.
    void Dispatch() {
        NoDeadline();
        auto req = std::make_shared<Request>(parser_->release());
        net::post(server_->workers, [self = shared_from_this(), req] {
            Response res;
            try {
                res = self->server_->Handle(*req, self->client_);
            } catch (const std::exception&) {
                res = ErrorReply(500, "internal error", req->target());
            }
            const bool close = !req->keep_alive();
            net::post(self->socket_.get_executor(), [self, close, res = std::move(res)]() mutable {
                self->Send(std::move(res), close);
            });
        });
    }

    void Send(Response res, bool close) {
        if (close) res.keep_alive(false);
        // Clients that read it close an idle connection before the server does.
        else res.set(http::field::keep_alive, "timeout=" + std::to_string(server_->options.headerTimeout.count() / 1000));
        const bool api = res.count(http::field::content_type) &&
                         StartsWith(res[http::field::content_type], "application/json");
        server_->Secure(res, api);
        if (!res.has_content_length()) res.prepare_payload();
        reply_ = std::make_shared<Response>(std::move(res));
        Deadline(Clock::now() + server_->options.writeTimeout);
        http::async_write(socket_, *reply_, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
            if (ec) return self->Close();
            if (close) return self->Linger();
            self->reply_.reset();
            self->ReadHeader();
        });
    }

    // Closing with the client's bytes unread would reset the connection and
    // could drop the reply before it is read: the rest is read and thrown
    // away for a second first (or until the client closes).
    void Linger() {
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        Deadline(Clock::now() + std::chrono::seconds(1));
        Drain();
    }

    void Drain() {
        socket_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Close();
            self->Drain();
        });
    }

    void Close() {
        NoDeadline();
        boost::system::error_code ignored;
        socket_.close(ignored);
    }

    tcp::socket socket_;
    net::steady_timer timer_;
    unsigned deadlines_ = 0;  // the deadline armed last; older ones are void
    bool timedOut_ = false;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    WebServer::Impl* server_;
    std::shared_ptr<Response> reply_;
    std::string client_;
    bool refusing_;
    Clock::time_point requestDeadline_;
    std::array<char, 16384> scratch_;
};

}  // namespace

void WebServer::Impl::Accept() {
    acceptor.async_accept(net::make_strand(ioc), [self = this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
        if (!ec) {
            if (self->connections < self->options.maxConnections) {
                self->connections++;
                std::make_shared<Session>(std::move(socket), self, false)->Start();
            } else if (self->refusing < self->options.maxConnections) {
                self->refusing++;
                std::make_shared<Session>(std::move(socket), self, true)->Start();
            }
            // Beyond that the socket closes here at once.
            return self->Accept();
        }
        // Out of descriptors or memory: a pause instead of a busy loop.
        self->acceptPause.expires_after(std::chrono::milliseconds(50));
        self->acceptPause.async_wait([self](beast::error_code) { self->Accept(); });
    });
}

void WebServer::Impl::Secure(Response& res, bool api) {
    res.set("Content-Security-Policy",
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    res.set("X-Frame-Options", "DENY");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    if (api) res.set(http::field::cache_control, "no-store");
}

// What can be refused from the header alone, before any body is read.
std::optional<Response> WebServer::Impl::Screen(const Request& req) {
    const std::string_view target = req.target();
    const std::string_view path = target.substr(0, target.find('?'));
    const unsigned v = req.version();
    // Another name than this server's own: a page of another site whose name
    // resolves here (DNS rebinding) or a name nobody gave.
    const std::string host = Lower(std::string(req[http::field::host]));
    if (req.count(http::field::host) != 1 ||
        std::find(allowedHosts.begin(), allowedHosts.end(), host) == allowedHosts.end())
        return ErrorReply(403, "this server does not answer to that host name", path, v);
    if (req.method() == http::verb::unknown) return ErrorReply(501, "unknown method", path, v);
    if (!IsApi(path)) return std::nullopt;
    // A change asked by another site's page (its Origin) is refused.
    if (req.method() != http::verb::get && req.method() != http::verb::head && req.count(http::field::origin) &&
        req[http::field::origin] != "http://" + host)
        return JsonReply(403, {{"error", "requests from other sites are refused"}}, v);
    if (options.requireToken) {
        std::string given = CookieValue(req[http::field::cookie], tokenCookie);
        const std::string_view auth = req[http::field::authorization];
        if (given.empty() && StartsWith(auth, "Bearer ")) given = std::string(auth.substr(7));
        if (!SameSecret(given, options.token))
            return JsonReply(401, {{"error", "this server needs its access token: open the address it printed at start"}}, v);
    }
    // Only JSON, which no form of another site can send without asking first.
    if (CarriesBody(req.method())) {
        const std::string_view type = req[http::field::content_type];
        if (!beast::iequals(type.substr(0, std::min(type.find(';'), type.size())), "application/json"))
            return JsonReply(415, {{"error", "the body must be JSON (Content-Type: application/json)"}}, v);
    }
    return std::nullopt;
}

Response WebServer::Impl::Handle(const Request& req, const std::string& client) {
    const std::string_view target = req.target();
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    const unsigned v = req.version();
    if (!IsApi(path)) return ServeFile(req, path, query);

    const http::verb method = req.method() == http::verb::head ? http::verb::get : req.method();
    std::vector<std::string> params;
    std::string allow;  // the methods the path takes
    for (const Route& route : ROUTES) {
        if (!Matches(route.pattern, path, params)) continue;
        if (route.method != method) {
            allow += (allow.empty() ? "" : ", ") + std::string(http::to_string(route.method));
            continue;
        }
        const ApiResult result = route.handle(games, {params, req.body(), client});
        Response res = JsonReply(result.status, result.body, v);
        if (!result.contentType.empty()) {
            // A text answer (the PGN) in its own type; it changes with the game.
            res.set(http::field::content_type, result.contentType);
            res.set(http::field::cache_control, "no-store");
            res.body() = result.body.get<std::string>();
        }
        if (req.method() == http::verb::head) {
            res.content_length(res.body().size());
            res.body().clear();
        }
        return res;
    }
    if (allow.empty()) return JsonReply(404, {{"error", "not found"}}, v);
    Response res = JsonReply(405, {{"error", "method not allowed"}}, v);
    res.set(http::field::allow, allow);
    return res;
}

Response WebServer::Impl::ServeFile(const Request& req, std::string_view path, std::string_view query) {
    const unsigned v = req.version();
    // The address printed with its token: the token goes into a cookie the
    // page's script cannot read, and the address bar loses it.
    if (options.requireToken) {
        if (const auto token = QueryValue(query, "token")) {
            if (!SameSecret(*token, options.token)) return TextReply(401, "wrong access token", v);
            Response res{http::status::see_other, v};
            res.set(http::field::location, "/");
            res.set(http::field::set_cookie, tokenCookie + "=" + options.token + "; Path=/; HttpOnly; SameSite=Strict");
            return res;
        }
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return TextReply(405, "method not allowed", v);
    const auto notFound = [v] { return TextReply(404, "not found", v); };
    std::string decoded;
    if (!PercentDecode(path, decoded) || rootCanonical.empty()) return notFound();
    // No dot segments and no hidden files; then the file, with every link
    // resolved, must still lie inside the page's folder.
    fs::path relative;
    for (std::size_t at = 0; at < decoded.size();) {
        const std::size_t end = std::min(decoded.find('/', at), decoded.size());
        const std::string segment = decoded.substr(at, end - at);
        at = end + 1;
        if (segment.empty()) continue;
        if (segment.front() == '.' || segment.find('\\') != std::string::npos) return notFound();
        relative /= segment;
    }
    if (decoded.empty() || decoded.back() == '/') relative /= "index.html";
    std::error_code ec;
    const fs::path file = fs::canonical(rootCanonical / relative, ec);
    if (ec) return notFound();
    const auto [rootEnd, fileAt] = std::mismatch(rootCanonical.begin(), rootCanonical.end(), file.begin(), file.end());
    if (rootEnd != rootCanonical.end() || fileAt == file.end()) return notFound();
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return notFound();
    struct stat st;
    std::string content;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (16 << 20)) {
        close(fd);
        return notFound();
    }
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    content.resize(got);
    Response res{http::status::ok, v};
    res.set(http::field::content_type, MimeType(file));
    if (req.method() == http::verb::head) {
        res.content_length(content.size());
    } else {
        res.body() = std::move(content);
    }
    return res;
}

WebServer::WebServer(const ServerOptions& options, GameTable& games, const std::string& webRoot)
    : impl_(std::make_unique<Impl>(options, games, webRoot)) {}

WebServer::~WebServer() {
    Stop();
    impl_->workers.join();
}

bool WebServer::Listen(std::string& error) {
    Impl& s = *impl_;
    boost::system::error_code ec;
    tcp::resolver resolver(s.ioc);
    std::string host = s.options.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto endpoints = resolver.resolve(host, std::to_string(s.options.port),
                                            tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (ec) return error = "cannot resolve " + s.options.host + ": " + ec.message(), false;
    for (const auto& entry : endpoints) {
        tcp::acceptor acceptor(s.ioc);
        acceptor.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
        // No SO_REUSEPORT: a second server on the same port must fail, not
        // silently share the connections.
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
        fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
        acceptor.bind(entry.endpoint(), ec);
        if (ec) continue;
        acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) continue;
        s.acceptor = std::move(acceptor);
        s.port = s.acceptor.local_endpoint().port();
        s.allowedHosts = AllowedHosts(s.options.host, s.port, s.options.allowHosts);
        s.tokenCookie = "tevra_token_" + std::to_string(s.port);
        return true;
    }
    error = "cannot listen on " + s.options.host + " port " + std::to_string(s.options.port) +
            (ec ? ": " + ec.message() : std::string());
    return false;
}

int WebServer::Port() const { return impl_->port; }

void WebServer::Run() {
    impl_->Accept();
    std::thread second([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    second.join();
}

void WebServer::Stop() { impl_->ioc.stop(); }

}  // namespace tevra::web
