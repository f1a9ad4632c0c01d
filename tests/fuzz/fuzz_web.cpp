// Fuzz target for tevra-web's request handling: requests built from the fuzz
// input go over loopback HTTP to two servers run in this process, one open
// and one under a token, both serving a page folder made for the run (files,
// a FIFO, a folder, a hidden file, links inside and out). After every
// exchange:
//   - a reply comes (a FIFO or anything else that could hold a worker fails
//     by the deadline), and exactly one for the request: its body, when it
//     is framed otherwise than by Content-Length or by chunked alone, is
//     refused (400, 501), never read as the next request;
//   - no 5xx but 501 (a method HTTP does not know, a transfer coding);
//   - another host name than loopback's own (a look-alike too), none or two
//     is refused (403) on every path before anything else is read;
//   - only GET and HEAD are answered with a file, and only a regular file of
//     the page's folder reached without leaving it, its bytes as they are;
//     under the token, only below /TOKEN/; nothing outside, hidden or not a
//     regular file is ever served.
//
// Each request is a few bytes, in this order:
//   m  method (m & 7: GET, HEAD, POST, PUT, DELETE, OPTIONS, an unknown one,
//      GET over HTTP/1.0); Host ((m >> 3) & 7); the server (m >> 6 & 1:
//      under the token); Connection: close (m >> 7)
//   p  path (p % NPATHS; a raw path then takes a length n and n bytes); under
//      the token, its prefix (p >> 6: the token, none, a wrong one, the token
//      without the slash)
//   f  the framing of a body that is itself a whole request (f % 8, see
//      FRAMINGS; a raw Transfer-Encoding then takes a length n and n bytes)
// The HTTP parsing itself is Boost.Beast's; the screening, the framing
// rules, the token's path and the page's files are ours.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server.h"

namespace {

using namespace tevra::web;
namespace fs = std::filesystem;

const std::string TOKEN = "fuzz-token-0123456789";
const std::string SECRET = "SECRET-not-to-be-served";
const std::string SMUGGLED = "SMUGGLED-request-answered";

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_web: %s\n", what.c_str());
    std::abort();
}

int ports[2];                   // the open server's, the token server's
std::vector<std::string> pages;  // the bytes of every file that may be served

// --- the input ---

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    std::string Raw() {
        const size_t n = std::min<size_t>(Byte(), size - pos);
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
};

// --- HTTP over loopback ---

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fault("no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        if (errno != EINTR) Fault("cannot connect");
    return fd;
}

void SendAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // the server may close early (a refusal)
        done += static_cast<size_t>(w);
    }
    // No half-close: the server would take it for a client gone. The last
    // request always asks to be closed.
}

// Everything the server sends until it closes. libFuzzer's timer signal may
// land in this thread: EINTR is no failure.
std::string ReceiveAll(int fd, const std::string& what) {
    std::string bytes;
    char buf[65536];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) Fault(what + ": the connection not ended within 30 s");
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        bytes.append(buf, static_cast<size_t>(r));
    }
    close(fd);
    return bytes;
}

struct Reply {
    int status = 0;
    std::string body;  // as far as the bytes go
};

// The replies in what one connection received, each by its Content-Length.
std::vector<Reply> Replies(const std::string& bytes, bool firstIsHead) {
    std::vector<Reply> replies;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes.compare(at, 9, "HTTP/1.1 ") != 0 && bytes.compare(at, 9, "HTTP/1.0 ") != 0)
            Fault("not a reply at byte " + std::to_string(at) + ": " + bytes.substr(at, 80));
        Reply reply;
        reply.status = std::atoi(bytes.c_str() + at + 9);
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) Fault("a reply's header without its end");
        const std::string header = bytes.substr(at, end - at);
        size_t length = 0;
        const size_t cl = header.find("\r\nContent-Length: ");
        if (cl != std::string::npos && !(firstIsHead && replies.empty()))
            length = std::strtoul(header.c_str() + cl + 18, nullptr, 10);
        reply.body = bytes.substr(end + 4, length);
        replies.push_back(reply);
        at = end + 4 + length;
    }
    return replies;
}

// --- the request ---

const char* const METHODS[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "BREW", "GET"};

const char* const PATHS[] = {
    "/", "/index.html", "/a.js", "/sub/b.css", "/sub/", "/alias.html", "/pipe", "/dir", "/dir/",
    "/.hidden", "/out/secret.txt", "/secret.txt", "/sub/up/index.html", "/sub/up/../../secret.txt",
    "/%2e%2e/secret.txt", "/sub/%2e%2e/index.html", "/nothing", "/index.html?x=1", "/a.js%00", "/%zz",
    "//index.html", "/sub/up", "/INDEX.HTML", "*",
};
constexpr size_t NPATHS = sizeof PATHS / sizeof PATHS[0] + 1;  // the last: raw bytes

