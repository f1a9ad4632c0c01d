// The engine interface: the one header that front ends and tools include.
//
// Plain functions over the one engine of the process (there is exactly one
// position in it): nothing here is thread-safe, a front end serving several
// threads serialises its calls. Moves are coordinate words: e2e4, castling as
// the king's move (e1g1), a promotion with its piece (e7e8q, e7e8n).
//
// Queries (LegalMoves, InCheck, Status, Fen, CanonicalMove) leave the engine
// exactly as they found it, so asking them never changes a later choice of the
// program. PlayMove, PlayProgramMove and Analyse act as the console's dialogue
// does, so a game driven through here chooses the moves the console would.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tevra {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The whole process back to its start, then a new game; no trace file. The
// engine's own dialogue lines (an opponent without a legal move, the timing
// line of the trace switch) go to `dialogue`, or nowhere when it is null.
void StartEngine(std::FILE* dialogue = nullptr);

// A new game from the standard position, white to move.
void NewGame();

// A new game from FEN text. Refused, with the reason in *reason and the
// engine untouched, for text the engine cannot read or a position it cannot
// play (see the reasons given). The move counters, when present, carry on.
bool LoadFen(const std::string& fen, std::string* reason = nullptr);

// FEN of the game's position: the en-passant square only when an en-passant
// capture is legal, the half-move clock and full-move number of the game.
std::string Fen();

// Which words name a move. Strictly 4 or 5 characters: two lower-case
// squares, and a fifth letter only on a pawn's move to the last rank.
struct MoveWordOptions {
    // Letters a promotion may carry. The program plays queens and knights only;
    // a front end that must take every legal move adds "rb": PlayMove then
    // plays the opponent's rook and bishop promotions too (ALL_PROMOTIONS).
    std::string promotionLetters = "qn";
};
inline const MoveWordOptions ALL_PROMOTIONS{"qnrb"};

// The canonical word (e7e8q for a bare e7e8) of the legal move of the side to
// move that `word` names, or "" when it names none.
std::string CanonicalMove(const std::string& word, const MoveWordOptions& options = {});

enum class MoveRefusal {
    None,
    Malformed,             // not a move's shape
    UnsupportedPromotion,  // a promotion to a piece the program does not play
    Illegal,               // well formed, but no legal move of the side to move
};

struct PlayResult {
    bool played = false;
    std::string move;  // the canonical word of the move played
    MoveRefusal refusal = MoveRefusal::None;
    std::string reason;  // why refused: "malformed move", "illegal move", ...
};

// Plays `word` as the move of the side to move, through the console's intake.
// A malformed word is refused before the intake sees it; any other goes
// through it, as a typed word does (the intake's legality search runs, and
// later choices of the program depend on it).
PlayResult PlayMove(const std::string& word, const MoveWordOptions& options = {});

// The legal moves of the side to move, canonical words, sorted.
std::vector<std::string> LegalMoves();

// The legal move `word` names (as CanonicalMove reads it) in Standard
// Algebraic Notation, with + or # for what it does to the other side: Nf3,
// Nbd7, exd6, O-O-O, e8=Q+. "" when it names none. A query: nothing changes.
std::string San(const std::string& word);

bool WhiteToMove();
// The side to move is in check.
bool InCheck();

enum class GameStatus {
    Playing,
    Checkmate,
    Stalemate,
    DrawThreefold,
    DrawFiftyMove,
    DrawInsufficientMaterial,
};

// The game's status by the rules of chess. Mate and stalemate come first;
// then insufficient material (K-K, K+B-K, K+N-K, and kings with bishops all on
// squares of one colour), the third occurrence of the position (same
// placement, side to move, castling rights and en-passant capture), and 100
// half-moves without a pawn move or a capture. Repetitions count the
// positions reached through this interface since the game began.
GameStatus Status();
// The one name of each status, as a person reads it ("checkmate", "draw by
// threefold repetition"): the page shows it as it is.
const char* StatusName(GameStatus status);

// The side's own pieces could mate: the insufficient-material rule of Status
// read over that side's pieces alone (a pawn, rook or queen, two knights, a
// knight and a bishop, or bishops on squares of both colours). A clock that
// falls is a draw when the other side has none.
bool HasMatingMaterial(bool white);

