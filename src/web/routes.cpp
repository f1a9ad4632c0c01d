/*
 * Answers API requests from a table of routes. HandleApi compares the path with each pattern, lets
 * Matches collect the ids, calls the GameTable method behind the first route whose path and method
 * both fit, and turns its ApiResult into an HTTP response. Adding a route means adding a row to
 * ROUTES.
 */
#include "routes.h"

#include <algorithm>
#include <vector>

#include "access.h"
#include "games.h"

namespace tevra::web {

namespace {

// Body and client are references into the caller's data, so a handler must not keep them beyond
// its call.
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

// Handlers may read params[0] unchecked only because their pattern holds an {id} and Matches has
// succeeded before they run. The lambdas capture nothing, as a plain function pointer requires.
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
    // HandleApi reuses one vector for all routes, so ids left by a failed match must go.
    params.clear();
    for (;;) {
        // Searching from 1 skips the leading slash, so each segment keeps its own: "/api/games/3f"
        // is compared as "/api", "/games", "/3f".
        const std::size_t p = pattern.find('/', 1), q = path.find('/', 1);
        const std::string_view ps = pattern.substr(0, p), qs = path.substr(0, q);
        if (ps == "/{id}") {
            if (qs.size() < 2 || !IsGameId(qs.substr(1))) return false;
            params.emplace_back(qs.substr(1));
        } else if (ps != qs) {
            return false;
        }
        // A match needs both to end together: "/api/games/3f" runs out before
        // "/api/games/{id}/moves" does, and is refused.
        if (p == std::string_view::npos || q == std::string_view::npos) return p == q;
        pattern.remove_prefix(p);
        path.remove_prefix(q);
    }
}

}  // namespace

// The slash in "/api/" keeps a path such as "/apiary" out.
bool IsApi(std::string_view path) { return StartsWith(path, "/api/") || path == "/api"; }

// dump would throw on invalid UTF-8 by default; the replace handler substitutes the bad bytes, so
// a reply still goes out.
Response JsonReply(int status, const nlohmann::json& body, unsigned version) {
    Response res{static_cast<http::status>(status), version};
    if (!body.is_null()) {
        res.set(http::field::content_type, "application/json; charset=utf-8");
        res.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return res;
}

Response ErrorReply(int status, const std::string& message, std::string_view path, unsigned version) {
    return IsApi(path) ? JsonReply(status, {{"error", message}}, version) : TextReply(status, message, version);
}

Response HandleApi(GameTable& games, const Request& req, std::string_view path, const std::string& client) {
    const unsigned v = req.version();
    // HEAD runs the GET route, and its body is dropped at the end.
    const http::verb method = req.method() == http::verb::head ? http::verb::get : req.method();
    std::vector<std::string> params;
    std::string allow;  // the methods the path takes
    for (const Route& route : ROUTES) {
        if (!Matches(route.pattern, path, params)) continue;
        // The path fits but the method doesn't: keep looking, since a later row may take it. PUT
        // on "/api/games/3f" collects "GET, DELETE".
        if (route.method != method) {
            allow += (allow.empty() ? "" : ", ") + std::string(http::to_string(route.method));
            continue;
        }
        const ApiResult result = route.handle(games, {params, req.body(), client});
        Response res = JsonReply(result.status, result.body, v);
        // JsonReply has already written the string as quoted JSON, so type and body are both
        // replaced here. The result's body must be a JSON string, or get throws.
        if (!result.contentType.empty()) {
            // A text answer (the PGN) in its own type; it changes with the game.
            res.set(http::field::content_type, result.contentType);
            res.set(http::field::cache_control, "no-store");
            res.body() = result.body.get<std::string>();
        }
        if (req.method() == http::verb::head) {
            // The length is taken before clearing, so HEAD reports the size GET would send.
            res.content_length(res.body().size());
            res.body().clear();
        }
        return res;
    }
    // An empty list means no pattern fitted the path; otherwise only the method was wrong.
    if (allow.empty()) return JsonReply(404, {{"error", "not found"}}, v);
    Response res = JsonReply(405, {{"error", "method not allowed"}}, v);
    res.set(http::field::allow, allow);
    return res;
}

}  // namespace tevra::web
