#include "games.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "engine_process.h"
#include "rules.h"

namespace tevraweb {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Game {
    std::string id;
    std::string owner;  // the client address that opened it
    bool personWhite = true;

    std::mutex mutex;  // every field below
    std::vector<std::string> moves;
    PositionInfo position;
    std::string status = "playing";  // playing, checkmate, stalemate, error
    std::string error;
    bool busy = false;     // a request is waiting for the program's move
    bool deleted = false;  // ended: a request that found it before drops it
    Clock::time_point lastUse = Clock::now();
    // Used outside the lock only by the one request that set `busy`.
    std::unique_ptr<EngineProcess> engine;

    bool PersonToMove() const { return position.whiteToMove == personWhite; }

    // Mate or stalemate once the side to move has no legal move; a finished
    // game needs its process no more.
    void SetStatusFromPosition() {
        if (!position.legalMoves.empty()) return;
        status = position.inCheck ? "checkmate" : "stalemate";
        engine.reset();
    }

    void Fail(const std::string& why) {
        status = "error";
        error = why;
        engine.reset();
    }

    json ToJson() const {
        json j;
        j["id"] = id;
        j["side"] = personWhite ? "white" : "black";
        j["moves"] = moves;
        j["status"] = status;
        j["turn"] = position.whiteToMove ? "white" : "black";
        j["yourTurn"] = status == "playing" && !busy && PersonToMove();
        j["check"] = position.inCheck;
        j["fen"] = position.fen;
        j["legalMoves"] = j["yourTurn"].get<bool>() ? position.legalMoves : std::vector<std::string>{};
        if (status == "checkmate")
            j["winner"] = position.whiteToMove ? "black" : "white";
        if (status == "error") j["error"] = error;
        return j;
    }
};

namespace {

ApiResult Error(int status, const std::string& message) { return {status, json{{"error", message}}}; }

// The body as a JSON object, or a 400 result.
bool ParseObject(const std::string& body, json& out, ApiResult& failure) {
    out = json::parse(body, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        failure = Error(400, "the body is not a JSON object");
        return false;
    }
    return true;
}

}  // namespace

GameTable::GameTable(GameOptions options) : options_(std::move(options)) {}

GameTable::~GameTable() { Clear(); }

std::string GameTable::NewId() {
    static std::random_device device;
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; i++) {
        const unsigned v = device();
        for (int k = 0; k < 8; k++) id += hex[(v >> (4 * k)) & 15];
    }
    return id;
}

std::shared_ptr<Game> GameTable::Find(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = games_.find(id);
    return it == games_.end() ? nullptr : it->second;
}

ApiResult GameTable::Create(const std::string& body, const std::string& client) {
    json request;
    ApiResult failure;
    if (!ParseObject(body, request, failure)) return failure;
    const auto side = request.find("side");
    if (side == request.end() || !side->is_string() || (*side != "white" && *side != "black"))
        return Error(400, "\"side\" must be \"white\" or \"black\"");

    auto game = std::make_shared<Game>();
    game->personWhite = *side == "white";
    game->owner = client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (games_.size() + starting_ >= options_.maxGames)
            return Error(503, "too many open games (" + std::to_string(options_.maxGames) + ")");
        const auto starting = startingBy_.find(client);
        std::size_t own = starting == startingBy_.end() ? 0 : starting->second;
        for (const auto& [id, g] : games_) own += g->owner == client;
        if (own >= options_.maxGamesPerClient)
            return Error(429, "you have " + std::to_string(own) +
                                  " games open on this server, as many as one player may: end one first");
        starting_++;
        startingBy_[client]++;
        do game->id = NewId();
        while (games_.count(game->id));
    }
    // Whatever happens below, the reserved place goes back or to the game.
    struct Reservation {
        GameTable& table;
        const std::string& client;
        std::shared_ptr<Game> keep;
        ~Reservation() {
            std::lock_guard<std::mutex> lock(table.mutex_);
            table.starting_--;
            if (--table.startingBy_[client] == 0) table.startingBy_.erase(client);
            if (keep) table.games_[keep->id] = keep;
        }
    } reservation{*this, client, nullptr};

    try {
        game->engine = std::make_unique<EngineProcess>(options_.enginePath, options_.replyTimeout);
    } catch (const std::exception& e) {
        return Error(500, e.what());
    }
    if (!game->personWhite) {
        std::string reply;
        if (!game->engine->Send("go") || game->engine->AwaitMove(&reply) != EngineProcess::Reply::Move)
            return Error(500, "the engine process did not make its first move");
        game->moves.push_back(reply);
    }
    if (!AnalysePosition(game->moves, game->position))
        return Error(500, "the engine's first move is not legal: " + game->moves.front());
    game->SetStatusFromPosition();
    game->lastUse = Clock::now();
    reservation.keep = game;
    return {201, game->ToJson()};
}

