// The UCI session: one command line in, reply lines out through a callback.
// It drives the engine as the xboard dialogue does (the same move intake, the
// same move choice), so that with time to spare a game played through it
// chooses the same moves. Single-threaded apart from RequestStop and
// PonderHit, which the program's reader thread (main.cpp) calls while a search
// runs; it also answers "isready" itself then, acts on "quit", and hands every
// other line here in order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "motore.h"

namespace tevra::uci {

// Lines longer than this are refused whole: no command needs more (a position
// with a thousand moves is about 5000 characters).
constexpr std::size_t MAX_LINE_LENGTH = 65536;

// What "go" asks for. Times in milliseconds; -1 or 0 where not given.
struct GoLimits {
    long long whiteTime = -1, blackTime = -1, whiteIncrement = 0, blackIncrement = 0;
    long long movesToGo = 0, moveTime = -1;
    int depth = 0;
    unsigned long long nodes = 0;
    bool infinite = false, ponder = false;
    std::vector<std::string> searchMoves;
};

// The longest time a "go" word is taken to give, in ms: a year.
constexpr long long MAX_CLOCK_MS = 365LL * 24 * 3600 * 1000;

// Reads the words of "go" (the first is "go" itself); a value that is missing
// or no number leaves its limit unset, and a negative time counts as none left.
GoLimits ParseGo(const std::vector<std::string>& words);

// The thinking time of one move under the clock: the library's time manager
// (tevra::PlanTime) over the side to move's part of "go".
using tevra::TimeBudget;
TimeBudget PlanTime(const GoLimits& limits, bool whiteToMove, long long moveOverhead);

class Session {
public:
    // Receives each reply line without its line end.
    using Writer = std::function<void(const std::string&)>;

    // Sets up a new game on the engine. Nothing is written to any file.
    explicit Session(Writer write);

    // Carries out one command line (without its line end). Returns false on
    // "quit", true otherwise.
    bool Execute(const std::string& line);

    // From another thread while Execute runs "go": end the search now (the
    // line "stop" still comes through Execute afterwards), or the pondered
    // move was played (likewise "ponderhit").
    void RequestStop() { stop_ = true; }
    void PonderHit();

    // The game held: "startpos" or "fen <FEN>", and the moves played since;
    // empty when the last "position" was refused.
    const std::string& Start() const { return start_; }
    const std::vector<std::string>& Moves() const { return moves_; }
    // A "bestmove" held back until "stop" or "ponderhit".
    bool BestmovePending() const { return !pending_.empty(); }

    // While a "bestmove" is held back, every line but "stop", "ponderhit",
    // "isready" and "quit" waits for it: a GUI may send only those during
    // "go infinite" or "go ponder", and the answer must not go out before.
    // Once it has gone, this hands the lines held back to the caller, oldest
    // first, to carry out in order (empty while it waits).
    std::vector<std::string> TakeHeldLines();

private:
    struct Iteration;
    void SetPosition(const std::vector<std::string>& words);
    void Go(const std::vector<std::string>& words);
    // The strong search, at full strength or weakened to a level of the ladder.
    void GoLevel(const Level& level, const GoLimits& limits, const std::function<void(const std::string&)>& answer);
    void SetOption(const std::vector<std::string>& words);
    void NewGame();
    bool PlayMove(const std::string& move);
    void ReleaseBestmove();
    void Info(const std::string& text);

    Writer write_;
    std::string start_;
    std::vector<std::string> moves_;
    std::string pending_;
    std::vector<std::string> held_;
    // The program's last move and the engine's state just after it, played
    // when the next "position" extends the game by that move.
    std::string reserveMove_;
    struct Reserve;
    std::shared_ptr<Reserve> reserve_;
    long long moveOverhead_ = 30;
    bool strength_ = false;
    bool steadyScore_ = false;
    // The ladder: UCI_LimitStrength and UCI_Elo choose a level (the program's
    // own play is the top of those two unless Strong Search, above it).
    bool limitStrength_ = false;
    int elo_;
    int hashMB_ = 16;
    bool strongSearch_ = false;
    // Root moves shown by the strong search at full strength; elsewhere 1.
    int multiPV_ = 1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ponderHit_{false};
    std::atomic<long long> ponderHitAt_{0};  // steady clock, ms
};

}  // namespace tevra::uci
