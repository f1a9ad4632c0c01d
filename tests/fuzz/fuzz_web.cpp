// Fuzz target for tevra-web's request handling: requests built from the fuzz
// input go over loopback HTTP to the server's own routes and game table, run
// in this process, with real program processes behind the games (this build's
// tevra-fuzz-web-motore: the program searching to depth 3, without the
// address sanitizer). After every request the reply and the games are checked:
//   - no 5xx, except 503 when a game is asked for with the table full and
//     501 for a method HTTP does not know;
//   - an API reply is a JSON object (with "error" on a 4xx), none on 204;
//   - another host name than loopback's own (a look-alike too) is refused on
//     every path, another site's Origin on every change, a change without a
//     JSON body's Content-Type too (415), all before any route runs;
//   - one client address holds at most its quota of games (429), the table
//     at most its cap (503);
//   - every game in a reply agrees with its moves replayed through the engine
//     library (legal, FEN, check, turn, status, the legal moves offered);
//   - an accepted move adds the person's move in its canonical form and the
//     program's reply; a take-back drops the person's last move and the
//     reply to it, and is refused only with nothing to take back or, for an
//     ended game, no place for it (503, 429); a resignation ends a game going
//     on; a leaving page's game stays until the sweep; the PGN is the game's;
//     a refused request leaves the game as it was; an ended game is gone;
//     the table holds exactly the games known to be open;
//   - no file outside the page's folder is served.
//
// Each request is a few bytes, in this order:
//   m  method (m & 7: GET, POST, DELETE, HEAD, PUT, OPTIONS, an unknown one,
//      or 7: a special step, see below); Host and Origin ((m >> 3) & 7);
//      Content-Type (m >> 6)
//   p  path (p % NPATHS), its game (p / NPATHS, among the open ones), its
//      client address (p >> 7: 127.0.0.1 or 127.0.0.2); a raw path then
//      takes a length n and n raw bytes
//   b  body (b % NBODIES); some bodies then take a byte k ("the k-th legal
//      move") or a length n and n raw bytes
// Special steps (m & 7 == 7), by (m >> 3) & 1: a move on one connection and
// the game's deletion on another at once (byte p: its game, byte k: the
// move); or the idle sweep, which ends every game not waiting for a move (the
// idle timeout here is below zero).
// The HTTP parsing itself is Boost.Beast's; the screening, the routes and
// the game table are ours.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "games.h"
#include "rules.h"
#include "server.h"

namespace {

using nlohmann::json;
using namespace tevra::web;

constexpr std::size_t MAXGAMES = 3;
constexpr std::size_t PERCLIENT = 2;
const char* const CLIENTS[] = {"127.0.0.1", "127.0.0.2"};

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_web: %s\n", what.c_str());
    std::abort();
}

GameTable* table = nullptr;
int port = 0;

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

// From `client`, one of loopback's addresses: the server counts games by it.
int Connect(unsigned client = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fault("no socket");
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, CLIENTS[client], &from.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) Fault("cannot bind to a loopback address");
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
        if (w <= 0) return;  // the server may close early (a body too large)
        done += static_cast<size_t>(w);
    }
    // No half-close: the server would take it for a client gone and answer
    // nothing. Every request says how long it is and asks to be closed.
}

struct Reply {
    int status = 0;  // 0: the server closed without a reply
    std::string body;
};

// Reads one reply: to the end of its body by its length, since a request the
// server could not read keeps the connection open for the next one.
// libFuzzer's timer signal may land in this thread: EINTR is no failure.
Reply Receive(int fd, const std::string& what, bool head = false) {
    std::string bytes;
    char buf[65536];
    size_t want = std::string::npos;  // the whole reply's length, once known
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bytes.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) Fault(what + ": no reply within 30 s");
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        bytes.append(buf, static_cast<size_t>(r));
        const size_t end = bytes.find("\r\n\r\n");
        if (want == std::string::npos && end != std::string::npos) {
            const size_t at = bytes.find("\r\nContent-Length: ");
            const size_t length = at < end && !head ? std::strtoul(bytes.c_str() + at + 18, nullptr, 10) : 0;
            want = end + 4 + length;
        }
    }
    close(fd);
    Reply reply;
    if (bytes.rfind("HTTP/1.1 ", 0) != 0) return reply;
    reply.status = std::atoi(bytes.c_str() + 9);
    const size_t end = bytes.find("\r\n\r\n");
    if (end != std::string::npos) reply.body = bytes.substr(end + 4);
    return reply;
}

