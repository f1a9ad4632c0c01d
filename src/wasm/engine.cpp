// The engine for the browser's worker: the engine interface's answers over
// the game the page last asked about, as lines of text ("key value") that the
// worker reads into objects. Plain C functions and text, no generated glue:
// the page's security policy allows no eval.
//
// The engine keeps the game it was last brought to. A game that extends it
// only plays the new moves, so a live game chooses exactly the moves the
// console's dialogue would; any other game is replayed from a fresh start, as
// the console would replay it in force mode. Asking about a game that is not
// the live one (an earlier position, another game) leaves the live one alone.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "motore.h"

namespace {

struct Game {
    std::string fen;  // "": the standard start
    std::vector<std::string> moves;
};

// The game the engine stands at, the SAN of each of its moves, and whether it
// stands at one at all (not after a start position it refused).
Game held;
std::vector<std::string> heldSans;
bool holding = false;

// The moves come one a line.
Game GameOf(const char* fen, const char* moves) {
    Game g{fen, {}};
    std::istringstream in(moves);
    for (std::string word; std::getline(in, word);) g.moves.push_back(word);
    return g;
}

bool Extends(const Game& g) {
    return holding && g.fen == held.fen && g.moves.size() >= held.moves.size() &&
           std::equal(held.moves.begin(), held.moves.end(), g.moves.begin());
}

bool UnderPromotion(const std::string& word) { return word.size() == 5 && (word[4] == 'r' || word[4] == 'b'); }

// What the move just played does to the other side, as SAN marks it.
std::string CheckMark() {
    if (!tevra::InCheck()) return "";
    return tevra::Status() == tevra::GameStatus::Checkmate ? "#" : "+";
}

// The SAN of `word` (before it is played), then the move played. The engine's
// SAN names the promotions it plays; a rook or bishop promotion is named
// after the queen's, its check mark read once it is played.
tevra::PlayResult PlayNamed(const std::string& word, std::string& san) {
    if (!UnderPromotion(word)) {
        san = tevra::San(word);
        return tevra::PlayMove(word, tevra::ALL_PROMOTIONS);
    }
    san = tevra::San(word.substr(0, 4) + 'q');
    const auto promoted = san.find("=Q");
    if (promoted != std::string::npos) san = san.substr(0, promoted) + '=' + static_cast<char>(word[4] - 'a' + 'A');
    const tevra::PlayResult played = tevra::PlayMove(word, tevra::ALL_PROMOTIONS);
    if (played.played) san += CheckMark();
    return played;
}

// The SAN of a legal move of the side to move; nothing changes.
std::string SanOf(const std::string& word) {
    if (!UnderPromotion(word)) return tevra::San(word);
    const tevra::Snapshot before = tevra::TakeSnapshot();
    std::string san;
    PlayNamed(word, san);
    tevra::RestoreSnapshot(before);
    return san;
}

struct Refusal {
    int index = 0;  // the first move refused; -1: the start position
    std::string reason;
};

// Plays the moves of `g` from the `from`th on into the engine's game; the
// SANs of those played are appended to `sans`. Those of the first moves may
// be known already (`known`): they are not worked out again.
bool PlayFrom(const Game& g, std::size_t from, std::vector<std::string>& sans, Refusal& refusal,
              const std::vector<std::string>& known = {}) {
    for (std::size_t i = from; i < g.moves.size(); i++) {
        std::string san;
        tevra::PlayResult r;
        if (i < known.size()) {
            r = tevra::PlayMove(g.moves[i], tevra::ALL_PROMOTIONS);
            san = known[i];
        } else {
            r = PlayNamed(g.moves[i], san);
        }
        if (!r.played) {
            refusal = {static_cast<int>(i), r.reason + ": " + g.moves[i]};
            return false;
        }
        sans.push_back(san);
    }
    return true;
}

// A new game at the start of `g`: the standard one or its FEN.
bool Begin(const Game& g, Refusal& refusal) {
    tevra::NewGame();
    std::string reason;
    if (g.fen.empty() || tevra::LoadFen(g.fen, &reason)) return true;
    refusal = {-1, reason};
    return false;
}

// Brings the live game to `g`: its new moves played, or all of it from a fresh
// start. On a refusal the live game stops before the move refused.
bool MakeLive(const Game& g, Refusal& refusal) {
    if (!Extends(g)) {
        tevra::StartEngine(nullptr);
        held = Game{g.fen, {}};
        heldSans.clear();
        holding = Begin(g, refusal);
        if (!holding) return false;
    }
    const bool ok = PlayFrom(g, held.moves.size(), heldSans, refusal);
    held.moves.assign(g.moves.begin(), g.moves.begin() + static_cast<std::ptrdiff_t>(heldSans.size()));
    return ok;
}

std::string Refused(const Refusal& refusal) {
    return "ok 0\nindex " + std::to_string(refusal.index) + "\nreason " + refusal.reason + "\n";
}

// The position the engine stands at, described.
std::string Position(const std::vector<std::string>& sans) {
    std::vector<std::string> words = tevra::LegalMoves();
    // The program promotes to a queen or a knight; the player may also take a rook or a bishop.
    for (std::size_t i = 0, n = words.size(); i < n; i++)
        if (words[i].size() == 5 && words[i][4] == 'q') {
            words.push_back(words[i].substr(0, 4) + 'r');
            words.push_back(words[i].substr(0, 4) + 'b');
        }
    std::sort(words.begin(), words.end());
    std::string r = "ok 1\nfen " + tevra::Fen() + "\nwhiteToMove " + (tevra::WhiteToMove() ? "1" : "0") +
                    "\ninCheck " + (tevra::InCheck() ? "1" : "0") + "\nstatus " +
                    tevra::StatusName(tevra::Status()) + "\nhalfmove " + std::to_string(tevra::HalfmoveClock()) +
                    "\nfullmove " + std::to_string(tevra::FullmoveNumber()) + "\n";
    for (const std::string& w : words) r += "legal " + w + ' ' + SanOf(w) + '\n';
    for (const std::string& san : sans) r += "san " + san + '\n';
    return r;
}

// How many of the first moves of `g` are the live game's.
std::size_t SharedMoves(const Game& g) {
    if (!holding || g.fen != held.fen) return 0;
    const std::size_t n = std::min(g.moves.size(), held.moves.size());
    return static_cast<std::size_t>(std::mismatch(g.moves.begin(), g.moves.begin() + n, held.moves.begin()).first -
                                    g.moves.begin());
}

// The game's position and its moves in SAN. A game that is not the live one
// (an earlier position of it, as a rule) is played on the side and the live
// one put back.
std::string Describe(const Game& g) {
    Refusal refusal;
    if (Extends(g)) return MakeLive(g, refusal) ? Position(heldSans) : Refused(refusal);
    const std::vector<std::string> known(heldSans.begin(), heldSans.begin() + SharedMoves(g));
    const tevra::Snapshot live = tevra::TakeSnapshot();
    std::vector<std::string> sans;
    const bool ok = Begin(g, refusal) && PlayFrom(g, 0, sans, refusal, known);
    std::string r = ok ? Position(sans) : Refused(refusal);
    tevra::RestoreSnapshot(live);
    return r;
}

std::string Failed(const std::string& reason) { return "error " + reason + "\n"; }

// The move the search just played into the engine, recorded in the live game
// with its SAN (read in the position `before` it), and the answer's lines.
std::string Played(const tevra::Snapshot& before, const tevra::LimitedSearchReport& report, double ms) {
    const tevra::Snapshot after = tevra::TakeSnapshot();
    tevra::RestoreSnapshot(before);
    const std::string san = tevra::San(report.move);
    tevra::RestoreSnapshot(after);
    held.moves.push_back(report.move);
    heldSans.push_back(san);

    std::ostringstream r;
    r << "move " << report.move << "\nsan " << san << "\ndepth " << report.depth << "\nvalue " << report.value
      << "\nmate " << (report.score.mate ? 1 : 0) << "\nscore " << report.score.value << "\nms " << ms << "\n";
    return r.str();
}

// The program's move for the side to move of the game, played into the live
// game. maxDepth 1 to 20 caps the program's own depth as `tevra --max-depth N`
// does; 0 leaves it.
std::string Think(const Game& g, int maxDepth) {
    if (maxDepth < 0 || maxDepth > 20) return Failed("maxDepth is 0 (the program's own depth) or 1 to 20");
    Refusal refusal;
    if (!MakeLive(g, refusal)) return Failed(refusal.reason);
    const tevra::GameStatus status = tevra::Status();
    if (status != tevra::GameStatus::Playing)
        return Failed(std::string("the game is over: ") + tevra::StatusName(status));

    tevra::SearchLimits limits;
    if (maxDepth > 0 && maxDepth < tevra::ProgramDepth()) limits.depth = maxDepth;
    const tevra::Snapshot before = tevra::TakeSnapshot();
    const tevra::LimitedSearchReport report = tevra::PlayProgramMoveWithin(limits);
    if (!report.found) return Failed("no legal move");
    return Played(before, report, report.seconds * 1000);
}

// The ladder, weakest first: one line a level, "level NUMBER ELO OWN MINMILLIS".
std::string LevelList() {
    std::string r;
    for (const tevra::Level& l : tevra::Levels())
        r += "level " + std::to_string(l.number) + ' ' + std::to_string(l.elo) + ' ' + (l.own ? "1" : "0") + ' ' +
             std::to_string(l.minMillis) + '\n';
    return r;
}

// What a move costs the page besides the search: the messages to and from
// the worker, the page's own bookkeeping.
constexpr long long MOVE_OVERHEAD_MS = 50;

using Steady = std::chrono::steady_clock;
Steady::time_point cutAt;  // the hard limit of the search under way

bool PastHardLimit(unsigned long long) { return Steady::now() >= cutAt; }

long long MillisSince(Steady::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

// The program's own play under the clock, as tevra-uci plays it: searches of
// depth 2 up to the program's own (or `maxDepth`), a new one only while the
// time aimed at lasts, each cut at the hard limit; the move of the deepest
// search completed is played. With the time, the last is the program's own
// search, its pick included: the move the dialogue plays.
tevra::LimitedSearchReport OwnUnderClock(const tevra::TimeBudget& budget, int maxDepth, Steady::time_point start) {
    const int ownDepth = tevra::ProgramDepth();
    const int lastDepth = maxDepth > 0 ? std::min(maxDepth, ownDepth) : ownDepth;
    const int firstDepth = std::min(2, lastDepth);
    const tevra::Snapshot before = tevra::TakeSnapshot();
    tevra::LimitedSearchReport found;
    tevra::Snapshot after;
    unsigned long long movesMade = 0;
    for (int depth = firstDepth; depth <= lastDepth; depth++) {
        if (depth > firstDepth && MillisSince(start) >= budget.target) break;
        cutAt = start + std::chrono::milliseconds(budget.hard);
        tevra::RestoreSnapshot(before);
        tevra::SearchLimits limits;
        limits.depth = depth;
        limits.programPick = depth == lastDepth;
        // The first search always ends: it gives the move.
        if (depth > firstDepth) limits.abandon = PastHardLimit;
        const tevra::LimitedSearchReport r = tevra::PlayProgramMoveWithin(limits);
        movesMade += r.movesMade;
        if (r.abandoned) break;
        found = r;
        if (!r.found) break;
        after = tevra::TakeSnapshot();
    }
    if (found.found) tevra::RestoreSnapshot(after);
    else tevra::RestoreSnapshot(before);
    found.movesMade = movesMade;
    return found;
}

struct PlayOptions {
    int maxDepth = 0;
    int level = 0;  // 0: none, maxDepth rules
    unsigned int seed = 0;
    bool clocked = false;
    long long wtime = 0, btime = 0, winc = 0, binc = 0;
};

// The program's move for the side to move at a level of the ladder and under
// a clock, played into the live game. Without either it is Think's.
std::string Play(const Game& g, const PlayOptions& o) {
    if (o.level == 0 && !o.clocked) return Think(g, o.maxDepth);
    if (o.maxDepth < 0 || o.maxDepth > 20) return Failed("maxDepth is 0 (the program's own depth) or 1 to 20");
    const int levels = static_cast<int>(tevra::Levels().size());
    if (o.level < 0 || o.level > levels) return Failed("level is 0 (none) or 1 to " + std::to_string(levels));
    if (o.clocked && (o.wtime < 0 || o.btime < 0 || o.winc < 0 || o.binc < 0))
        return Failed("a clock's times are not negative");
    const Steady::time_point start = Steady::now();
    Refusal refusal;
    if (!MakeLive(g, refusal)) return Failed(refusal.reason);
    const tevra::GameStatus status = tevra::Status();
    if (status != tevra::GameStatus::Playing)
        return Failed(std::string("the game is over: ") + tevra::StatusName(status));

    const tevra::Level& level = o.level > 0 ? tevra::LevelNumbered(o.level) : tevra::OwnLevel();
    const bool white = tevra::WhiteToMove();
    tevra::ClockLimits clock;
    if (o.clocked) {
        clock.time = white ? o.wtime : o.btime;
        clock.increment = white ? o.winc : o.binc;
    }
    const tevra::Snapshot before = tevra::TakeSnapshot();
    const int programDepth = tevra::ProgramDepth();
    tevra::LimitedSearchReport report;
    if (level.own && o.clocked) {
        report = OwnUnderClock(tevra::PlanTime(clock, MOVE_OVERHEAD_MS), o.maxDepth, start);
    } else if (level.own) {
        tevra::SearchLimits limits;
        if (o.maxDepth > 0 && o.maxDepth < tevra::ProgramDepth()) limits.depth = o.maxDepth;
        report = tevra::PlayLevelMove(level, {}, limits);
    } else {
        // A level's chances are drawn from its seed and the move's number,
        // and its table starts empty, so that the same seed plays the same
        // game, replayed or not.
        tevra::SeedRandom(o.seed * 2654435761u + static_cast<unsigned int>(g.moves.size()) + 1);
        tevra::ClearStrongTable();
        tevra::StrongLimits strong;
        if (o.clocked) {
            strong.clockSeconds = static_cast<double>(std::max(1LL, clock.time - MOVE_OVERHEAD_MS)) / 1000;
            strong.incrementSeconds = static_cast<double>(clock.increment) / 1000;
        }
        report = tevra::PlayLevelMove(level, strong);
    }
    if (!report.found) return Failed("no legal move");
    return Played(before, report, static_cast<double>(MillisSince(start))) + "level " + std::to_string(level.number) +
           "\nprogramDepth " + std::to_string(programDepth) + "\n";
}

// Whether each side's own pieces could mate in the game's position, what a
// fallen flag comes to: "mating WHITE BLACK", 1 or 0 each. Played on the
// side, the live game put back.
std::string MatingMaterial(const Game& g) {
    const tevra::Snapshot live = tevra::TakeSnapshot();
    Refusal refusal;
    std::vector<std::string> sans;
    std::string r;
    if (Begin(g, refusal) && PlayFrom(g, 0, sans, refusal))
        r = std::string("mating ") + (tevra::HasMatingMaterial(true) ? "1" : "0") + ' ' +
            (tevra::HasMatingMaterial(false) ? "1" : "0") + '\n';
    else
        r = Failed(refusal.reason);
    tevra::RestoreSnapshot(live);
    return r;
}

// A hint and an analysis: the program's judgement of positions of a game,
// searched on the side; the live game is put back as it was.

// Runs `look` with the engine at the end of `g`: the live game brought
// forward when `g` extends it, else `g` replayed on the side. The live game
// is restored afterwards either way.
template <class Look>
std::string AtEndOf(const Game& g, Look look) {
    Refusal refusal;
    if (Extends(g)) {
        if (!MakeLive(g, refusal)) return Failed(refusal.reason);
        const tevra::Snapshot live = tevra::TakeSnapshot();
        std::string r = look();
        tevra::RestoreSnapshot(live);
        return r;
    }
    const tevra::Snapshot live = tevra::TakeSnapshot();
    std::vector<std::string> sans;
    std::string r = Begin(g, refusal) && PlayFrom(g, 0, sans, refusal) ? look() : Failed(refusal.reason);
    tevra::RestoreSnapshot(live);
    return r;
}

std::string ScoreLines(const tevra::Score& score) {
    return "mate " + std::string(score.mate ? "1" : "0") + "\nscore " + std::to_string(score.value) + "\n";
}

// The move the program would play now: its own search at its own depth, the
// first of equal moves taken rather than its random pick, which would spend
// a number of the sequence the live game's own picks are drawn from.
std::string Hint(const Game& g) {
    return AtEndOf(g, [] {
        const tevra::GameStatus status = tevra::Status();
        if (status != tevra::GameStatus::Playing)
            return Failed(std::string("the game is over: ") + tevra::StatusName(status));
        const tevra::Snapshot before = tevra::TakeSnapshot();
        tevra::SearchLimits limits;
        limits.programPick = false;
        const tevra::LimitedSearchReport report = tevra::PlayProgramMoveWithin(limits);
        tevra::RestoreSnapshot(before);
        if (!report.found) return Failed("no legal move");
        return "move " + report.move + "\nsan " + SanOf(report.move) + "\n" + ScoreLines(report.score);
    });
}

// The positions of the game under analysis: its start and after each move.
std::vector<tevra::Snapshot> analysed;

// Replays `g` on the side, keeping each of its positions; answers how many.
std::string AnalyseBegin(const Game& g) {
    analysed.clear();
    Refusal refusal;
    const tevra::Snapshot live = tevra::TakeSnapshot();
    bool ok = Begin(g, refusal);
    if (ok) analysed.push_back(tevra::TakeSnapshot());
    for (std::size_t i = 0; ok && i < g.moves.size(); i++) {
        const tevra::PlayResult r = tevra::PlayMove(g.moves[i], tevra::ALL_PROMOTIONS);
        if (!r.played) {
            refusal = {static_cast<int>(i), r.reason + ": " + g.moves[i]};
            ok = false;
        } else {
            analysed.push_back(tevra::TakeSnapshot());
        }
    }
    tevra::RestoreSnapshot(live);
    if (!ok) {
        analysed.clear();
        return Failed(refusal.reason);
    }
    // Each analysis starts from an empty table, so that it gives the same
    // values whatever was searched before it.
    tevra::ClearStrongTable();
    return "total " + std::to_string(analysed.size()) + "\n";
}

// The `ply`th position: its value for White and the best move, from the
// strong search under a budget of nodes, which makes it the same on every
// machine; an ended game's position is valued as it ended.
std::string AnalysePosition(int ply, double nodes) {
    if (ply < 0 || static_cast<std::size_t>(ply) >= analysed.size()) return Failed("no such position");
    if (!(nodes >= 1)) return Failed("nodes is 1 or more");
    const tevra::Snapshot live = tevra::TakeSnapshot();
    tevra::RestoreSnapshot(analysed[static_cast<std::size_t>(ply)]);
    const bool white = tevra::WhiteToMove();
    const tevra::GameStatus status = tevra::Status();
    std::string r = "ply " + std::to_string(ply) + "\nstatus " + tevra::StatusName(status) + "\n";
    if (status == tevra::GameStatus::Checkmate) {
        r += ScoreLines({true, 0});
    } else if (status != tevra::GameStatus::Playing) {
        r += ScoreLines({false, 0});
    } else {
        tevra::StrongLimits limits;
        limits.nodes = static_cast<unsigned long long>(nodes);
        const tevra::StrongReport report = tevra::StrongSearch(limits);
        tevra::Score score = report.score;
        if (!white) score.value = -score.value;
        r += ScoreLines(score) + "best " + report.move + "\nbestSan " + SanOf(report.move) + "\n";
    }
    tevra::RestoreSnapshot(live);
    return r;
}

std::string answer;  // the last answer, read by the caller before the next call

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tevra_describe(const char* fen, const char* moves) {
    answer = Describe(GameOf(fen, moves));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tevra_think(const char* fen, const char* moves, int maxDepth) {
    answer = Think(GameOf(fen, moves), maxDepth);
    return answer.c_str();
}


EMSCRIPTEN_KEEPALIVE const char* tevra_levels() {
    answer = LevelList();
    return answer.c_str();
}

// clocked 0: no clock (the times are not read); times in ms.
EMSCRIPTEN_KEEPALIVE const char* tevra_play(const char* fen, const char* moves, int maxDepth, int level, double seed,
                                            int clocked, double wtime, double btime, double winc, double binc) {
    PlayOptions o;
    o.maxDepth = maxDepth;
    o.level = level;
    o.seed = static_cast<unsigned int>(static_cast<unsigned long long>(seed));
    o.clocked = clocked != 0;
    o.wtime = static_cast<long long>(wtime);
    o.btime = static_cast<long long>(btime);
    o.winc = static_cast<long long>(winc);
    o.binc = static_cast<long long>(binc);
    answer = Play(GameOf(fen, moves), o);
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tevra_mating(const char* fen, const char* moves) {
    answer = MatingMaterial(GameOf(fen, moves));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tevra_hint(const char* fen, const char* moves) {
    answer = Hint(GameOf(fen, moves));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tevra_analyse_begin(const char* fen, const char* moves) {
    answer = AnalyseBegin(GameOf(fen, moves));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tevra_analyse_position(int ply, double nodes) {
    answer = AnalysePosition(ply, nodes);
    return answer.c_str();
}

}
