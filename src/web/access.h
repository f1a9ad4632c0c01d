// Who may ask tevra-web anything: the host names it answers to, the access
// token, and the address it prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tevra::web {

struct ServerOptions;

std::string Lower(std::string s);
bool StartsWith(std::string_view s, std::string_view prefix);

// Whether `host` (an address to listen on) is this machine's loopback.
bool IsLoopback(const std::string& host);
// Whether `host` is the wildcard address of IPv4 or IPv6.
bool IsWildcard(const std::string& host);

// The Host header values a request may carry when the server listens on
// `host`:`port`: loopback's three names, the listening address when it is a
// specific one, this machine's addresses when it is the wildcard, and the
// names given; each with the port (and bare too on port 80). Lower case.
std::vector<std::string> AllowedHosts(const std::string& host, int port, const std::vector<std::string>& names);

// The address a person should open, as printed at start: under a token
// made here, the page's path /TOKEN/ (a token given is not printed).
std::string PublicUrl(const ServerOptions& options, int port);

// A token fit for a path segment, and long enough not to be guessed.
bool GoodToken(const std::string& token);
// A fresh random token (48 hexadecimal digits).
std::string NewToken();
// Whether two strings are equal, in a time that depends on their lengths only.
bool SameSecret(const std::string& a, const std::string& b);

// Percent-decoding of a path; false on a malformed escape or a NUL.
bool PercentDecode(std::string_view in, std::string& out);

}  // namespace tevra::web