// Half-moves since the last pawn move or capture; the full-move number.
int HalfmoveClock();
int FullmoveNumber();

enum class Phase { Opening, Middlegame, Endgame };

struct RootMove {
    std::string move;
    int value = 0;
};

// What a search did.
struct SearchReport {
    bool found = false;  // false: the side to move has no legal move
    std::string move;    // the program's move (PlayProgramMove)
    int depth = 0;
    Phase phase = Phase::Opening;
    int value = 0;  // the root value of the move chosen, on the program's scale
    unsigned long long movesMade = 0;  // moves made by the search
    double seconds = 0;
    std::vector<RootMove> root;  // the legal moves with their values, in the order tried
};

// The program's move for the side to move, chosen and played exactly as the
// console's dialogue does it.
SearchReport PlayProgramMove();

// The same search for the side to move, the move neither chosen nor played.
// Like the program's own search it moves the ordering squares (see PlayMove).
SearchReport Analyse();


// How a value of the position reads as a score: mate in `value` moves
// (negative: the side to move is mated), or centipawns.
struct Score {
    bool mate = false;
    long long value = 0;
};

// The engine's value of the position for the side to move, in its units (a
// pawn is 1024), as centipawns rounded toward zero; a mate `matePly` plies
// away (the mating move is ply 1, 3, ... for the side to move, 2, 4, ... for
// the other, negative when the side to move is mated) as moves to mate.
Score ScoreOf(int value, int matePly);

// The depth of the program's own search for the side to move (its schedule:
// 5 to 8 by the material left); the engine is left as it was.
int ProgramDepth();

// A search for front ends that deepen step by step under a clock.
constexpr int MAX_SEARCH_DEPTH = 29;  // the ply stack's
struct SearchLimits {
    int depth = 0;  // plies (2 to 29); 0: the program's own depth
    // The pick among equal best moves: the program's (the library's random
    // sequence, as PlayProgramMove), or else the first in the list.
    bool programPick = true;
    // Only these root moves, when at least one of them is in the list.
    std::vector<std::string> rootMoves;
    // Asked now and then (about every thousand moves made, never inside the
    // leaf count) with the moves the search has made: true abandons it.
    bool (*abandon)(unsigned long long movesMade) = nullptr;
};

// From the `abandon` callback, while a search runs: the root move it is on
// (or has just finished), and its place among the root moves tried so far,
// 1 for the first. A query: the search goes on as it was.
struct RootMoveUnderSearch {
    std::string move;
    int number = 0;
};
RootMoveUnderSearch CurrentRootMove();

// What PlayProgramMoveWithin adds to the report.
struct LimitedSearchReport : SearchReport {
    // Cut short by `abandon`: nothing was played and the engine is left in the
    // middle of the search; restore the snapshot taken before.
    bool abandoned = false;
    // The position's value for the side to move: its material balance (a pawn
    // 100) plus what the search expects to gain from here, positional terms
    // included; a draw when the best line ends in stalemate; or mate in N.
    Score score;
};

// The program's search of the side to move under `limits`, then the move it
// picks played as the program's move, exactly as PlayProgramMove (which this
// is, given the program's depth, its pick and no other limit).
LimitedSearchReport PlayProgramMoveWithin(const SearchLimits& limits);

// The strong search: opt-in, never what PlayProgramMove and the dialogue
// play. A negamax alpha-beta over the program's own generation and
// evaluation, deepened step by step with a transposition table, that looks
// past captures at its horizon and knows threefold repetition (the game's
// positions included), the fifty-move rule and stalemate as draws, and
// mates by their distance.
struct StrongLimits {
    int depth = 0;                // plies; 0: as deep as the limits below allow
    unsigned long long nodes = 0; // 0: no limit
    double moveSeconds = 0;       // a fixed time for the move; 0: none
    // The side to move's clock (0: none), spent by the program's one time
    // manager (PlanTime), its move overhead already taken off.
    double clockSeconds = 0;
    double incrementSeconds = 0;
    int movesToGo = 0;
    int hashMB = 16;  // the transposition table, kept from one search to the next
    // Asked about every thousand nodes with the nodes searched: true stops the
    // search; the move of the last depth completed is still given.
    bool (*abandon)(unsigned long long nodes) = nullptr;
    // Weakening for the ladder (StrongLevel): a noise of up to `noise`
    // centipawns on every evaluation, seeded by the library's random sequence;
    // the move picked among those within `pickMargin` centipawns of the best,
    // by chance weighted by value (0: the best).
    int noise = 0;
    int pickMargin = 0;
    // Every root move's value exact, not only the best's (MultiPV).
    bool exactRoot = false;
};