ApiResult GameTable::Get(const std::string& id) {
    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    if (options_.afterFind) options_.afterFind(id);
    std::lock_guard<std::mutex> lock(game->mutex);
    // Ended since it was found: its process is gone.
    if (game->deleted) return Error(404, "no such game");
    game->lastUse = Clock::now();
    if (game->status == "playing" && !game->busy && game->engine && !game->engine->Alive())
        game->Fail("the engine process ended");
    return {200, game->ToJson()};
}

ApiResult GameTable::Move(const std::string& id, const std::string& body) {
    json request;
    ApiResult failure;
    if (!ParseObject(body, request, failure)) return failure;
    const auto word = request.find("move");
    if (word == request.end() || !word->is_string()) return Error(400, "\"move\" must be a string");

    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    if (options_.afterFind) options_.afterFind(id);

    std::vector<std::string> moves;
    std::string move;
    EngineProcess* engine;
    {
        std::lock_guard<std::mutex> lock(game->mutex);
        // Ended since it was found: its process is gone.
        if (game->deleted) return Error(404, "no such game");
        game->lastUse = Clock::now();
        if (game->status != "playing") return Error(422, "the game is over");
        if (game->busy || !game->PersonToMove()) return Error(422, "it is not your turn");
        move = CanonicalMove(word->get<std::string>(), game->position.legalMoves);
        if (move.empty()) return Error(422, "illegal move: " + word->get<std::string>());
        game->busy = true;
        moves = game->moves;
        engine = game->engine.get();
    }

    // The program's side of the exchange, without the game's lock, so the
    // game can be read (and ended) while the program thinks.
    moves.push_back(move);
    PositionInfo position;
    std::string failed;
    AnalysePosition(moves, position);  // legal: it was one of the legal moves
    if (!engine->Send(move)) {
        failed = "the engine process ended";
    } else {
        std::string reply;
        const auto answer = engine->AwaitMove(&reply);
        if (answer == EngineProcess::Reply::Failed) {
            failed = "the engine process ended or did not answer";
        } else if (position.legalMoves.empty() != (answer == EngineProcess::Reply::NoLegalMove)) {
            failed = "the engine and the server disagree about the position";
        } else if (answer == EngineProcess::Reply::Move) {
            moves.push_back(reply);
            if (!AnalysePosition(moves, position)) failed = "the engine played an illegal move: " + reply;
        }
    }

    std::lock_guard<std::mutex> lock(game->mutex);
    game->busy = false;
    game->lastUse = Clock::now();
    if (game->deleted) {
        game->engine.reset();
        return Error(404, "the game was ended");
    }
    if (!failed.empty()) {
        game->Fail(failed);
        json body = game->ToJson();
        return {502, body};
    }
    game->moves = std::move(moves);
    game->position = std::move(position);
    game->SetStatusFromPosition();
    return {200, game->ToJson()};
}

ApiResult GameTable::Delete(const std::string& id) {
    std::shared_ptr<Game> game;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = games_.find(id);
        if (it == games_.end()) return Error(404, "no such game");
        game = std::move(it->second);
        games_.erase(it);
    }
    std::lock_guard<std::mutex> lock(game->mutex);
    game->deleted = true;
    if (game->busy) {
        // The request waiting for its move sees the end of output at once,
        // and reaps the process.
        if (game->engine) game->engine->Kill();
    } else {
        game->engine.reset();
    }
    return {204, nullptr};
}

std::size_t GameTable::Sweep() {
    std::vector<std::shared_ptr<Game>> ended;
    std::vector<std::shared_ptr<Game>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        for (auto it = games_.begin(); it != games_.end();) {
            bool idle;
            {
                std::lock_guard<std::mutex> gameLock(it->second->mutex);
                idle = !it->second->busy && now - it->second->lastUse > options_.idleTimeout;
            }
            if (idle) {
                ended.push_back(std::move(it->second));
                it = games_.erase(it);
            } else {
                all.push_back(it->second);
                ++it;
            }
        }
    }
    // Dead processes are reaped here even if nobody asks about their game.
    for (const auto& game : all) {
        std::lock_guard<std::mutex> lock(game->mutex);
        if (game->status == "playing" && !game->busy && game->engine && !game->engine->Alive())
            game->Fail("the engine process ended");
    }
    for (const auto& game : ended) {
        std::lock_guard<std::mutex> lock(game->mutex);
        game->deleted = true;
        game->engine.reset();
    }
    return ended.size();
}

std::size_t GameTable::Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return games_.size();
}

void GameTable::Clear() {
    std::map<std::string, std::shared_ptr<Game>> games;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        games.swap(games_);
    }
    for (auto& [id, game] : games) {
        std::lock_guard<std::mutex> lock(game->mutex);
        game->deleted = true;
        if (game->engine) game->engine->Kill();
        if (!game->busy) game->engine.reset();
    }
}

}  // namespace tevraweb