// How the first request's body (itself a whole request) is framed.
enum Framing { LENGTH, CHUNKED, GZIP, CHUNKED_IDENTITY, CHUNKED_AND_LENGTH, TWO_CODINGS, NONE, RAW_CODING };

std::string Chunked(const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return std::string(size) + body + "\r\n0\r\n\r\n";
}

// The host names a request may carry, by the input's choice; true: allowed.
std::pair<std::string, bool> HostField(unsigned choice, int port) {
    const std::string p = std::to_string(port);
    switch (choice) {
        case 0: return {"Host: 127.0.0.1:" + p + "\r\n", true};
        case 1: return {"Host: LocalHost:" + p + "\r\n", true};
        case 2: return {"Host: [::1]:" + p + "\r\n", true};
        case 3: return {"Host: attacker.example:" + p + "\r\n", false};
        case 4: return {"Host: 127.0.0.1.attacker.example:" + p + "\r\n", false};
        case 5: return {"Host: 127.0.0.1:" + std::to_string(port + 1) + "\r\n", false};
        case 6: return {"", false};
        default: return {"Host: 127.0.0.1:" + p + "\r\nHost: attacker.example\r\n", false};
    }
}

bool IsChunkedAlone(std::string value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (value.size() != 7) return false;
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "chunked";
}

// A raw path as a request line can carry it: no line ends or spaces (they
// would make requests of the fuzzer's own), nothing naming the smuggled file.
std::string CleanPath(std::string raw) {
    // No blank or control byte: the request line must still read as one,
    // or the server cannot know a HEAD's reply takes no body.
    for (char& c : raw)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') c = 'x';
    if (raw.empty() || raw.front() != '/') raw.insert(0, "/");
    std::string decoded;
    if (PercentDecode(raw, decoded) && decoded.find("muggled") != std::string::npos) return "/";
    return raw;
}