struct StrongReport : SearchReport {
    Score score;           // the value of the move chosen, for the side to move
    bool stopped = false;  // a limit ended it before its depth
};

// The strong search of the side to move; the engine is left as it was (the
// transposition table and, with noise or a pick, the random sequence aside).
// root: the legal moves best first, valued in centipawns (exactly for the
// best, bounds for the others unless the pick or exactRoot needed them all).
StrongReport StrongSearch(const StrongLimits& limits);
// The same, and the move played into the game (as PlayMove plays it).
StrongReport PlayStrongMove(const StrongLimits& limits);
// A value of the strong search's root list as a score.
Score StrongRootScore(int value);
// An empty transposition table, for a new game.
void ClearStrongTable();

// The library's random sequence (the program's pick among equal moves, the
// levels' noise and pick) from `seed`; 1 is the sequence a process starts with.
void SeedRandom(unsigned int seed);

// The thinking time of one move under a clock: the time aimed at, after
// which no new iteration starts, and the hard limit at which the search is cut.
struct TimeBudget {
    long long target = -1;  // ms; -1: no limit
    long long hard = -1;
};
// The side to move's clock, in ms.
struct ClockLimits {
    long long time = -1;      // its time left; -1: no clock
    long long increment = 0;  // added after each of its moves
    long long movesToGo = 0;  // moves to the next time control; 0: the rest of the game
    long long moveTime = -1;  // a fixed time for this move instead; -1: none
};
// The one time manager, of the program's own search and of the strong one: a
// share of the clock (as if 30 moves were left in sudden death) plus most of
// the increment, and a reserve never spent. `overhead`: what a move costs
// besides thinking.
TimeBudget PlanTime(const ClockLimits& clock, long long overhead);

// The ladder of strength: one table for every front end, weakest first.
// The program's own play is the default level; the levels above it are the
// strong search. Ratings are on stockfish's UCI_Elo scale, as
// tevra-calibrate (tools/calibrate.cpp) fitted them.
struct Level {
    int number;       // 1 = the weakest
    int elo;          // its rating
    bool own;         // the program's own play, exactly as the dialogue plays it
    int depth;        // strong search: plies (0: the clock's)
    int noise;        // strong search: evaluation noise, centipawns
    int pickMargin;   // strong search: the pick's window, centipawns
    unsigned long long nodes;  // strong search: its budget when no clock is given
    int minMillis;    // the least a front end lets it think, so it never answers at once
};
const std::vector<Level>& Levels();
const Level& OwnLevel();                // the program's own play: the default
const Level& LevelNumbered(int number); // clamped to the ladder
const Level& LevelNearestElo(int elo);  // the nearest rating, the weaker on a tie

// The level's move for the side to move, played into the game. The own level
// plays PlayProgramMoveWithin(ownLimits) (PlayProgramMove with default
// limits); the others the strong search with the level's settings over
// `strong` (its clock, table and abandon).
LimitedSearchReport PlayLevelMove(const Level& level, const StrongLimits& strong = {},
                                  const SearchLimits& ownLimits = {});

// The whole state of the game and the engine, to go back to later. It does not
// carry the dialogue stream nor the library's random sequence (the program's
// pick among moves of equal value).
struct EngineState;
struct Snapshot {
    std::shared_ptr<const EngineState> state;
};
Snapshot TakeSnapshot();
void RestoreSnapshot(const Snapshot& snapshot);

// Leaf counts of the legal move paths of `depth` plies from the game's
// position, with the program's own generation and legality test.
constexpr int MAX_PERFT_DEPTH = 28;
unsigned long long Perft(int depth);
// The same split by legal root move: canonical words, sorted.
std::vector<std::pair<std::string, unsigned long long>> PerftDivide(int depth);

}  // namespace tevra
