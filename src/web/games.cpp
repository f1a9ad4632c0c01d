#include "games.h"

#include <atomic>
#include <ctime>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine_process.h"
#include "rules.h"

namespace tevra::web {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int MAXLEVEL = 4;  // the easier levels cap the search at 1 to 4 plies
constexpr const char* PROGRAMNAME = "TEVRA 05/12/2004";
constexpr std::size_t MAXSTARTMOVES = 1000;

// Today's date as PGN writes it.
std::string PgnDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &local);
    return text;
}

}  // namespace

struct Game {
    std::string id;
    std::string owner;  // the client address that opened it
    bool personWhite = true;
    int level = 0;  // 0: the program's own depths; 1-4: its search capped at that many plies
    std::string date = PgnDate();
    // Under way: the game holds a process and a place among --max-games.
    // Read by the table without the game's lock.
    std::atomic<bool> live{true};

    std::mutex mutex;  // every field below
    std::vector<std::string> moves;
    std::vector<std::string> san;
    PositionInfo position;
    std::string status = "playing";  // playing, checkmate, stalemate, draw, resigned, error
    std::string error;
    std::string winner;  // with checkmate and resigned
    bool busy = false;     // the program's move is under way
    unsigned epoch = 0;    // bumped when a resignation or take-back overtakes that move
    bool deleted = false;  // ended: a request that found it before drops it
    Clock::time_point lastUse = Clock::now();
    std::optional<Clock::time_point> left;  // when its page said it was leaving
    // Used outside the lock only by the one request that set `busy`. Null
    // once the game has ended or its process has died.
    std::unique_ptr<EngineProcess> engine;
    // The process was given the moves in force mode: it must be told "go"
    // when its turn comes.
    bool engineForced = false;

    bool PersonToMove() const { return position.whiteToMove == personWhite; }
    const char* ProgramColour() const { return personWhite ? "black" : "white"; }

    // Takes a new position (and the SAN of its new moves); a game the rules
    // end needs its process no more.
    void Update(std::vector<std::string> newMoves, PositionInfo newPosition, const std::vector<std::string>& newSan) {
        moves = std::move(newMoves);
        position = std::move(newPosition);
        san.insert(san.end(), newSan.begin(), newSan.end());
        status = position.status;
        if (status == "checkmate") winner = position.whiteToMove ? "black" : "white";
        if (status != "playing") End();
    }

    void End() {
        engine.reset();
        live = false;
    }

    void Fail(const std::string& why) {
        status = "error";
        error = why;
        End();
    }

    std::string Result() const {
        if (status == "checkmate" || status == "resigned") return winner == "white" ? "1-0" : "0-1";
        if (status == "stalemate" || status == "draw") return "1/2-1/2";
        return "*";
    }

    json ToJson() const {
        json j;
        j["id"] = id;
        j["side"] = personWhite ? "white" : "black";
        j["level"] = level;
        j["moves"] = moves;
        j["san"] = san;
        j["status"] = status;
        j["result"] = Result();
        j["turn"] = position.whiteToMove ? "white" : "black";
        j["thinking"] = status == "playing" && busy;
        j["yourTurn"] = status == "playing" && !busy && PersonToMove();
        j["check"] = position.inCheck;
        j["fen"] = position.fen;
        j["legalMoves"] = j["yourTurn"].get<bool>() ? position.legalMoves : std::vector<std::string>{};
        if (!winner.empty()) j["winner"] = winner;
        if (status == "draw") j["reason"] = position.drawReason;
        if (status == "error") j["error"] = error;
        return j;
    }

