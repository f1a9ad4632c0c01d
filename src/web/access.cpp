/*
 * Turns the listening address into the Host values a request may carry and the URL to print, and
 * makes, checks and compares access tokens. AllowedHosts and PublicUrl both test the address with
 * IsWildcard and replace a wildcard with what getifaddrs reports, so their results reflect the
 * interfaces up at the time of the call. Nothing is kept between calls. NewToken reports failure
 * by throwing, PercentDecode by returning false.
 */
#include "access.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/random.h>

#include "options.h"

namespace tevra::web {

namespace {

// A host as it stands in a URL or a Host header: IPv6 literals in brackets.
std::string UrlHost(const std::string& host) {
    // The search comes first, so front() is not reached on an empty string. A host that has its
    // brackets already passes through unchanged.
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
        // An interface may have no address at all, so the null test must come before sa_family is
        // read.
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

}  // namespace

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool GoodToken(const std::string& token) {
    return token.size() >= 16 && token.size() <= 256 && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~';
           });
}

std::string NewToken() {
    unsigned char bytes[24];
    for (std::size_t got = 0; got < sizeof bytes;) {
        // getrandom may fill only part of the request or be interrupted by a signal, so the loop
        // asks for the rest.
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

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    volatile unsigned char diff = 0;
    // Differences are gathered without leaving the loop early; volatile keeps the compiler from
    // adding such an exit.
    for (std::size_t i = 0; i < a.size(); i++) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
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
        // Browsers leave the default HTTP port out of the Host header.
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
    if (options.requireToken && !options.tokenGiven) url += options.token + "/";
    return url;
}

bool PercentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); i++) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // "%4" fails here (0 + 2 >= 2) while "%41" passes. Testing both digits first also keeps
        // stoi from throwing.
        if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
        // Together with the loop's own step this passes the whole escape, so output is not decoded
        // twice: "%2541" gives "%41".
        i += 2;
    }
    return out.find('\0') == std::string::npos;
}

}  // namespace tevra::web