void OneRequest(Input& in) {
    const uint8_t m = in.Byte();
    const uint8_t p = in.Byte();
    const uint8_t f = in.Byte();
    const unsigned methodIndex = m & 7;
    const std::string method = METHODS[methodIndex];
    const bool http10 = methodIndex == 7;
    const bool guarded = (m >> 6) & 1;
    const bool closeFirst = m >> 7;
    const int port = ports[guarded];
    const auto [host, allowedHost] = HostField((m >> 3) & 7, port);

    std::string path = p % NPATHS == NPATHS - 1 ? CleanPath(in.Raw()) : PATHS[p % NPATHS];
    bool tokenRight = !guarded;
    if (guarded) {
        switch (p >> 6) {
            case 0: path = "/" + TOKEN + (path == "*" ? "/" : path); tokenRight = true; break;
            case 1: break;
            case 2: path = "/" + TOKEN.substr(1) + "x" + path; break;
            default: path = "/" + TOKEN; break;
        }
    }

    // The body is a request of its own for the one file no path names: if
    // it is ever answered, a body was read as a request.
    const std::string smuggled = "GET /smuggled.txt HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    const Framing framing = static_cast<Framing>(f % 8);
    std::string fields, body;
    std::string rawCoding;
    switch (framing) {
        case LENGTH: fields = "Content-Length: " + std::to_string(smuggled.size()) + "\r\n"; body = smuggled; break;
        case CHUNKED: fields = "Transfer-Encoding: chunked\r\n"; body = Chunked(smuggled); break;
        case GZIP: fields = "Transfer-Encoding: gzip\r\n"; body = smuggled; break;
        case CHUNKED_IDENTITY: fields = "Transfer-Encoding: chunked, identity\r\n"; body = smuggled; break;
        case CHUNKED_AND_LENGTH:
            fields = "Transfer-Encoding: chunked\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n";
            body = smuggled;
            break;
        case TWO_CODINGS: fields = "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"; body = Chunked(smuggled); break;
        case NONE: break;
        case RAW_CODING:
            rawCoding = in.Raw();
            for (char& c : rawCoding)
                if (c == '\r' || c == '\n' || c == '\0') c = ' ';
            fields = "Transfer-Encoding: " + rawCoding + "\r\n";
            body = IsChunkedAlone(rawCoding) ? Chunked(smuggled) : smuggled;
            break;
    }
    const bool framingRefused = framing == GZIP || framing == CHUNKED_IDENTITY || framing == CHUNKED_AND_LENGTH ||
                                framing == TWO_CODINGS || (framing == RAW_CODING && !IsChunkedAlone(rawCoding)) ||
                                (http10 && framing != LENGTH && framing != NONE);

    // Then, unless the first asked to close, a last request that does: the
    // connection ends either way.
    std::string bytes = method + " " + path + (http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n") + host + fields +
                        (closeFirst ? "Connection: close\r\n" : "") + "\r\n" + body;
    if (!closeFirst)
        bytes += "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
    const std::string what = method + " " + path.substr(0, 80) + " (framing " + std::to_string(framing) + ")";

    const int fd = Connect(port);
    SendAll(fd, bytes);
    const std::vector<Reply> replies = Replies(ReceiveAll(fd, what), method == "HEAD");
    if (replies.empty()) Fault(what + ": no reply");
    const Reply& r = replies.front();
    const std::string status = std::to_string(r.status);

    for (const Reply& reply : replies) {
        if (reply.body.find(SECRET) != std::string::npos) Fault(what + ": a file outside the page's was served");
        if (reply.body.find(SMUGGLED) != std::string::npos && framing != NONE)
            Fault(what + ": a request's body was read as a request");
        if (reply.status >= 500 && reply.status != 501) Fault(what + ": status " + std::to_string(reply.status));
    }
    if (framingRefused && r.status != 400 && r.status != 501)
        Fault(what + ": a body framed otherwise than by chunked alone answered " + status);
    if (framingRefused && replies.size() != 1) Fault(what + ": the connection went on after a framing refused");
    // Nothing is read beyond an unreadable header, an oversized one or a
    // framing refused; then the host name decides.
    const bool unread = r.status == 400 || r.status == 431 || (r.status == 501 && framingRefused);
    if (!allowedHost && !unread && r.status != 403) Fault(what + ": another host name answered " + status);
    if (r.status == 200) {
        if (!allowedHost || (method != "GET" && method != "HEAD")) Fault(what + ": answered 200");
        if (!tokenRight) Fault(what + ": a file served without the token");
        if (method == "GET" && std::find(pages.begin(), pages.end(), r.body) == pages.end())
            Fault(what + ": a body that is no file of the page's: " + r.body.substr(0, 80));
    }
    if (allowedHost && !unread && r.status != 403 && methodIndex >= 2 && methodIndex <= 5 && r.status != 405)
        Fault(what + ": a method that changes answered " + status);
    if (r.status == 308 && !(guarded && path == "/" + TOKEN)) Fault(what + ": a redirection");
}

// The page folder of this run, with what must never be served beside it.
std::string MakeRoot() {
    char pattern[] = "/tmp/tevra-fuzz-web-XXXXXX";
    if (!mkdtemp(pattern)) Fault("no temporary folder");
    const fs::path top = pattern, root = top / "web";
    fs::create_directories(root / "sub");
    fs::create_directories(root / "dir");
    const auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file) << text; };
    write(root / "index.html", "<!doctype html><title>page</title>");
    write(root / "a.js", "export const a = 1\n");
    write(root / "sub" / "b.css", "body { color: black }\n");
    write(root / "smuggled.txt", SMUGGLED);
    write(root / ".hidden", SECRET);
    write(top / "secret.txt", SECRET);
    pages = {"<!doctype html><title>page</title>", "export const a = 1\n", "body { color: black }\n", SMUGGLED};
    if (mkfifo((root / "pipe").c_str(), 0600) != 0) Fault("no FIFO");
    fs::create_symlink(top, root / "out");
    fs::create_symlink(top / "secret.txt", root / "secret.txt");
    fs::create_symlink("index.html", root / "alias.html");
    fs::create_symlink("..", root / "sub" / "up");
    return root.string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string root = MakeRoot();
    for (int guarded = 0; guarded < 2; guarded++) {
        ServerOptions options;
        options.port = 0;
        if (guarded) {
            options.requireToken = true;
            options.token = TOKEN;
            options.tokenGiven = true;
        }
        SettleOptions(options);
        auto* server = new WebServer(options, root);  // never destroyed: its threads serve to the end
        std::string error;
        if (!server->Listen(error)) Fault(error);
        ports[guarded] = server->Port();
        // Connections are taken as soon as it listens; Run serves them.
        std::thread([server] { server->Run(); }).detach();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    while (in.More()) OneRequest(in);
    return 0;
}