    std::string Pgn() const {
        const std::string person = "Player";
        std::string text;
        const auto tag = [&text](const char* name, const std::string& value) {
            text += std::string("[") + name + " \"" + value + "\"]\n";
        };
        tag("Event", level ? "Casual game, level " + std::to_string(level) : "Casual game");
        tag("Site", "tevra-web");
        tag("Date", date);
        tag("Round", "-");
        tag("White", personWhite ? person : PROGRAMNAME);
        tag("Black", personWhite ? PROGRAMNAME : person);
        tag("Result", Result());
        text += '\n';
        // Movetext in lines of at most 80 characters.
        std::string line;
        const auto word = [&](const std::string& w) {
            if (!line.empty() && line.size() + 1 + w.size() > 80) {
                text += line + '\n';
                line.clear();
            }
            line += (line.empty() ? "" : " ") + w;
        };
        for (std::size_t i = 0; i < san.size(); i++) {
            if (i % 2 == 0) word(std::to_string(i / 2 + 1) + ".");
            word(san[i]);
        }
        word(Result());
        return text + line + "\n";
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

// A process for `game` that has been given `moves` in force mode. Throws
// std::runtime_error when it cannot be started or fed.
std::unique_ptr<EngineProcess> Replayed(const GameOptions& options, int level, const std::vector<std::string>& moves) {
    auto engine = std::make_unique<EngineProcess>(options.enginePath, options.replyTimeout, level);
    bool fed = engine->Send("force");
    for (const auto& m : moves) fed = fed && engine->Send(m);
    if (!fed) throw std::runtime_error("the engine process ended while the game was replayed");
    return engine;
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

std::size_t GameTable::LiveGames() {
    std::size_t n = starting_;
    for (const auto& [id, game] : games_) n += game->live ? 1 : 0;
    return n;
}

std::size_t GameTable::LiveGamesOf(const std::string& client) {
    const auto starting = startingBy_.find(client);
    std::size_t n = starting == startingBy_.end() ? 0 : starting->second;
    for (const auto& [id, game] : games_) n += game->live && game->owner == client ? 1 : 0;
    return n;
}

std::optional<ApiResult> GameTable::Reserve(const std::string& client) {
    if (LiveGames() >= options_.maxGames)
        return Error(503, "too many open games (" + std::to_string(options_.maxGames) + ")");
    if (const std::size_t own = LiveGamesOf(client); own >= options_.maxGamesPerClient)
        return Error(429, "you have " + std::to_string(own) +
                              " games open on this server, as many as one player may: end one first");
    starting_++;
    startingBy_[client]++;
    return std::nullopt;
}

void GameTable::Release(const std::string& client) {
    starting_--;
    if (--startingBy_[client] == 0) startingBy_.erase(client);
}

ApiResult GameTable::Create(const std::string& body, const std::string& client) {
    json request;
    ApiResult failure;
    if (!ParseObject(body, request, failure)) return failure;
    const auto side = request.find("side");
    if (side == request.end() || !side->is_string() || (*side != "white" && *side != "black"))
        return Error(400, "\"side\" must be \"white\" or \"black\"");
    int level = 0;
    if (const auto l = request.find("level"); l != request.end()) {
        if (!l->is_number_integer() || *l < 0 || *l > MAXLEVEL)
            return Error(400, "\"level\" must be 0 (full strength) or 1 to " + std::to_string(MAXLEVEL));
        level = l->get<int>();
    }

    // A game may start from moves already played (an opening, a game to go on with).
    std::vector<std::string> moves;
    if (const auto given = request.find("moves"); given != request.end()) {
        if (!given->is_array() || given->size() > MAXSTARTMOVES)
            return Error(400, "\"moves\" must be a list of at most " + std::to_string(MAXSTARTMOVES) + " moves");
        std::vector<std::string> words;
        for (const auto& w : *given) {
            if (!w.is_string()) return Error(400, "\"moves\" must be a list of moves");
            words.push_back(w.get<std::string>());
        }
        std::size_t refused = 0;
        PositionInfo ignored;
        if (!AnalysePosition(words, ignored, &refused, nullptr, 0, &moves))
            return Error(422, "illegal move " + std::to_string(refused + 1) + ": " + words[refused]);
    }

    auto game = std::make_shared<Game>();
    game->personWhite = *side == "white";
    game->owner = client;
    game->level = level;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto refusal = Reserve(client)) return *refusal;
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
            table.Release(client);
            if (keep) table.games_[keep->id] = keep;
        }
    } reservation{*this, client, nullptr};

