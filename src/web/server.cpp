#include "reply.h"  // first: Beast's configuration

#include "server.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>  // Asio 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include "static_files.h"

namespace tevra::web {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct WebServer::Impl {
    Impl(const ServerOptions& o, const std::string& root) : options(o), webRoot(root), workers(4) {
        std::error_code ec;
        rootCanonical = fs::canonical(webRoot, ec);
    }

    ServerOptions options;
    std::string webRoot;
    fs::path rootCanonical;
    std::vector<std::string> allowedHosts;
    int port = 0;
    // Before the I/O context: the sessions it still holds count down as it ends.
    std::atomic<std::size_t> connections{0};  // sessions being served
    std::atomic<std::size_t> refusing{0};     // connections being told no
    // Sessions by client, so that one client cannot take every place: an
    // IPv4 address, or an IPv6 address's /64 (what one network is given).
    std::mutex clientsMutex;
    std::unordered_map<std::string, std::size_t> clientConnections;
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptPause{ioc};

    void Accept();
    // A session's place for `client`, if it has one left; FreePlace gives it back.
    bool TakePlace(const std::string& client);
    void FreePlace(const std::string& client);
    Response Handle(const Request& req);
    std::optional<Response> Screen(const Request& req);
    void Secure(Response& res);
};

namespace {

// The status a request's body framing is refused with (RFC 9112 6.1, 6.3),
// 0 when it is one this server reads as any other reader of it would: no
// Transfer-Encoding, or exactly `chunked` (once, alone, in HTTP/1.1, without
// Content-Length). Any other would leave its body to be read as the next
// request by one reader and not by another (request smuggling); the
// connection is closed after the refusal.
int FramingRefusal(const Request& req) {
    if (req.count(http::field::transfer_encoding) == 0) return 0;
    if (req.count(http::field::transfer_encoding) > 1 || req.count(http::field::content_length) ||
        req.version() < 11)
        return 400;
    std::string_view codings = req[http::field::transfer_encoding];
    bool chunked = false;
    while (!codings.empty()) {
        const std::size_t end = std::min(codings.find(','), codings.size());
        std::string_view coding = codings.substr(0, end);
        codings.remove_prefix(std::min(end + 1, codings.size()));
        while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
        while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
        if (!beast::iequals(coding, "chunked")) return 501;
        if (chunked) return 400;  // chunked twice
        chunked = true;
    }
    return chunked ? 0 : 400;
}

// One connection: reads requests under deadlines, hands each to a worker,
// writes the reply. Everything here runs on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // `place`: the client whose place it holds (TakePlace); none: refused.
    Session(tcp::socket socket, WebServer::Impl* server, std::optional<std::string> place)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server), place_(std::move(place)),
          refusing_(!place_) {}
    ~Session() {
        if (place_) server_->FreePlace(*place_);
        (refusing_ ? server_->refusing : server_->connections)--;
    }