std::string Request(const std::string& method, const std::string& path, const std::string& headers,
                    const std::string& body) {
    return method + " " + path + " HTTP/1.1\r\n" + headers + "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string OwnHost() { return "127.0.0.1:" + std::to_string(port); }

Reply Exchange(const std::string& method, const std::string& path, const std::string& headers,
               const std::string& body, unsigned client = 0) {
    const int fd = Connect(client);
    SendAll(fd, Request(method, path, headers, body));
    return Receive(fd, method + " " + path.substr(0, 80), method == "HEAD");
}

Reply Plain(const std::string& method, const std::string& path, const std::string& body = "") {
    return Exchange(method, path, "Host: " + OwnHost() + "\r\n", body);
}

// --- the games this input has opened ---

struct Known {
    std::vector<std::string> ids;  // open games, oldest first
    std::map<std::string, json> last;  // each one's last reply
    std::map<std::string, unsigned> owner;  // the client that opened each

    // The games under way the client opened: only they count against its quota.
    size_t LiveOwnedBy(unsigned client) const {
        return static_cast<size_t>(std::count_if(owner.begin(), owner.end(), [&](const auto& o) {
            const auto g = last.find(o.first);
            return o.second == client && g != last.end() && g->second["status"] == "playing";
        }));
    }
    std::string Pick(unsigned which) const {
        return ids.empty() ? "0123456789abcdef0123456789abcdef" : ids[which % ids.size()];
    }
    void Forget(const std::string& id) {
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        last.erase(id);
        owner.erase(id);
    }
    void Remember(const json& game) {
        const std::string id = game["id"];
        if (!last.count(id)) ids.push_back(id);
        last[id] = game;
    }
};

bool IsHexId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

json ParseJson(const Reply& reply, const std::string& what) {
    json j = json::parse(reply.body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        Fault(what + ": status " + std::to_string(reply.status) + " with a body that is not a JSON object: " +
              reply.body.substr(0, 200));
    return j;
}

// A game as the server shows it against the engine library's own view of its moves.
void CheckGame(const json& g) {
    auto fail = [&](const std::string& why) { Fault("game " + g.dump() + ": " + why); };
    for (const char* key : {"id", "side", "status", "turn", "fen"})
        if (!g.contains(key) || !g[key].is_string()) fail(std::string("no string \"") + key + "\"");
    for (const char* key : {"yourTurn", "check"})
        if (!g.contains(key) || !g[key].is_boolean()) fail(std::string("no boolean \"") + key + "\"");
    for (const char* key : {"moves", "legalMoves"})
        if (!g.contains(key) || !g[key].is_array()) fail(std::string("no list \"") + key + "\"");
    if (!IsHexId(g["id"])) fail("a malformed id");
    const std::vector<std::string> moves = g["moves"];
    PositionInfo info;
    size_t refused = 0;
    if (!AnalysePosition(moves, info, &refused)) fail("move " + std::to_string(refused) + " is not legal");
    const std::string status = g["status"];
    const bool resigned = status == "resigned" && info.status == "playing";
    if (status != info.status && !resigned) fail("status " + status + ", expected " + info.status);
    if (status == "draw" && g["reason"] != json(info.drawReason)) fail("draw reason " + info.drawReason + " expected");
    if (g["fen"] != json(info.fen)) fail("FEN " + info.fen + " expected");
    if (g["turn"] != (info.whiteToMove ? "white" : "black")) fail("the wrong turn");
    if (g["check"] != info.inCheck) fail("the wrong check flag");
    const bool yourTurn = status == "playing" && g["turn"] == g["side"];
    if (g["yourTurn"] != yourTurn) fail("the wrong yourTurn");
    if (g["legalMoves"] != json(yourTurn ? info.legalMoves : std::vector<std::string>{}))
        fail("the wrong legal moves");
    if ((status == "checkmate" || resigned) != g.contains("winner"))
        fail("a winner without a mate or a resignation, or none with one");
    if (status == "checkmate" && g["winner"] == g["turn"]) fail("the mated side wins");
    if (resigned && g["winner"] == g["side"]) fail("the side that resigned wins");
    // The program moves whenever it is its turn in a game going on.
    if (status == "playing" && !yourTurn) fail("the program's turn, and it has not moved");
}

// The games under way among those known: only they take a place.
size_t Live(const Known& known) {
    return static_cast<size_t>(std::count_if(known.last.begin(), known.last.end(),
                                             [](const auto& g) { return g.second["status"] == "playing"; }));
}

// The table holds exactly the games this input knows to be open.
void CheckTable(Known& known) {
    if (table->Size() != known.ids.size())
        Fault("the table holds " + std::to_string(table->Size()) + " games, " +
              std::to_string(known.ids.size()) + " known");
    if (Live(known) > MAXGAMES) Fault("more games under way than allowed");
}

// After a request whose effect we cannot foresee: whatever is gone is
// forgotten, the rest must be as they were.
void Resync(Known& known) {
    for (const std::string& id : std::vector<std::string>(known.ids)) {
        const Reply r = Plain("GET", "/api/games/" + id);
        if (r.status == 404) {
            known.Forget(id);
            continue;
        }
        if (r.status != 200) Fault("GET of an open game: status " + std::to_string(r.status));
        const json g = ParseJson(r, "GET");
        CheckGame(g);
        known.Remember(g);
    }
    CheckTable(known);
}

// --- the request's parts ---

const char* const METHODS[] = {"GET", "POST", "DELETE", "HEAD", "PUT", "OPTIONS", "BREW"};

enum PathKind { API_GAMES, API_GAME, API_MOVES, API_TAKEBACK, API_RESIGN, API_LEAVE, API_PGN, OTHER_API, STATIC, RAW };

struct PathForm {
    const char* text;  // {id}: the chosen game's id; {ID}: the same in capitals
    PathKind kind;
    bool raw;  // raw bytes follow
};

const PathForm PATHS[] = {
    {"/api/games", API_GAMES, false},
    {"/api/games/{id}", API_GAME, false},
    {"/api/games/{id}/moves", API_MOVES, false},
    {"/api/games/{ID}", OTHER_API, false},
    {"/api/games/{id}0", OTHER_API, false},
    {"/api/games/{id}/moves/", OTHER_API, false},
    {"/api/games/", OTHER_API, false},
    {"/api/games/{id}?x=1&y", API_GAME, false},
    {"/api/games/{id}{id}", OTHER_API, false},
    {"/api/", OTHER_API, false},
    {"/", STATIC, false},
    {"/../../../../../../etc/passwd", STATIC, false},
    {"/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", STATIC, false},
    {"/", RAW, true},
    {"/api/games/", RAW, true},
    {"/api/games/{id}/", RAW, true},
    // Last, so that the inputs written before them keep their paths.
    {"/api/games/{id}/takeback", API_TAKEBACK, false},
    {"/api/games/{id}/resign", API_RESIGN, false},
    {"/api/games/{id}/leave", API_LEAVE, false},
    {"/api/games/{id}/pgn", API_PGN, false},
    {"/api/games/{id}/pgn/", OTHER_API, false},
};
constexpr unsigned NPATHS = sizeof(PATHS) / sizeof(PATHS[0]);

std::string JsonString(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// The k-th legal move the game offers (a common opening move when it offers none).
std::string KthMove(const Known& known, const std::string& id, uint8_t k) {
    const auto it = known.last.find(id);
    if (it == known.last.end() || it->second["legalMoves"].empty()) return "e2e4";
    const auto& legal = it->second["legalMoves"];
    return legal[k % legal.size()];
}

struct Body {
    Body(std::string t, std::string m = {}) : text(std::move(t)), move(std::move(m)) {}
    std::string text;
    std::string move;  // the legal move it names, if it names one as is
};

constexpr unsigned NBODIES = 19;

Body MakeBody(uint8_t b, Input& in, const Known& known, const std::string& id) {
    switch (b % NBODIES) {
        case 0: return {""};
        case 1: return {R"({"side":"white"})"};
        case 2: return {R"({"side":"black"})"};
        case 3: return {R"({"side":"WHITE"})"};
        case 4: return {R"({"side":null,"move":"e2e4"})"};
        case 5: {
            const std::string m = KthMove(known, id, in.Byte());
            return {R"({"move":)" + JsonString(m) + "}", m};
        }
        case 6: {  // a promotion without its letter is the queen's
            std::string m = KthMove(known, id, in.Byte());
            const std::string canonical = m.size() == 5 ? m.substr(0, 4) + "q" : m;
            if (m.size() == 5) m.pop_back();
            return {R"({"move":)" + JsonString(m) + "}", canonical};
        }
        case 7: {
            std::string m = KthMove(known, id, in.Byte());
            for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return {R"({"move":)" + JsonString(m) + "}"};
        }
        case 8: return {R"({"move":"e2e4"})"};
        case 9: return {R"({"move":1234})"};
        case 10: {
            const std::string m = KthMove(known, id, in.Byte());
            return {R"({"move":"a1a1","move":)" + JsonString(m) + "}"};
        }
        case 11: {
            const std::string m = KthMove(known, id, in.Byte());
            return {R"({"side":"white","move":)" + JsonString(m) + R"(,"extra":[1,{"a":null},"\ud83d\ude00"]})", m};
        }
        case 12: return {in.Raw()};
        case 13: return {R"({"move":)" + JsonString(in.Raw()) + "}"};
        case 14: return {std::string(30000, '[') + std::string(30000, ']')};
        case 15: return {R"({"side":"white","pad":")" + std::string(70000, 'x') + "\"}"};
        case 16: return {"[]"};
        case 17: return {R"({"move":"e2e4\u0000"})"};
        default: return {"{\"move\":\"e2\xff\xfe\"}"};
    }
}

void CheckApiReply(const Reply& r, const std::string& what) {
    if (r.status == 204 || r.status == 0) {
        if (!r.body.empty()) Fault(what + ": a body with " + std::to_string(r.status));
        return;
    }
    const json j = ParseJson(r, what);
    if (r.status >= 400 && !(j.contains("error") && j["error"].is_string()))
        Fault(what + ": status " + std::to_string(r.status) + " without an error");
}

// One request of the input, with its checks.
void OneRequest(Input& in, Known& known) {
    const uint8_t m = in.Byte();
    const uint8_t p = in.Byte();
    const unsigned special = m & 7;

    if (special == 7) {
        const std::string id = known.Pick(p);
        if ((m >> 3) & 1) {
            // The sweep: every game here is idle.
            const size_t ended = table->Sweep();
            if (ended != known.ids.size()) Fault("the sweep ended " + std::to_string(ended) + " games");
            for (const std::string& gone : std::vector<std::string>(known.ids)) {
                if (Plain("GET", "/api/games/" + gone).status != 404) Fault("a swept game answers");
                known.Forget(gone);
            }
            CheckTable(known);
            return;
        }
        // A move and the game's end at once.
        const std::string move = KthMove(known, id, in.Byte());
        const int moveFd = Connect();
        SendAll(moveFd, Request("POST", "/api/games/" + id + "/moves",
                                "Host: " + OwnHost() + "\r\nContent-Type: application/json\r\n",
                                R"({"move":")" + move + "\"}"));
        const Reply deleted = Plain("DELETE", "/api/games/" + id);
        const Reply moved = Receive(moveFd, "POST move while ended");
        const bool open = known.last.count(id) > 0;
        if (deleted.status != (open ? 204 : 404)) Fault("DELETE at once: status " + std::to_string(deleted.status));
        CheckApiReply(moved, "POST move while ended");
        if (moved.status == 200) CheckGame(ParseJson(moved, "POST move"));
        else if (moved.status != 404 && moved.status != 422)
            Fault("POST move while ended: status " + std::to_string(moved.status));
        known.Forget(id);
        if (Plain("GET", "/api/games/" + id).status != 404) Fault("an ended game answers");
        CheckTable(known);
        return;
    }

    const std::string method = METHODS[special];
    const PathForm& form = PATHS[p % NPATHS];
    const std::string id = known.Pick(p / NPATHS);
    std::string path = form.text;
    for (size_t at; (at = path.find("{id}")) != std::string::npos;) path.replace(at, 4, id);
    if (const size_t at = path.find("{ID}"); at != std::string::npos) {
        std::string upper = id;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        path.replace(at, 4, upper);
    }
    if (form.raw) path += in.Raw();

    // Host and Origin.
    const unsigned who = (m >> 3) & 7;
    const unsigned client = p >> 7;
    const bool foreignHost = who == 1 || who == 7;
    const bool foreignOrigin = who == 2 || who == 3 || who == 6;
    std::string headers = "Host: " + (who == 1   ? "evil.example:" + std::to_string(port)
                                      : who == 7 ? "127.0.0.1.evil.example:" + std::to_string(port)
                                      : who == 4 ? "localhost:" + std::to_string(port)
                                                 : OwnHost()) + "\r\n";
    if (who == 2) headers += "Origin: http://evil.example\r\n";
    if (who == 3) headers += "Origin: http://localhost:" + std::to_string(port + 1) + "\r\n";
    if (who == 5) headers += "Origin: http://" + OwnHost() + "\r\n";
    if (who == 6) headers += "Origin: null\r\n";
    static const char* const TYPES[] = {"", "Content-Type: application/json\r\n", "Content-Type: text/plain\r\n",
                                        "Content-Type: application/x-www-form-urlencoded\r\n"};
    headers += TYPES[m >> 6];

    const Body body = MakeBody(in.Byte(), in, known, id);
    const bool open = known.last.count(id) > 0;
    const json before = open ? known.last[id] : json();

    const Reply r = Exchange(method, path, headers, body.text, client);
    const std::string what = method + " " + path.substr(0, 80);

    if (r.status >= 500 && !(r.status == 503 && method == "POST" && form.kind == API_GAMES &&
                             Live(known) == MAXGAMES) &&
        !(r.status == 503 && method == "POST" && form.kind == API_TAKEBACK && Live(known) == MAXGAMES) &&
        !(r.status == 501 && method == "BREW"))
        Fault(what + ": status " + std::to_string(r.status) + " " + r.body.substr(0, 200));
    // Another name for this machine is refused whatever it asks, unless the
    // request line could not even be read.
    if (foreignHost && r.status != 403 && !(form.raw && r.status == 400))
        Fault(what + ": another host name got " + std::to_string(r.status));
    if (form.raw) {
        // Whatever the bytes made of the path, no reply breaks the rules and
        // no game is left in a state we do not know.
        if (r.status == 201) {
            const json g = ParseJson(r, what);
            CheckGame(g);
            known.Remember(g);
            known.owner[g["id"]] = client;
        }
        if (r.body.find("root:x:0:0") != std::string::npos) Fault(what + ": a file outside the page's folder");
        Resync(known);
        return;
    }
    // A method HTTP does not know is refused before anything else but the
    // host name is looked at.
    if (method == "BREW") {
        if (r.status != (foreignHost ? 403 : 501)) Fault(what + ": status " + std::to_string(r.status));
        CheckTable(known);
        return;
    }
    if (form.kind == STATIC) {
        if (r.body.find("root:x:0:0") != std::string::npos) Fault(what + ": a file outside the page's folder");
        // The page itself, unless the request is over a limit.
        if (foreignHost ? r.status != 403
                        : path == "/" && method == "GET" && r.status != 200 &&
                              !(r.status == 413 && body.text.size() > MAXBODYBYTES))
            Fault(what + ": status " + std::to_string(r.status));
        return;
    }

    // The API.
    if (foreignHost) {
        if (r.status != 403) Fault(what + ": another site's host name got " + std::to_string(r.status));
        return;
    }
    const bool changes = method != "GET" && method != "HEAD";
    if (foreignOrigin && changes) {
        if (r.status != 403) Fault(what + ": another site's page got " + std::to_string(r.status));
        if (open) {
            const Reply again = Plain("GET", "/api/games/" + id);
            if (again.status != 200 || ParseJson(again, "GET") != before) Fault(what + ": a refused request changed the game");
        }
        CheckTable(known);
        return;
    }
    // A body another site's form could send: only JSON is taken.
    const bool carriesBody = method == "POST" || method == "PUT";
    if (carriesBody && (m >> 6) != 1) {
        if (r.status != 415) Fault(what + ": a change without a JSON type got " + std::to_string(r.status));
        CheckTable(known);
        return;
    }
    // The PGN is text: its tags, then the moves ending in the result.
    if (form.kind == API_PGN && r.status == 200 && (method == "GET" || method == "HEAD")) {
        if (!open) Fault(what + ": the PGN of a game that is not open");
        const std::string result = before["result"];
        const std::string ending = result + "\n";
        if (method == "GET" && (r.body.rfind("[Event \"", 0) != 0 ||
                                r.body.find("\n[Result \"" + result + "\"]\n") == std::string::npos ||
                                r.body.size() < ending.size() ||
                                r.body.compare(r.body.size() - ending.size(), ending.size(), ending) != 0))
            Fault(what + ": a PGN that is not the game's: " + r.body.substr(0, 300));
        CheckTable(known);
        return;
    }
    if (method != "HEAD") CheckApiReply(r, what);
    if (form.kind == OTHER_API) {
        if (r.status != 404 && r.status != 400 && r.status != 405 && r.status != 413)
            Fault(what + ": status " + std::to_string(r.status));
        CheckTable(known);
        return;
    }

    if (r.status == 413 && body.text.size() <= MAXBODYBYTES) Fault(what + ": 413 for a body within the limit");
    const bool newGameAsked = method == "POST" && form.kind == API_GAMES &&
                              (body.text == R"({"side":"white"})" || body.text == R"({"side":"black"})");
    // A take-back's place is counted against the game's owner.
    const auto owned = known.owner.find(id);
    const unsigned owner = owned == known.owner.end() ? client : owned->second;
    if (r.status == 429 && !(form.kind == API_GAMES && known.LiveOwnedBy(client) >= PERCLIENT) &&
        !(form.kind == API_TAKEBACK && open && known.LiveOwnedBy(owner) >= PERCLIENT))
        Fault(what + ": 429 with " + std::to_string(known.LiveOwnedBy(client)) + " games of this client under way");
    if (r.status == 201 || r.status == 200) {
        if (method == "HEAD") return Resync(known);
        const json g = ParseJson(r, what);
        CheckGame(g);
        if (form.kind == API_GAMES) {
            if (r.status != 201 || method != "POST") Fault(what + ": status " + std::to_string(r.status));
            if (known.last.count(g["id"])) Fault("a new game with an open game's id");
            // Moves of its own only when the body gave some.
            const size_t expectedMoves = g["side"] == "white" ? 0 : 1;
            if (body.text.find("\"moves\"") == std::string::npos && g["moves"].size() != expectedMoves)
                Fault("a new game with moves: " + g.dump());
            if (known.LiveOwnedBy(client) >= PERCLIENT) Fault(what + ": a game beyond the client's quota");
            known.owner[g["id"]] = client;
        } else {
            if (!open || g["id"] != id) Fault(what + ": a game that is not open answers");
            if (form.kind == API_GAME && g != before) Fault(what + ": GET changed the game: " + g.dump());
            if (form.kind == API_MOVES) {
                // The person's move, in its canonical form, then the program's
                // reply unless the person's move ended the game.
                const std::vector<std::string> old = before["moves"], now = g["moves"];
                const bool over = g["status"] != "playing";
                if (now.size() != old.size() + 2 && !(over && now.size() == old.size() + 1))
                    Fault(what + ": from " + before.dump() + " to " + g.dump());
                if (!std::equal(old.begin(), old.end(), now.begin()))
                    Fault(what + ": the record changed behind the last move");
                if (!body.move.empty() && now[old.size()] != body.move)
                    Fault(what + ": played " + now[old.size()] + " for " + body.move);
            } else if (form.kind == API_TAKEBACK) {
                // One move or two fewer, and the person to move.
                const std::vector<std::string> old = before["moves"], now = g["moves"];
                if (method != "POST" || now.size() + 2 < old.size() || now.size() >= old.size() ||
                    !std::equal(now.begin(), now.end(), old.begin()) || g["status"] != "playing")
                    Fault(what + ": from " + before.dump() + " to " + g.dump());
            } else if (form.kind == API_RESIGN) {
                if (method != "POST" || before["status"] != "playing" || g["status"] != "resigned" ||
                    g["moves"] != before["moves"])
                    Fault(what + ": from " + before.dump() + " to " + g.dump());
            } else if (form.kind != API_GAME) {
                Fault(what + ": status " + std::to_string(r.status));
            }
        }
        known.Remember(g);
    } else if (r.status == 204 && method == "POST" && form.kind == API_LEAVE) {
        // The game stays until the sweep, as it was.
        if (!open) Fault(what + ": status 204 for a game that is not open");
        const Reply again = Plain("GET", "/api/games/" + id);
        if (again.status != 200 || ParseJson(again, "GET") != before) Fault(what + ": leaving changed the game");
    } else if (r.status == 204) {
        if (method != "DELETE" || form.kind != API_GAME || !open) Fault(what + ": status 204");
        known.Forget(id);
        if (Plain("GET", "/api/games/" + id).status != 404) Fault("a deleted game answers");
    } else {
        if (open && form.kind != API_GAMES) {
            const Reply again = Plain("GET", "/api/games/" + id);
            if (again.status != 200 || ParseJson(again, "GET") != before)
                Fault(what + ": status " + std::to_string(r.status) + " and the game changed");
        }
        // What must have been accepted was.
        if (method == "POST" && form.kind == API_MOVES && open && !body.move.empty() &&
            before["status"] == "playing" && r.status != 413)
            Fault(what + ": a legal move refused with " + std::to_string(r.status) + ": " + r.body);
        if (method == "POST" && form.kind == API_TAKEBACK && open && r.status != 413) {
            const std::string was = before["status"];
            const size_t n = before["moves"].size();
            const size_t personMoves = before["side"] == "white" ? (n + 1) / 2 : n / 2;
            // An ended game needs a place again: the table's first, then its owner's.
            const bool ended = was != "playing";
            const bool tableFull = ended && Live(known) >= MAXGAMES;
            const bool quotaFull = ended && known.LiveOwnedBy(owner) >= PERCLIENT;
            if (was != "resigned" && was != "error" && personMoves > 0 && !(r.status == 503 && tableFull) &&
                !(r.status == 429 && !tableFull && quotaFull))
                Fault(what + ": a take-back refused with " + std::to_string(r.status) + ": " + r.body);
        }
        if (method == "POST" && form.kind == API_RESIGN && open && before["status"] == "playing" && r.status != 413)
            Fault(what + ": a resignation refused with " + std::to_string(r.status) + ": " + r.body);
        if (newGameAsked && Live(known) < MAXGAMES && known.LiveOwnedBy(client) < PERCLIENT)
            Fault(what + ": a new game refused with " + std::to_string(r.status));
        if (newGameAsked && Live(known) < MAXGAMES && known.LiveOwnedBy(client) >= PERCLIENT && r.status != 429)
            Fault(what + ": a new game beyond the client's quota refused with " + std::to_string(r.status));
        if (newGameAsked && Live(known) == MAXGAMES && r.status != 503)
            Fault(what + ": a new game with the table full refused with " + std::to_string(r.status));
    }
    CheckTable(known);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As tevra-web does: a game's process gone is an error reply, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string engine = OwnFolder() + "/tevra-fuzz-web-motore";
    if (!std::filesystem::exists(engine)) Fault(engine + " is missing: build it in this build");
    GameOptions options;
    options.enginePath = engine;
    options.maxGames = MAXGAMES;
    options.maxGamesPerClient = PERCLIENT;
    // Below zero: the sweep step ends every game not waiting for a move.
    options.idleTimeout = std::chrono::seconds(-1);
    options.replyTimeout = std::chrono::milliseconds(20000);
    table = new GameTable(options);  // never destroyed: the server's threads use it to the end
    ServerOptions serverOptions;
    serverOptions.port = 0;
    serverOptions.maxGames = MAXGAMES;
    SettleOptions(serverOptions);
    auto* server = new WebServer(serverOptions, *table, FindWebRoot(""));
    std::string error;
    if (!server->Listen(error)) Fault(error);
    port = server->Port();
    // Connections are taken as soon as it listens; Run serves them.
    std::thread([server] { server->Run(); }).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Known known;
    while (in.More()) OneRequest(in, known);
    table->Clear();
    return 0;
}