    PositionInfo position;
    std::vector<std::string> san;
    AnalysePosition(moves, position, nullptr, &san);
    try {
        if (moves.empty()) {
            game->engine = std::make_unique<EngineProcess>(options_.enginePath, options_.replyTimeout, level);
        } else {
            game->engine = Replayed(options_, level, moves);
            game->engineForced = true;
        }
    } catch (const std::exception& e) {
        return Error(500, e.what());
    }
    // The program opens, or moves first after the moves given, unless they ended the game.
    if (position.status == "playing" && position.whiteToMove != game->personWhite) {
        std::string reply;
        if (!game->engine->Send("go") || game->engine->AwaitMove(&reply) != EngineProcess::Reply::Move)
            return Error(500, "the engine process did not make its move");
        game->engineForced = false;
        moves.push_back(reply);
        if (!AnalysePosition(moves, position, nullptr, &san, moves.size() - 1))
            return Error(500, "the engine's move is not legal: " + reply);
    }
    game->Update(std::move(moves), std::move(position), san);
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
    game->left.reset();
    // A dead process is let go; the game replays into a new one at its next move.
    if (!game->busy && game->engine && !game->engine->Alive()) game->engine.reset();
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
    bool forced;
    unsigned epoch;
    int level;
    {
        std::lock_guard<std::mutex> lock(game->mutex);
        // Ended since it was found: its process is gone.
        if (game->deleted) return Error(404, "no such game");
        game->lastUse = Clock::now();
        game->left.reset();
        if (game->status != "playing") return Error(422, "the game is over");
        if (game->busy || !game->PersonToMove()) return Error(422, "it is not your turn");
        // The person's move is the game's at once: a read while the program
        // thinks shows it, and the program's turn.
        std::vector<std::string> words = game->moves;
        words.push_back(word->get<std::string>());
        PositionInfo position;
        std::vector<std::string> san;
        if (!AnalysePosition(words, position, nullptr, &san, game->moves.size(), &moves))
            return Error(422, "illegal move: " + word->get<std::string>());
        move = moves.back();
        game->Update(moves, std::move(position), san);
        // Ended by the person's move (mate, stalemate, a draw): the program
        // is not asked to move.
        if (game->status != "playing") return {200, game->ToJson()};
        if (game->engine && !game->engine->Alive()) game->engine.reset();
        game->busy = true;
        engine = game->engine.get();
        forced = game->engineForced;
        epoch = game->epoch;
        level = game->level;
    }

    // The program's side of the exchange, without the game's lock, so the
    // game can be read (and ended) while the program thinks. A process that
    // fails is replaced once by a new one, given the whole game.
    std::string reply;
    std::string failed;
    for (int attempt = 0; attempt < 2; attempt++) {
        if (engine) {
            const bool sent = forced ? engine->Send(move) && engine->Send("go") : engine->Send(move);
            const auto answer = sent ? engine->AwaitMove(&reply) : EngineProcess::Reply::Failed;
            if (answer == EngineProcess::Reply::Move) {
                failed.clear();
                break;
            }
            failed = answer == EngineProcess::Reply::NoLegalMove
                         ? "the engine and the server disagree about the position"
                         : "the engine process ended or did not answer";
            if (answer == EngineProcess::Reply::NoLegalMove) break;
        }
        if (attempt == 1) break;
        {
            std::lock_guard<std::mutex> lock(game->mutex);
            if (game->deleted || game->epoch != epoch) break;  // nothing more to do for this move
        }
        std::unique_ptr<EngineProcess> fresh;
        try {
            fresh = Replayed(options_, level, std::vector<std::string>(moves.begin(), moves.end() - 1));
        } catch (const std::exception& e) {
            failed = e.what();
            break;
        }
        std::lock_guard<std::mutex> lock(game->mutex);
        if (game->deleted || game->epoch != epoch) break;  // nothing more to do for this move
        game->engine = std::move(fresh);
        game->engineForced = true;
        engine = game->engine.get();
        forced = true;
    }

    PositionInfo position;
    std::vector<std::string> san;
    if (failed.empty()) {
        moves.push_back(reply);
        if (!AnalysePosition(moves, position, nullptr, &san, moves.size() - 1))
            failed = "the engine played an illegal move: " + reply;
    }

    std::lock_guard<std::mutex> lock(game->mutex);
    game->busy = false;
    game->lastUse = Clock::now();
    if (game->deleted) {
        game->engine.reset();
        return Error(404, "the game was ended");
    }
    // Resigned meanwhile: that is the game now.
    if (game->epoch != epoch) {
        game->End();
        return {200, game->ToJson()};
    }
    if (!failed.empty()) {
        game->Fail(failed);
        return {502, game->ToJson()};
    }
    if (forced) game->engineForced = false;
    game->Update(std::move(moves), std::move(position), san);
    return {200, game->ToJson()};
}