    void Start() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            if (self->refusing_) {
                // Over the cap: told at once, never queued behind the others.
                Response res = TextReply(503, "too many connections; try again in a moment");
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
        head_ = false;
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
        // The request line is in as soon as it is read: a HEAD's answer has
        // no body, whatever comes after.
        head_ = parser_->get().method() == http::verb::head;
        if (timedOut_) {
            // Idle between requests: closed without a word.
            if (!parser_->got_some() && buffer_.size() == 0) return Close();
            return Send(TextReply(408, "the request took too long"), true);
        }
        if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted)
            return Close();
        if (ec == http::error::header_limit)
            return Send(TextReply(431, "request header too large"), true);
        if (ec == http::error::body_limit) {
            // A Content-Length over the limit fails the header's read, before
            // the header was screened: a foreign host still gets its 403.
            if (auto refusal = server_->Screen(parser_->get())) return Send(std::move(*refusal), true);
            return Send(TextReply(413, "request body too large"), true);
        }
        Send(TextReply(400, "bad request"), true);
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return ReadFailed(ec);
        const Request& req = parser_->get();
        head_ = req.method() == http::verb::head;
        if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > MAXHEADERFIELDS)
            return Send(TextReply(431, "too many header fields"), true);
        if (const int refused = FramingRefusal(req))
            return Send(TextReply(refused, refused == 501 ? "transfer coding not understood" : "bad message framing"), true);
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

    // The handler runs on a worker: the I/O threads never wait for a file.
    void Dispatch() {
        NoDeadline();
        auto req = std::make_shared<Request>(parser_->release());
        net::post(server_->workers, [self = shared_from_this(), req] {
            Response res;
            try {
                res = self->server_->Handle(*req);
            } catch (const std::exception&) {
                res = TextReply(500, "internal error");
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
        server_->Secure(res);
        if (!res.has_content_length()) res.prepare_payload();
        // A reply to HEAD says how long its body is, and sends none.
        if (head_) res.body().clear();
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
    bool head_ = false;  // the request being answered is a HEAD
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    WebServer::Impl* server_;
    std::shared_ptr<Response> reply_;
    std::optional<std::string> place_;
    bool refusing_;
    Clock::time_point requestDeadline_;
    std::array<char, 16384> scratch_;
};

// Whose connection this is, for the cap of each client: the remote address,
// a v4 client of a dual-stack socket as over IPv4, and of an IPv6 address its
// /64, the least a network is given (one attacker holds all of it).
std::string ClientOf(const tcp::socket& socket) {
    boost::system::error_code ec;
    auto address = socket.remote_endpoint(ec).address();
    if (ec) return "?";
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    if (address.is_v4()) return address.to_string();
    auto bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return net::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace

bool WebServer::Impl::TakePlace(const std::string& client) {
    std::lock_guard<std::mutex> lock(clientsMutex);
    std::size_t& held = clientConnections[client];
    if (held >= options.connectionsPerClient) return false;
    held++;
    return true;
}

void WebServer::Impl::FreePlace(const std::string& client) {
    std::lock_guard<std::mutex> lock(clientsMutex);
    const auto it = clientConnections.find(client);
    if (it != clientConnections.end() && --it->second == 0) clientConnections.erase(it);
}

void WebServer::Impl::Accept() {
    acceptor.async_accept(net::make_strand(ioc), [self = this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
        if (!ec) {
            // Over the cap, or over its client's share of it: told no.
            std::string client = ClientOf(socket);
            if (self->connections < self->options.maxConnections && self->TakePlace(client)) {
                self->connections++;
                std::make_shared<Session>(std::move(socket), self, std::move(client))->Start();
            } else if (self->refusing < self->options.maxConnections) {
                self->refusing++;
                std::make_shared<Session>(std::move(socket), self, std::nullopt)->Start();
            }
            // Beyond that the socket closes here at once.
            return self->Accept();
        }
        // Out of descriptors or memory: a pause instead of a busy loop.
        self->acceptPause.expires_after(std::chrono::milliseconds(50));
        self->acceptPause.async_wait([self](beast::error_code) { self->Accept(); });
    });
}

void WebServer::Impl::Secure(Response& res) {
    res.set("Content-Security-Policy",
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    res.set("X-Frame-Options", "DENY");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
}

// What can be refused from the header alone, before any body is read.
std::optional<Response> WebServer::Impl::Screen(const Request& req) {
    const unsigned v = req.version();
    // Another name than this server's own: a page of another site whose name
    // resolves here (DNS rebinding) or a name nobody gave.
    const std::string host = Lower(std::string(req[http::field::host]));
    if (req.count(http::field::host) != 1 ||
        std::find(allowedHosts.begin(), allowedHosts.end(), host) == allowedHosts.end())
        return TextReply(403, "this server does not answer to that host name", v);
    if (req.method() == http::verb::unknown) return TextReply(501, "unknown method", v);
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        Response res = TextReply(405, "method not allowed", v);
        res.set(http::field::allow, "GET, HEAD");
        return res;
    }
    return std::nullopt;
}

// Under a token the page lies at /TOKEN/, and nothing is served elsewhere.
// The page's own addresses are relative, so every request of it carries the
// token in its path: no cookie, which a browser would send to every port of
// the host, and no script holds it. Referrer-Policy keeps it out of what
// the page asks of others.
Response WebServer::Impl::Handle(const Request& req) {
    const std::string_view target = req.target();
    std::string_view path = target.substr(0, target.find('?'));
    if (options.requireToken) {
        const std::size_t end = path.find('/', 1);
        const std::string given(path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
        if (!SameSecret(given, options.token))
            return TextReply(403, "this room's page is at the address its server printed", req.version());
        if (end == std::string_view::npos) {
            Response res{http::status::permanent_redirect, req.version()};
            res.set(http::field::location, "/" + options.token + "/");
            return res;
        }
        path.remove_prefix(end);
    }
    return ServeFile(rootCanonical, req, path);
}

WebServer::WebServer(const ServerOptions& options, const std::string& webRoot)
    : impl_(std::make_unique<Impl>(options, webRoot)) {}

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
