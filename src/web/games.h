// The table of open games and the JSON API's request handling, apart from
// HTTP: each handler takes the request's parts and gives a status and a body.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tevra::web {

struct GameOptions {
    std::string enginePath;                       // the `tevra` program
    std::size_t maxGames = 8;                     // open games at once
    std::size_t maxGamesPerClient = SIZE_MAX;     // open games one client address may hold
    std::chrono::seconds idleTimeout{30 * 60};    // a game nobody asks about ends
    std::chrono::milliseconds replyTimeout{60000};  // longest wait for the program's move
    // A game whose page has left ends after this, unless it is asked for
    // again (a reload); an ended game is kept this long after its last use,
    // for its page to read, but holds no process and no place.
    std::chrono::seconds leaveGrace{10};
    std::chrono::seconds endedKeep{5 * 60};
    // For tests: called by Get and Move between finding the game and taking
    // its lock, where another request may end it.
    std::function<void(const std::string& id)> afterFind;
};

struct ApiResult {
    int status;
    nlohmann::json body;  // null for a reply without a body (204)
    // With a text body (the PGN): its content type; the body is then a string.
    std::string contentType = {};
};

struct Game;

class GameTable {
public:
    explicit GameTable(GameOptions options);
    // Ends every game: their processes are killed and reaped.
    ~GameTable();
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    // `client`: the remote address, which its games count against.
    ApiResult Create(const std::string& body, const std::string& client = {});  // POST /api/games
    ApiResult Get(const std::string& id);                                // GET /api/games/{id}
    ApiResult Move(const std::string& id, const std::string& body);      // POST /api/games/{id}/moves
    ApiResult Delete(const std::string& id);                             // DELETE /api/games/{id}
    ApiResult TakeBack(const std::string& id);                           // POST /api/games/{id}/takeback
    ApiResult Resign(const std::string& id);                             // POST /api/games/{id}/resign
    ApiResult Pgn(const std::string& id);                                // GET /api/games/{id}/pgn
    ApiResult Leave(const std::string& id);                              // POST /api/games/{id}/leave

    // Ends the games idle for longer than the idle timeout, those whose page
    // left, and ended ones kept long enough; reaps dead processes (the game
    // replays into a new one at its next move). Returns how many games it ended.
    std::size_t Sweep();
    std::size_t Size();
    // Ends every game now.
    void Clear();

private:
    std::shared_ptr<Game> Find(const std::string& id);
    std::string NewId();
    // Games under way (each holds a process), counting those being created;
    // all of them, and those of one client address. Under the table's lock.
    std::size_t LiveGames();
    std::size_t LiveGamesOf(const std::string& client);
    // A place for a game of `client` under way, or the refusal (503 or 429);
    // Release gives it back. Under the table's lock.
    std::optional<ApiResult> Reserve(const std::string& client);
    void Release(const std::string& client);

    const GameOptions options_;
    std::mutex mutex_;  // the map and the count of games being created
    std::map<std::string, std::shared_ptr<Game>> games_;
    std::size_t starting_ = 0;  // places reserved by games being created or taken back
    std::map<std::string, std::size_t> startingBy_;  // of those, by client
};

}  // namespace tevra::web