ApiResult GameTable::TakeBack(const std::string& id) {
    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    // An ended game under way again takes a place again, among all games and
    // its owner's: reserved first, as the table's lock is never taken under
    // a game's.
    struct Reservation {
        GameTable& table;
        const std::string& client;
        bool held = false;
        ~Reservation() {
            if (!held) return;
            std::lock_guard<std::mutex> lock(table.mutex_);
            table.Release(client);
        }
    } reservation{*this, game->owner};
    if (!game->live) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto refusal = Reserve(game->owner)) return *refusal;
        reservation.held = true;
    }
    std::lock_guard<std::mutex> lock(game->mutex);
    if (game->deleted) return Error(404, "no such game");
    game->lastUse = Clock::now();
    game->left.reset();
    if (game->busy) return Error(422, "wait for the program's move");
    if (game->status == "resigned" || game->status == "error") return Error(422, "the game is over");
    // The last move pair: the program's reply and the person's move before
    // it, or the person's move alone when it ended the game.
    const std::size_t n = game->moves.size();
    const bool personLast = n > 0 && ((n % 2 == 1) == game->personWhite);
    const std::size_t drop = personLast ? 1 : 2;
    const std::size_t personMoves = game->personWhite ? (n + 1) / 2 : n / 2;
    if (personMoves == 0) return Error(422, "there is no move of yours to take back");
    std::vector<std::string> moves(game->moves.begin(), game->moves.end() - static_cast<long>(drop));
    PositionInfo position;
    std::vector<std::string> san;
    AnalysePosition(moves, position, nullptr, &san);
    std::unique_ptr<EngineProcess> fresh;
    try {
        fresh = Replayed(options_, game->level, moves);
    } catch (const std::exception& e) {
        return Error(500, e.what());
    }
    game->epoch++;
    game->engine = std::move(fresh);
    game->engineForced = true;
    game->live = true;
    game->status = "playing";
    game->winner.clear();
    game->san.clear();
    game->Update(std::move(moves), std::move(position), san);
    return {200, game->ToJson()};
}

ApiResult GameTable::Resign(const std::string& id) {
    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    std::lock_guard<std::mutex> lock(game->mutex);
    if (game->deleted) return Error(404, "no such game");
    game->lastUse = Clock::now();
    game->left.reset();
    if (game->status != "playing") return Error(422, "the game is over");
    game->status = "resigned";
    game->winner = game->ProgramColour();
    game->epoch++;
    if (game->busy) {
        // The request waiting for the program's move sees the end of output
        // at once, finds the game resigned, and reaps the process.
        if (game->engine) game->engine->Kill();
        game->live = false;
    } else {
        game->End();
    }
    return {200, game->ToJson()};
}

ApiResult GameTable::Pgn(const std::string& id) {
    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    std::lock_guard<std::mutex> lock(game->mutex);
    if (game->deleted) return Error(404, "no such game");
    return {200, game->Pgn(), "application/x-chess-pgn"};
}

ApiResult GameTable::Leave(const std::string& id) {
    const auto game = Find(id);
    if (!game) return Error(404, "no such game");
    std::lock_guard<std::mutex> lock(game->mutex);
    if (game->deleted) return Error(404, "no such game");
    game->left = Clock::now();
    return {204, nullptr};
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
    game->live = false;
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
            bool drop;
            {
                const Game& g = *it->second;
                std::lock_guard<std::mutex> gameLock(it->second->mutex);
                const auto idle = now - g.lastUse;
                drop = !g.busy && (idle > options_.idleTimeout || (g.left && now - *g.left > options_.leaveGrace) ||
                                   (!g.live && idle > options_.endedKeep));
            }
            if (drop) {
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
        if (!game->busy && game->engine && !game->engine->Alive()) game->engine.reset();
    }
    for (const auto& game : ended) {
        std::lock_guard<std::mutex> lock(game->mutex);
        game->deleted = true;
        game->live = false;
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
        game->live = false;
        if (game->engine) game->engine->Kill();
        if (!game->busy) game->engine.reset();
    }
}

}  // namespace tevra::web
