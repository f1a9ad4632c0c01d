// The UCI session over the engine.
#include "uci.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "motore.h"

namespace tevra::uci {

namespace {

// ---------------------------------------------------------------------------
// The search under limits: what the poll in the search asks.

using Clock = std::chrono::steady_clock;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

struct SearchControl {
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<bool>* ponderHit = nullptr;
    const std::atomic<long long>* ponderHitAt = nullptr;
    bool pondering = false;   // no time limit until the ponder hit
    long long start = 0;      // ms, steady clock
    long long hard = -1;      // ms after the start (or the ponder hit); -1: none
    unsigned long long nodeLimit = 0;    // 0: none
    unsigned long long nodesBefore = 0;  // moves made by the finished iterations
    bool mayAbandon = false;  // the first iteration always ends: it gives the move
    // A GUI shows a search that prints nothing for long as a frozen engine:
    // the depth under way tells its progress at least once a second (see
    // PROGRESS_MS).
    const std::function<void(const std::string&)>* write = nullptr;
    bool progress = false;
    int depth = 0;
    long long lastInfo = 0;  // ms, steady clock: when the last info line went
};

SearchControl* control = nullptr;

// Milliseconds since the clock of this move started: its start, or the ponder
// hit when pondering; -1 while pondering with no hit yet.
long long ElapsedOnClock(const SearchControl& c, long long now = NowMs()) {
    if (c.pondering) {
        if (!c.ponderHit->load()) return -1;
        return now - c.ponderHitAt->load();
    }
    return now - c.start;
}

// The figures of an info line: moves made (see Go), ms since "go", their rate.
std::string Figures(unsigned long long nodes, long long ms) {
    const unsigned long long nps = ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : 0;
    return "nodes " + std::to_string(nodes) + " time " + std::to_string(ms) + " nps " + std::to_string(nps);
}

// A progress line goes when this much has passed since the last info line:
// under a second, as the checks come only every thousand moves or so and a
// busy machine may hold the program back a little now and then.
constexpr long long PROGRESS_MS = 900;

bool CheckSearch(unsigned long long movesMade) {
    SearchControl& c = *control;
    if (!c.mayAbandon) return false;
    if (c.stop->load(std::memory_order_relaxed)) return true;
    const unsigned long long nodes = c.nodesBefore + movesMade;
    if (c.nodeLimit > 0 && nodes >= c.nodeLimit) return true;
    const long long now = NowMs();
    if (c.hard >= 0) {
        const long long t = ElapsedOnClock(c, now);
        if (t >= 0 && t >= c.hard) return true;
    }
    if (c.progress && now - c.lastInfo >= PROGRESS_MS) {
        c.lastInfo = now;
        const RootMoveUnderSearch root = CurrentRootMove();
        std::string line = "info depth " + std::to_string(c.depth);
        if (!root.move.empty())
            line += " currmove " + root.move + " currmovenumber " + std::to_string(root.number);
        (*c.write)(line + " " + Figures(nodes, std::max(0LL, now - c.start)));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Words.

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) i++;
        std::size_t j = i;
        while (j < line.size() && !IsSpace(line[j])) j++;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Text echoed back in an "info string": one line, no control bytes.
std::string Clean(const std::string& text) {
    std::size_t i = 0, j = text.size();
    while (i < j && IsSpace(text[i])) i++;
    while (j > i && IsSpace(text[j - 1])) j--;
    std::string s = text.substr(i, j - i);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t k = from; k < to; k++) {
        if (!s.empty()) s += ' ';
        s += words[k];
    }
    return s;
}

bool GoWordWithValue(const std::string& w) {
    return w == "wtime" || w == "btime" || w == "winc" || w == "binc" || w == "movestogo" || w == "depth" ||
           w == "nodes" || w == "mate" || w == "movetime";
}

bool GoWord(const std::string& w) {
    return GoWordWithValue(w) || w == "infinite" || w == "ponder" || w == "searchmoves";
}

// A whole decimal number, clamped to what the limits need; false when the
// word is none.
bool ReadNumber(const std::string& w, long long& value) {
    if (w.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != '\0') return false;
    value = v;  // strtoll saturates on overflow
    return true;
}

std::string ScoreText(const Score& s) {
    return (s.mate ? "score mate " : "score cp ") + std::to_string(s.value);
}

}  // namespace

// ---------------------------------------------------------------------------

GoLimits ParseGo(const std::vector<std::string>& words) {
    GoLimits g;
    for (std::size_t i = 1; i < words.size(); i++) {
        const std::string& w = words[i];
        if (w == "infinite") {
            g.infinite = true;
        } else if (w == "ponder") {
            g.ponder = true;
        } else if (w == "searchmoves") {
            while (i + 1 < words.size() && !GoWord(words[i + 1])) g.searchMoves.push_back(words[++i]);
        } else if (GoWordWithValue(w)) {
            long long v = 0;
            if (i + 1 >= words.size() || GoWord(words[i + 1])) continue;
            const bool number = ReadNumber(words[++i], v);
            if (!number) continue;
            // Clock values past any real game (a year) are taken as a year, so
            // that the time plan's arithmetic cannot overflow.
            const long long positive = std::clamp(v, 0LL, MAX_CLOCK_MS);
            if (w == "wtime") g.whiteTime = positive;
            else if (w == "btime") g.blackTime = positive;
            else if (w == "winc") g.whiteIncrement = positive;
            else if (w == "binc") g.blackIncrement = positive;
            else if (w == "movestogo") g.movesToGo = positive;
            else if (w == "movetime") g.moveTime = positive;
            else if (w == "depth" && v > 0) g.depth = static_cast<int>(std::min<long long>(v, MAX_SEARCH_DEPTH));
            else if (w == "nodes" && v > 0) g.nodes = static_cast<unsigned long long>(v);
            // "mate N": searched as any other go.
        }
    }
    return g;
}

TimeBudget PlanTime(const GoLimits& g, bool whiteToMove, long long overhead) {
    ClockLimits c;
    c.time = whiteToMove ? g.whiteTime : g.blackTime;
    c.increment = whiteToMove ? g.whiteIncrement : g.blackIncrement;
    c.movesToGo = g.movesToGo;
    c.moveTime = g.moveTime;
    return tevra::PlanTime(c, overhead);
}

struct Session::Reserve {
    Snapshot state;
};

struct Session::Iteration {
    int depth = 0;
    std::string best;
    std::string reply;
    Score score;
};

namespace {

int TopElo() { return Levels().back().elo; }
int BottomElo() { return Levels().front().elo; }

}  // namespace

Session::Session(Writer write) : write_(std::move(write)), elo_(TopElo()) {
    // The intake's line for an opponent without a legal move has no place in
    // this protocol: the engine's dialogue goes nowhere.
    StartEngine(nullptr);
    NewGame();
}

void Session::Info(const std::string& text) { write_("info string " + text); }

void Session::NewGame() {
    tevra::NewGame();
    start_ = "startpos";
    moves_.clear();
    reserve_.reset();
    reserveMove_.clear();
}

void Session::ReleaseBestmove() {
    if (pending_.empty()) return;
    std::string line;
    line.swap(pending_);
    write_(line);
}

std::vector<std::string> Session::TakeHeldLines() {
    if (!pending_.empty()) return {};
    std::vector<std::string> lines;
    lines.swap(held_);
    return lines;
}

void Session::PonderHit() {
    ponderHitAt_ = NowMs();
    ponderHit_ = true;
}

bool Session::Execute(const std::string& line) {
    if (line.size() > MAX_LINE_LENGTH) {
        // The reader keeps no more than one character past the limit.
        Info("line too long (over " + std::to_string(MAX_LINE_LENGTH) + " characters), ignored");
        return true;
    }
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (!pending_.empty() && command != "stop" && command != "ponderhit" && command != "isready" &&
        command != "quit") {
        held_.push_back(line);
        Info(Clean(command) + " waits for stop or ponderhit");
        return true;
    }

    if (command == "uci") {
        write_("id name TEVRA 05/12/2004");
        write_("id author Lurandi");
        write_("option name Move Overhead type spin default 30 min 0 max 5000");
        write_("option name Use Spare Time type check default false");
        write_("option name Ponder type check default false");
        write_("option name Steady Score type check default false");
        write_("option name UCI_LimitStrength type check default false");
        write_("option name UCI_Elo type spin default " + std::to_string(TopElo()) + " min " +
               std::to_string(BottomElo()) + " max " + std::to_string(TopElo()));
        write_("option name Hash type spin default 16 min 1 max 1024");
        write_("option name Strong Search type check default false");
        write_("option name MultiPV type spin default 1 min 1 max 256");
        write_("uciok");
    } else if (command == "isready") {
        write_("readyok");
    } else if (command == "ucinewgame") {
        NewGame();
        ClearStrongTable();
    } else if (command == "position") {
        SetPosition(words);
    } else if (command == "go") {
        Go(words);
    } else if (command == "stop" || command == "ponderhit") {
        // A search under way has been told already (main.cpp); a held-back
        // answer goes now, else nothing.
        ReleaseBestmove();
        stop_ = false;
        ponderHit_ = false;
    } else if (command == "quit") {
        return false;
    } else if (command == "setoption") {
        SetOption(words);
    } else if (command == "debug" || command == "register") {
        // No debug output, nothing to register.
    } else {
        Info("unknown command: " + Clean(line));
    }
    return true;
}

// "setoption name <id> [value <x>]"; names are matched without regard to case.
void Session::SetOption(const std::vector<std::string>& words) {
    std::size_t v = 2;
    while (v < words.size() && words[v] != "value") v++;
    if (words.size() < 3 || words[1] != "name") return;
    std::string name = Join(words, 2, v);
    std::string value = v < words.size() ? Join(words, v + 1, words.size()) : "";
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    name = lower(name);
    value = lower(value);
    if (name == "move overhead") {
        long long ms = 0;
        if (ReadNumber(value, ms) && ms >= 0 && ms <= 5000) moveOverhead_ = ms;
        else Info("Move Overhead: a number of milliseconds from 0 to 5000 expected, not " + Clean(value));
    } else if (name == "use spare time") {
        if (value == "true" || value == "false") strength_ = value == "true";
        else Info("Use Spare Time: true or false expected, not " + Clean(value));
    } else if (name == "steady score") {
        if (value == "true" || value == "false") steadyScore_ = value == "true";
        else Info("Steady Score: true or false expected, not " + Clean(value));
    } else if (name == "uci_limitstrength") {
        if (value == "true" || value == "false") limitStrength_ = value == "true";
        else Info("UCI_LimitStrength: true or false expected, not " + Clean(value));
    } else if (name == "uci_elo") {
        long long elo = 0;
        if (ReadNumber(value, elo) && elo >= BottomElo() && elo <= TopElo()) elo_ = static_cast<int>(elo);
        else Info("UCI_Elo: a number from " + std::to_string(BottomElo()) + " to " + std::to_string(TopElo()) +
                  " expected, not " + Clean(value));
    } else if (name == "hash") {
        long long mb = 0;
        if (ReadNumber(value, mb) && mb >= 1 && mb <= 1024) hashMB_ = static_cast<int>(mb);
        else Info("Hash: a number of megabytes from 1 to 1024 expected, not " + Clean(value));
    } else if (name == "strong search") {
        if (value == "true" || value == "false") strongSearch_ = value == "true";
        else Info("Strong Search: true or false expected, not " + Clean(value));
    } else if (name == "multipv") {
        long long n = 0;
        if (ReadNumber(value, n) && n >= 1 && n <= 256) multiPV_ = static_cast<int>(n);
        else Info("MultiPV: a number from 1 to 256 expected, not " + Clean(value));
    } else if (name == "ponder") {
        // Whether the GUI will send "go ponder": nothing to prepare here.
        if (value != "true" && value != "false") Info("Ponder: true or false expected, not " + Clean(value));
    }
    // Other options (Threads, ...) do not exist here and change nothing.
}

void Session::SetPosition(const std::vector<std::string>& words) {
    const std::size_t n = words.size();
    if (n < 2) {
        Info("position: startpos or fen expected");
        return;
    }
    std::string start;
    std::string fen;
    std::size_t i;
    if (words[1] == "startpos") {
        start = "startpos";
        i = 2;
    } else if (words[1] == "fen") {
        std::size_t end = 2;
        while (end < n && words[end] != "moves") end++;
        if (end == 2) {
            Info("position fen: no FEN given");
            start_.clear();
            return;
        }
        fen = Join(words, 2, end);
        start = "fen " + fen;
        i = end;
    } else {
        Info("position: startpos or fen expected, not " + Clean(words[1]));
        return;
    }
    if (i < n && words[i] != "moves") {
        Info("position: moves expected, not " + Clean(words[i]));
        return;
    }
    if (i < n) i++;
    const std::size_t firstMove = i;
    const std::size_t added = n - firstMove;

    // The game held goes on when the list extends it: only the new moves are
    // played, as typed moves would be, and the program's own move as the
    // program played it. Otherwise a new game from that start.
    const bool extends = !start_.empty() && start == start_ && added >= moves_.size() &&
                         std::equal(moves_.begin(), moves_.end(), words.begin() + firstMove);
    std::size_t from = firstMove;
    if (extends) {
        from += moves_.size();
    } else if (start == "startpos") {
        NewGame();
    } else {
        std::string error;
        if (!LoadFen(fen, &error)) {
            Info("position fen refused: " + Clean(error) + ": " + Clean(fen));
            start_.clear();
            moves_.clear();
            reserve_.reset();
            return;
        }
        start_ = start;
        moves_.clear();
        reserve_.reset();
    }
    if (reserve_ && from < n && words[from] == reserveMove_) {
        RestoreSnapshot(reserve_->state);
        moves_.push_back(reserveMove_);
        from++;
    }
    if (from < n) reserve_.reset();
    for (std::size_t k = from; k < n; k++)
        if (!PlayMove(words[k])) break;
}

bool Session::PlayMove(const std::string& move) {
    // Every legal move, the opponent's rook and bishop promotions included.
    const PlayResult r = tevra::PlayMove(move, ALL_PROMOTIONS);
    if (!r.played) {
        Info(r.reason + ": " + Clean(move) + "; the moves before it stand");
        return false;
    }
    moves_.push_back(move);
    return true;
}

void Session::Go(const std::vector<std::string>& words) {
    const GoLimits limits = ParseGo(words);
    const bool wait = limits.infinite || limits.ponder;
    auto answer = [&](const std::string& line) {
        // After "go infinite" or "go ponder" the answer waits for "stop" or
        // "ponderhit", unless it came already.
        if (wait && !stop_ && !ponderHit_)
            pending_ = line;
        else
            write_(line);
    };
    if (start_.empty()) {
        Info("no position");
        answer("bestmove 0000");
        return;
    }

    // A level of the ladder other than the program's own, or the strong search.
    const Level* level = nullptr;
    if (limitStrength_) {
        const Level& nearest = LevelNearestElo(elo_);
        if (!nearest.own) level = &nearest;
    } else if (strongSearch_) {
        level = &Levels().back();
    }
    if (level != nullptr) {
        GoLevel(*level, limits, answer);
        return;
    }

    const long long startMs = NowMs();
    const TimeBudget budget = PlanTime(limits, WhiteToMove(), moveOverhead_);
    const Snapshot before = TakeSnapshot();
    const int ownDepth = ProgramDepth();
    // The iterations: 2 up to the depth asked, or to the program's own; with
    // Use Spare Time and a budget, on while it lasts.
    int lastDepth = limits.depth > 0 ? std::max(2, limits.depth) : ownDepth;
    if (limits.depth == 0 && strength_ &&
        (budget.target >= 0 || limits.nodes > 0 || limits.infinite || limits.ponder))
        lastDepth = MAX_SEARCH_DEPTH;

    SearchControl c;
    c.stop = &stop_;
    c.ponderHit = &ponderHit_;
    c.ponderHitAt = &ponderHitAt_;
    c.pondering = limits.ponder;
    c.start = startMs;
    c.hard = budget.hard;
    c.nodeLimit = limits.nodes;
    c.write = &write_;
    c.lastInfo = startMs;
    control = &c;

    Iteration found;
    std::unique_ptr<Reserve> reserve;
    unsigned long long nodes = 0;
    // With Steady Score: what the last info line's score is the mean of.
    std::string steadyNote;
    for (int depth = std::min(2, lastDepth); depth <= lastDepth; depth++) {
        if (depth > 2) {
            // A new iteration only within the time aimed at (past the
            // program's depth, within half of it); it is cut at the hard
            // limit (past the program's depth, at the time aimed at).
            const long long elapsed = ElapsedOnClock(c);
            if (stop_) break;
            if (c.nodeLimit > 0 && nodes >= c.nodeLimit) break;
            if (budget.target >= 0 && elapsed >= 0) {
                if (depth > ownDepth && elapsed * 2 >= budget.target) break;
                if (elapsed >= budget.target) break;
            }
            c.hard = depth > ownDepth ? budget.target : budget.hard;
        }
        // The first iteration always ends: it gives the move.
        c.mayAbandon = depth > 2;
        c.progress = true;
        c.depth = depth;
        c.nodesBefore = nodes;
        RestoreSnapshot(before);
        SearchLimits searchLimits;
        searchLimits.depth = depth;
        // The pick among equal moves is the program's only in the search that
        // is the program's own: the library's random sequence then follows
        // the dialogue's.
        searchLimits.programPick = depth == ownDepth && limits.depth == 0;
        searchLimits.rootMoves = limits.searchMoves;
        searchLimits.abandon = CheckSearch;
        const LimitedSearchReport r = PlayProgramMoveWithin(searchLimits);
        nodes += r.movesMade;
        if (r.abandoned) break;
        if (!r.found) {
            found = Iteration{};
            break;
        }
        Iteration it;
        it.depth = r.depth;
        it.best = r.move;
        it.score = {r.score.mate, r.score.value};
        auto after = std::make_unique<Reserve>(Reserve{TakeSnapshot()});
        // The expected reply: the best move of a short search after it, of
        // depth 3 when the time allows (or its clock has not started), cut
        // like any other search; else, or when cut, of depth 2, which costs
        // next to nothing. Either gives a legal move or none; the program's
        // pick is not used, so the moves chosen stay the dialogue's.
        const long long elapsed = ElapsedOnClock(c);
        const bool roomy = budget.target < 0 || elapsed < 0 || elapsed * 2 < budget.target;
        c.progress = false;
        for (const int replyDepth : {3, 2}) {
            if (replyDepth == 3 && !roomy) continue;
            c.mayAbandon = replyDepth == 3;
            c.nodesBefore = nodes;
            SearchLimits replyLimits;
            replyLimits.depth = replyDepth;
            replyLimits.programPick = false;
            replyLimits.abandon = CheckSearch;
            const LimitedSearchReport reply = PlayProgramMoveWithin(replyLimits);
            if (!reply.abandoned) {
                if (reply.found) it.reply = reply.move;
                break;
            }
            RestoreSnapshot(after->state);
        }
        // Steady Score: the mean of this depth's score and the one before,
        // which lie about a pawn apart on either side (see README); mates
        // as they are.
        Score shown = it.score;
        steadyNote.clear();
        if (steadyScore_ && !found.best.empty() && !found.score.mate && !it.score.mate) {
            shown.value = (found.score.value + it.score.value) / 2;
            steadyNote = "score cp " + std::to_string(shown.value) + " is the mean of depth " +
                         std::to_string(found.depth) + " (cp " + std::to_string(found.score.value) + ") and depth " +
                         std::to_string(it.depth) + " (cp " + std::to_string(it.score.value) + ")";
        }
        found = it;
        reserve = std::move(after);

        c.lastInfo = NowMs();
        write_("info depth " + std::to_string(found.depth) + " " + ScoreText(shown) + " " +
               Figures(nodes, std::max(0LL, c.lastInfo - startMs)) + " pv " + found.best +
               (found.reply.empty() ? "" : " " + found.reply));
        if (found.score.mate && found.score.value > 0 && depth >= ownDepth) break;  // nothing to gain
    }
    control = nullptr;
    RestoreSnapshot(before);

    if (found.best.empty()) {
        reserve_.reset();
        answer("bestmove 0000");
        return;
    }
    if (!steadyNote.empty()) Info(steadyNote + "; the move is depth " + std::to_string(found.depth) + "'s");
    reserve_ = std::shared_ptr<Reserve>(std::move(reserve));
    reserveMove_ = found.best;
    answer("bestmove " + found.best + (found.reply.empty() ? "" : " ponder " + found.reply));
}

namespace {

const std::atomic<bool>* strongStop = nullptr;
const std::atomic<bool>* strongPonderHit = nullptr;

// Stop, or the pondered move played: this search does not go on pondering.
bool CheckStrongSearch(unsigned long long) { return strongStop->load() || strongPonderHit->load(); }

}  // namespace

void Session::GoLevel(const Level& level, const GoLimits& limits,
                      const std::function<void(const std::string&)>& answer) {
    const long long startMs = NowMs();
    const bool white = WhiteToMove();
    StrongLimits s;
    s.depth = limits.depth;
    s.nodes = limits.nodes;
    s.hashMB = hashMB_;
    long long clockMs = -1;
    // Until "stop" or "ponderhit": no budget of the level's own.
    if ((limits.infinite || limits.ponder) && s.depth == 0) s.depth = MAX_SEARCH_DEPTH - 1;
    if (!limits.infinite && !limits.ponder) {
        if (limits.moveTime >= 0) {
            s.moveSeconds = static_cast<double>(std::max(1LL, limits.moveTime - moveOverhead_)) / 1000;
            clockMs = limits.moveTime;
        } else if ((white ? limits.whiteTime : limits.blackTime) >= 0) {
            clockMs = white ? limits.whiteTime : limits.blackTime;
            s.clockSeconds = static_cast<double>(std::max(1LL, clockMs - moveOverhead_)) / 1000;
            s.incrementSeconds = static_cast<double>(white ? limits.whiteIncrement : limits.blackIncrement) / 1000;
            s.movesToGo = static_cast<int>(limits.movesToGo);
        }
    }
    strongStop = &stop_;
    strongPonderHit = &ponderHit_;
    s.abandon = CheckStrongSearch;
    // Several lines need every root value exact; a weak level's pick does not
    // follow them, so only the full strength shows them.
    const bool multiPV = multiPV_ > 1 && level.noise == 0 && level.pickMargin == 0;
    s.exactRoot = multiPV;
    const Snapshot before = TakeSnapshot();
    LimitedSearchReport r = PlayLevelMove(level, s);
    RestoreSnapshot(before);
    reserve_.reset();
    if (!r.found) {
        answer("bestmove 0000");
        return;
    }
    // A weak level does not answer at once: it takes its least thinking time,
    // when the clock gives it (a twentieth of the clock at most).
    if (clockMs > 0 && level.minMillis > 0) {
        const long long until = startMs + std::min<long long>(level.minMillis, clockMs / 20);
        while (NowMs() < until && !stop_ && !ponderHit_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string figures = Figures(r.movesMade, std::max(0LL, NowMs() - startMs));
    if (multiPV) {
        const std::size_t lines = std::min(r.root.size(), static_cast<std::size_t>(multiPV_));
        for (std::size_t i = 0; i < lines; i++)
            write_("info multipv " + std::to_string(i + 1) + " depth " + std::to_string(r.depth) + " " +
                   ScoreText(StrongRootScore(r.root[i].value)) + " " + figures + " pv " + r.root[i].move);
    } else {
        write_("info depth " + std::to_string(r.depth) + " " + ScoreText(r.score) + " " + figures + " pv " + r.move);
    }
    answer("bestmove " + r.move);
}

}  // namespace tevra::uci
