// The UCI session driven in process: exact replies, the score, which moves a
// "position" plays, and what each limit of "go" does to the iterations.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storiaparita.h"
#include "motore.h"
#include "uci/uci.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

using Lines = std::vector<std::string>;

// One info line of an iteration.
struct InfoLine {
    int depth = 0;
    bool mate = false;
    long long score = 0;
    unsigned long long nodes = 0;
    std::string best, reply;
};

bool ReadInfo(const std::string& line, InfoLine& info) {
    static const std::regex pattern(
        R"(^info depth (\d+) score (cp|mate) (-?\d+) nodes (\d+) time (\d+) nps (\d+) pv (\S+)(?: (\S+))?$)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) return false;
    info = {std::stoi(m[1]), m[2] == "mate", std::stoll(m[3]), std::stoull(m[4]), m[7], m[8]};
    return true;
}

// The line a depth under way prints once a second or so.
bool IsProgress(const std::string& line) {
    static const std::regex pattern(
        R"(^info depth \d+ currmove [a-h][1-8][a-h][1-8][qn]? currmovenumber \d+ nodes \d+ time \d+ nps \d+$)");
    return std::regex_match(line, pattern);
}

// The reply to a "go": its info lines in order, and the bestmove line.
struct GoReply {
    std::vector<InfoLine> infos;
    std::string best, ponder;
    Lines others;
};

GoReply ReadGo(const Lines& lines) {
    GoReply r;
    for (const std::string& l : lines) {
        InfoLine info;
        if (ReadInfo(l, info)) {
            r.infos.push_back(info);
        } else if (IsProgress(l)) {
            // A slow machine: the depth under way said how far it is.
        } else if (l.rfind("bestmove ", 0) == 0) {
            const std::size_t p = l.find(" ponder ");
            r.best = l.substr(9, p == std::string::npos ? std::string::npos : p - 9);
            if (p != std::string::npos) r.ponder = l.substr(p + 8);
        } else {
            r.others.push_back(l);
        }
    }
    return r;
}

class Session : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaStatoProcesso(); }

    // The reply lines to one command, and to the lines held back before it
    // carried out after it, as the program does.
    Lines Send(const std::string& line) {
        lines.clear();
        session.Execute(line);
        for (std::vector<std::string> held; !(held = session.TakeHeldLines()).empty();)
            for (const std::string& h : held) session.Execute(h);
        return lines;
    }

    GoReply Go(const std::string& position, const std::string& go = "go") {
        Send(position);
        return ReadGo(Send(go));
    }

    Lines lines;
    // A process just started, before the session sets up its game.
    bool reset_ = (ReimpostaStatoProcesso(), true);
    tevra::uci::Session session{[this](const std::string& r) { lines.push_back(r); }};
};

TEST(TimePlan, EveryClockLeavesTimeAndMovetimeIsKept) {
    using tevra::uci::GoLimits;
    using tevra::uci::ParseGo;
    using tevra::uci::PlanTime;
    struct Case {
        const char* go;
        bool white;
        long long targetMin, targetMax, hardMax;
    };
    const Case cases[] = {
        {"go movetime 500", true, 470, 470, 470},
        {"go movetime 10", true, 1, 1, 1},
        {"go wtime 60000 btime 1 winc 10", true, 1000, 3000, 45000},
        {"go wtime 60000 btime 100 binc 10", false, 1, 10, 52},
        {"go wtime 1 btime 1", true, 1, 1, 1},
        {"go wtime 10000 btime 10000 winc 100 binc 100 movestogo 1", true, 4000, 5000, 8700},
        {"go wtime 300000 btime 300000 movestogo 40", false, 7000, 8000, 32000},
        // Clocks past any number a long long holds are a year's.
        {"go wtime 99999999999999999999999 btime 1 winc 99999999999999999999999", true, 1,
         tevra::uci::MAX_CLOCK_MS, tevra::uci::MAX_CLOCK_MS},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const char* p = c.go; *p;) {
            const char* q = std::strchr(p, ' ');
            words.emplace_back(p, q ? q - p : std::strlen(p));
            p = q ? q + 1 : p + std::strlen(p);
        }
        const tevra::uci::TimeBudget b = PlanTime(ParseGo(words), c.white, 30);
        EXPECT_GE(b.target, c.targetMin) << c.go;
        EXPECT_LE(b.target, c.targetMax) << c.go;
        EXPECT_LE(b.hard, c.hardMax) << c.go;
        EXPECT_GE(b.hard, b.target) << c.go;
    }
    const GoLimits none = ParseGo({"go", "depth", "4", "nodes", "x", "movetime", "-5", "searchmoves", "e2e4", "d2d4"});
    EXPECT_EQ(none.depth, 4);
    EXPECT_EQ(none.nodes, 0u);
    EXPECT_EQ(none.moveTime, 0);
    EXPECT_EQ(none.searchMoves, (std::vector<std::string>{"e2e4", "d2d4"}));
    EXPECT_EQ(PlanTime(ParseGo({"go", "depth", "4"}), true, 30).hard, -1);
}

// Whole games on the clock where every fourth move runs to the hard limit,
// the others to the time aimed at, and the system adds 5 ms to each: the
// clock never runs out, and keeps a reserve.
TEST(TimePlan, AGameOfHardLimitsNeverLosesOnTime) {
    struct Control {
        long long base, increment;
        int moves;  // without an increment a clock lasts for so many moves only
    };
    for (const Control tc : {Control{60000, 10, 300}, Control{10000, 100, 300}, Control{300000, 0, 150}}) {
        long long clock = tc.base;
        long long lowest = clock;
        for (int move = 0; move < tc.moves; move++) {
            tevra::uci::GoLimits g;
            g.whiteTime = clock;
            g.whiteIncrement = tc.increment;
            const tevra::uci::TimeBudget b = tevra::uci::PlanTime(g, true, 30);
            clock -= (move % 4 == 3 ? b.hard : b.target) + 5;
            ASSERT_GT(clock, 0) << tc.base << "+" << tc.increment << ", move " << move;
            clock += tc.increment;
            lowest = std::min(lowest, clock);
        }
        EXPECT_GT(lowest, tc.increment > 0 ? 100 : 0) << tc.base << "+" << tc.increment;
    }
}

TEST_F(Session, HandshakeOptionsAndWordsWithoutAnswer) {
    EXPECT_EQ(Send("uci"), (Lines{"id name TEVRA 05/12/2004", "id author Lurandi",
                                  "option name Move Overhead type spin default 30 min 0 max 5000",
                                  "option name Use Spare Time type check default false",
                                  "option name Ponder type check default false",
                                  "option name Steady Score type check default false",
                                  "option name UCI_LimitStrength type check default false",
                                  "option name UCI_Elo type spin default 1774 min 647 max 1774",
                                  "option name Hash type spin default 16 min 1 max 1024",
                                  "option name Strong Search type check default false",
                                  "option name MultiPV type spin default 1 min 1 max 256", "uciok"}));
    EXPECT_EQ(Send("isready"), (Lines{"readyok"}));
    for (const char* silent : {"debug on", "setoption name Hash value 1", "register later", "stop", "ponderhit", "",
                               " \t ", "ucinewgame", "setoption name move overhead value 100",
                               "setoption name Use Spare Time value true", "setoption name Use Spare Time value false",
                               "setoption name Ponder value true", "setoption name ponder value false",
                               "setoption name Steady Score value true", "setoption name Steady Score value false"})
        EXPECT_EQ(Send(silent), Lines{}) << silent;
    EXPECT_EQ(Send("setoption name Move Overhead value -3"),
              (Lines{"info string Move Overhead: a number of milliseconds from 0 to 5000 expected, not -3"}));
    EXPECT_EQ(Send("setoption name Use Spare Time value maybe"),
              (Lines{"info string Use Spare Time: true or false expected, not maybe"}));
    EXPECT_EQ(Send("setoption name Ponder value 1"), (Lines{"info string Ponder: true or false expected, not 1"}));
    EXPECT_EQ(Send("setoption name Steady Score value yes"),
              (Lines{"info string Steady Score: true or false expected, not yes"}));
    EXPECT_EQ(Send("  Go  "), (Lines{"info string unknown command: Go"}));
    EXPECT_EQ(Send(std::string("x\x02y")), (Lines{"info string unknown command: x?y"}));
    EXPECT_FALSE(session.Execute("quit"));
    EXPECT_TRUE(session.Execute("isready"));
}

TEST_F(Session, IllegalMoveStopsTheListAndTheMovesBeforeStand) {
    EXPECT_EQ(Send("position startpos moves e2e4 e7e5 e1e3 g1f3"),
              (Lines{"info string illegal move: e1e3; the moves before it stand"}));
    EXPECT_EQ(session.Moves(), (Lines{"e2e4", "e7e5"}));
    EXPECT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(TurnoPartita, BIANCO);
    EXPECT_EQ(Send("position startpos moves d2d4 d7d5x"),
              (Lines{"info string malformed move: d7d5x; the moves before it stand"}));
    EXPECT_EQ(session.Moves(), (Lines{"d2d4"}));
    // A rook promotion that is no move here.
    EXPECT_EQ(Send("position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7e8r a2b2 e8e1"), Lines{});
    EXPECT_EQ(session.Moves(), (Lines{"e7e8r", "a2b2", "e8e1"}));
    EXPECT_EQ(Send("position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7d8r"),
              (Lines{"info string illegal move: e7d8r; the moves before it stand"}));
}

// A refused FEN leaves the engine's state as it was, but no position to
// search: "go" says so until a good "position" comes.
TEST_F(Session, RefusedFenLeavesNoPosition) {
    Send("position startpos moves e2e4");
    int board[NUMEROCASE];
    std::memcpy(board, Sc_P_C_CodP, sizeof board);
    for (const char* fen : {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves",
                            "position fen nonsense", "position fen k7/8/8/8/8/8/8/7K x - - 0 1 moves e2e4",
                            "position fen 6k1/8/6Q1/8/8/8/1q6/6K1 w - - 0 1"}) {
        const Lines r = Send(fen);
        ASSERT_EQ(r.size(), 1u) << fen;
        EXPECT_EQ(r[0].rfind("info string position fen refused: ", 0), 0u) << r[0];
        EXPECT_EQ(Send("go"), (Lines{"info string no position", "bestmove 0000"})) << fen;
        EXPECT_EQ(Send("go depth 3"), (Lines{"info string no position", "bestmove 0000"})) << fen;
    }
    // The loader's reason, then the FEN.
    const Lines r = Send("position fen k7/8/8/8/8/8/8/7K x - - 0 1");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].substr(r[0].size() - 29), ": k7/8/8/8/8/8/8/7K x - - 0 1") << r[0];
    EXPECT_EQ(session.Start(), "");
    EXPECT_EQ(std::memcmp(board, Sc_P_C_CodP, sizeof board), 0);
    // "go infinite" with no position waits for "stop" like any other.
    EXPECT_EQ(Send("go infinite"), (Lines{"info string no position"}));
    EXPECT_EQ(Send("stop"), (Lines{"bestmove 0000"}));
    // A position again: startpos, or the same list as before the refusal.
    EXPECT_EQ(Send("position startpos moves e2e4"), Lines{});
    EXPECT_EQ(session.Start(), "startpos");
    EXPECT_FALSE(ReadGo(Send("go depth 3")).best.empty());
}

// "go" leaves the game as it was; the program's move waits in reserve and is
// played as the program played it (with its depth in the game record) when
// the next position extends the game by it. Two "go" in a row search the same
// position.
TEST_F(Session, GoLeavesThePositionAndKeepsItsMoveInReserve) {
    Send("position startpos moves e2e4");
    const StatoMotore before = Globali;
    const GoReply first = ReadGo(Send("go"));
    ASSERT_EQ(first.infos.size(), 4u);  // depths 2 to 5, the program's first move
    for (std::size_t i = 0; i < first.infos.size(); i++) EXPECT_EQ(first.infos[i].depth, static_cast<int>(i) + 2);
    EXPECT_EQ(first.infos.back().best, first.best);
    EXPECT_EQ(first.infos.back().reply, first.ponder);
    EXPECT_TRUE(first.others.empty());
    EXPECT_EQ(session.Moves(), (Lines{"e2e4"}));
    EXPECT_EQ(StoriaNrMosse(), 1);
    EXPECT_EQ(TurnoPartita, NERO);
    EXPECT_TRUE(Globali.Posizione == before.Posizione);
    EXPECT_TRUE(Globali.Storia == before.Storia);

    const GoReply second = ReadGo(Send("go"));
    ASSERT_FALSE(second.best.empty());
    EXPECT_EQ(second.infos.back().depth, 5);
    EXPECT_EQ(StoriaNrMosse(), 1);

    const std::string reply = second.best;
    EXPECT_EQ(Send("position startpos moves e2e4 " + reply + " g1f3"), Lines{});
    EXPECT_EQ(StoriaNrMosse(), 3);
    EXPECT_EQ(RetLivelloMosssa(2), 5);  // the program's move, searched at depth 5
    EXPECT_EQ(RetLivelloMosssa(3), 2);  // the opponent's, through the intake
    EXPECT_EQ(Send("position startpos moves e2e4 " + reply + " g1f3"), Lines{});  // nothing new
    EXPECT_EQ(StoriaNrMosse(), 3);

    // A take-back: a new game from the start, every move through the intake.
    EXPECT_EQ(Send("position startpos moves e2e4 " + reply), Lines{});
    EXPECT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(RetLivelloMosssa(2), 2);
}

TEST_F(Session, InfiniteAndPonderWaitForStopOrPonderhit) {
    Send("position startpos moves e2e4");
    GoReply r = ReadGo(Send("go infinite"));
    ASSERT_FALSE(r.infos.empty());
    EXPECT_TRUE(r.best.empty());
    EXPECT_TRUE(session.BestmovePending());
    const std::string pv = r.infos.back().best;
    EXPECT_EQ(Send("isready"), (Lines{"readyok"}));
    EXPECT_EQ(ReadGo(Send("stop")).best, pv);
    EXPECT_EQ(Send("stop"), Lines{});

    Send("position startpos moves e2e4 " + pv + " d2d4");
    r = ReadGo(Send("go ponder wtime 1000 btime 1000"));
    ASSERT_FALSE(r.infos.empty());
    EXPECT_EQ(ReadGo(Send("ponderhit")).best, r.infos.back().best);
}

// While the answer of "go infinite" or "go ponder" waits, a GUI may send only
// "stop", "ponderhit", "isready" and "quit": any other line waits too, and is
// carried out in order once the answer has gone.
TEST_F(Session, LinesSentWhileTheAnswerWaitsComeAfterIt) {
    for (const auto& [go, release] : {std::pair<std::string, std::string>{"go infinite", "stop"},
                                      {"go ponder wtime 1000 btime 1000", "ponderhit"}}) {
        Send("position startpos moves e2e4");
        const GoReply r = ReadGo(Send(go));
        ASSERT_TRUE(session.BestmovePending()) << go;
        for (const auto& [line, word] : {std::pair<std::string, std::string>{"ucinewgame", "ucinewgame"},
                                         {"position startpos moves d2d4", "position"},
                                         {"setoption name Move Overhead value -3", "setoption"},
                                         {"go depth 3", "go"},
                                         {"foo", "foo"}})
            EXPECT_EQ(Send(line), (Lines{"info string " + word + " waits for stop or ponderhit"})) << go << ": " << line;
        EXPECT_EQ(Send("isready"), (Lines{"readyok"})) << go;
        EXPECT_EQ(session.Moves(), (Lines{"e2e4"})) << go;

        const Lines after = Send(release);
        ASSERT_GE(after.size(), 4u) << go;
        EXPECT_EQ(after.front(), "bestmove " + r.infos.back().best + " ponder " + r.infos.back().reply) << go;
        EXPECT_EQ(after[1], "info string Move Overhead: a number of milliseconds from 0 to 5000 expected, not -3");
        const GoReply held = ReadGo(Lines(after.begin() + 2, after.end() - 1));
        EXPECT_EQ(held.infos.size(), 2u) << go;
        EXPECT_EQ(session.Moves(), (Lines{"d2d4"})) << go;
        const Lines replies = tevra::LegalMoves();
        EXPECT_NE(std::find(replies.begin(), replies.end(), held.best), replies.end()) << go << ": " << held.best;
        EXPECT_EQ(after.back(), "info string unknown command: foo") << go;
        EXPECT_FALSE(session.BestmovePending());
        EXPECT_TRUE(session.TakeHeldLines().empty());
    }
}

// The ponder move is the pv's reply, legal after the move, also when the
// clock leaves no time for the usual short search after it (a ponder search
// whose clock has not started, a clock of a millisecond).
TEST_F(Session, EveryBestmoveNamesALegalPonderMove) {
    Send("setoption name Move Overhead value 0");
    for (const char* go : {"go ponder wtime 100000 btime 100000", "go wtime 1 btime 1", "go movetime 1",
                           "go depth 4"}) {
        for (const std::string position : {"position startpos", "position startpos moves e2e4 c7c5 g1f3 e7e6",
                                           "position fen 3qk3/8/8/8/8/8/8/4K3 b - - 0 1"}) {
            Send(position);
            GoReply r = ReadGo(Send(go));
            if (session.BestmovePending()) {
                const GoReply released = ReadGo(Send("stop"));
                r.best = released.best;
                r.ponder = released.ponder;
            }
            ASSERT_FALSE(r.best.empty()) << go << " " << position;
            EXPECT_EQ(r.ponder, r.infos.back().reply) << go << " " << position;
            EXPECT_EQ(Send(position + (position.find(" moves ") == std::string::npos ? " moves " : " ") + r.best),
                      Lines{});
            const Lines replies = tevra::LegalMoves();
            EXPECT_NE(std::find(replies.begin(), replies.end(), r.ponder), replies.end())
                << go << " " << position << ": " << r.best << " ponder " << r.ponder;
        }
    }
}

// Steady Score: each depth's score from the second on is the mean of its own
// and the one before's, the move and the pv as without it, and an info string
// says what the last score is the mean of.
TEST_F(Session, SteadyScoreIsTheMeanOfTwoDepthsAndKeepsTheMove) {
    const std::string position = "position startpos moves e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6";
    const GoReply plain = Go(position, "go depth 6");
    Send("setoption name Steady Score value true");
    const GoReply steady = Go(position, "go depth 6");
    ASSERT_EQ(plain.infos.size(), 5u);
    ASSERT_EQ(steady.infos.size(), plain.infos.size());
    EXPECT_EQ(steady.best, plain.best);
    EXPECT_EQ(steady.ponder, plain.ponder);
    EXPECT_EQ(steady.infos[0].score, plain.infos[0].score);
    for (std::size_t i = 1; i < plain.infos.size(); i++) {
        EXPECT_EQ(steady.infos[i].score, (plain.infos[i - 1].score + plain.infos[i].score) / 2) << i;
        EXPECT_EQ(steady.infos[i].best, plain.infos[i].best) << i;
    }
    const long long five = plain.infos[3].score, six = plain.infos[4].score;
    EXPECT_EQ(steady.others, (Lines{"info string score cp " + std::to_string((five + six) / 2) +
                                    " is the mean of depth 5 (cp " + std::to_string(five) + ") and depth 6 (cp " +
                                    std::to_string(six) + "); the move is depth 6's"}));
    EXPECT_TRUE(plain.others.empty());
}

TEST_F(Session, NoLegalMoveAndOverlongLine) {
    EXPECT_EQ(Send("position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"), Lines{});
    EXPECT_EQ(Send("go wtime -1 depth 99999999999999999999"), (Lines{"bestmove 0000"}));
    EXPECT_EQ(Send(std::string(tevra::uci::MAX_LINE_LENGTH + 1, 'a')),
              (Lines{"info string line too long (over 65536 characters), ignored"}));
}

// The score is the position's value for the side to move: a queen up or down
// reads as such whoever moves, and a search repeated gives the same score.
TEST_F(Session, ScoreIsThePositionsValueForTheSideToMove) {
    struct Case {
        const char* position;
        long long min, max;
    };
    const Case cases[] = {
        {"position fen 3qk3/8/8/8/8/8/8/4K3 b - - 0 1", 700, 1000},
        {"position fen 3qk3/8/8/8/8/8/8/4K3 w - - 0 1", -1000, -700},
        {"position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 700, 1000},
        {"position fen r3k3/8/8/8/8/8/8/4K3 w - - 0 1", -600, -300},
        {"position fen 4k3/pppppppp/8/8/8/8/8/4K3 b - - 0 1", 600, 1000},
        // The queen can be taken at once: about even.
        {"position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", -150, 150},
        {"position startpos", -150, 150},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6", -150, 150},
    };
    for (const Case& c : cases) {
        for (int twice = 0; twice < 2; twice++) {
            const GoReply r = Go(c.position);
            ASSERT_FALSE(r.infos.empty()) << c.position;
            const InfoLine& last = r.infos.back();
            EXPECT_FALSE(last.mate) << c.position;
            EXPECT_GE(last.score, c.min) << c.position;
            EXPECT_LE(last.score, c.max) << c.position;
        }
    }
    // Mates: for the side to move, and against it.
    GoReply r = Go("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_TRUE(r.infos.back().mate);
    EXPECT_EQ(r.infos.back().score, 1);
    EXPECT_EQ(r.best, "a1a8");
    r = Go("position fen k7/8/1K6/8/8/8/8/7R b - - 0 1");
    EXPECT_TRUE(r.infos.back().mate);
    EXPECT_EQ(r.infos.back().score, -1);
}

// Each limit of "go" ends the iterations as it says.
TEST_F(Session, DepthNodesAndSearchmoves) {
    const std::string position = "position startpos moves e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6";
    GoReply r = Go(position, "go depth 3");
    ASSERT_EQ(r.infos.size(), 2u);
    EXPECT_EQ(r.infos[0].depth, 2);
    EXPECT_EQ(r.infos[1].depth, 3);
    EXPECT_EQ(r.best, r.infos[1].best);

    r = Go(position, "go depth 1");
    ASSERT_EQ(r.infos.size(), 1u);
    EXPECT_EQ(r.infos[0].depth, 2);

    // Deeper than the schedule when asked.
    r = Go("position fen 3qk3/8/8/8/8/8/8/4K3 b - - 0 1", "go depth 9");
    EXPECT_EQ(r.infos.back().depth, 9);

    // A node budget: the iteration that would pass it is abandoned, and the
    // move is the last finished one's.
    r = Go(position, "go nodes 20000");
    ASSERT_FALSE(r.infos.empty());
    EXPECT_LT(r.infos.back().depth, 6);
    EXPECT_LT(r.infos.back().nodes, 20000u);
    EXPECT_EQ(r.best, r.infos.back().best);

    for (const char* go : {"go searchmoves a2a3 h2h3", "go depth 4 searchmoves b1c3", "go searchmoves h2h3 zz e2e5 movetime 100000"}) {
        r = Go("position startpos", go);
        const std::string words = go;
        ASSERT_FALSE(r.best.empty()) << go;
        EXPECT_NE(words.find(r.best), std::string::npos) << go << ": " << r.best;
        for (const InfoLine& i : r.infos) EXPECT_NE(words.find(i.best), std::string::npos) << go << ": " << i.best;
    }
    // Only words that name no move here: every move is searched.
    EXPECT_FALSE(Go("position startpos", "go searchmoves e2e5 e7e5").best.empty());
    EXPECT_NE(Go("position startpos", "go searchmoves e2e5 e7e5").best, "0000");
}

// With Use Spare Time the iterations go past the program's depth while the
// budget lasts; without it they stop there.
TEST_F(Session, UseSpareTimeDeepensPastTheProgramsDepth) {
    const std::string position = "position fen 3qk3/8/8/8/8/8/8/4K3 b - - 0 1";
    EXPECT_EQ(Go(position, "go nodes 5000000").infos.back().depth, 8);
    Send("setoption name Use Spare Time value true");
    const GoReply r = Go(position, "go nodes 5000000");
    EXPECT_GT(r.infos.back().depth, 8);
    EXPECT_EQ(r.best, r.infos.back().best);
    EXPECT_EQ(Go(position, "go").infos.back().depth, 8);  // no budget given: the program's depth
}

// The opponent's rook and bishop promotions, with and without a capture,
// for both colours: the piece on the board, the material in the game record,
// and the game going on from there.
TEST_F(Session, RookAndBishopPromotions) {
    struct Case {
        const char* position;
        int square;
        int piece;
        int whiteMaterial, blackMaterial;
        const char* fen;  // chess.js's
    };
    const Case cases[] = {
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8r", a8, TORREBIANCO, 4097, 1,
         "R7/7k/8/8/8/8/8/K7 b - - 0 1"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8b", a8, ALFIEREBIANCO, 2433, 1,
         "B7/7k/8/8/8/8/8/K7 b - - 0 1"},
        {"position fen 1n5k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7b8r", b8, TORREBIANCO, 4097, 1,
         "1R5k/8/8/8/8/8/8/K7 b - - 0 1"},
        {"position fen 7k/8/8/8/8/8/1p6/R3K3 b - - 0 1 moves b2a1b", a1, ALFIERENERO, 1, 2433,
         "7k/8/8/8/8/8/8/b3K3 w - - 0 2"},
        {"position fen 7k/8/8/8/8/8/1p6/4K3 b - - 0 1 moves b2b1r", b1, TORRENERO, 1, 4097,
         "7k/8/8/8/8/8/8/1r2K3 w - - 0 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.position), Lines{}) << c.position;
        EXPECT_EQ(tevra::Fen(), c.fen) << c.position;
        EXPECT_EQ(Sc_P_C_CodP[c.square] & 15, c.piece) << c.position;
        EXPECT_EQ(ArrStoriaCapitaleBia[StoriaNrMosse()], c.whiteMaterial) << c.position;
        EXPECT_EQ(ArrStoriaCapitaleNero[StoriaNrMosse()], c.blackMaterial) << c.position;
        const GoReply r = ReadGo(Send("go depth 4"));
        ASSERT_FALSE(r.best.empty()) << c.position;
        // The reply and one more move after it are taken as usual.
        EXPECT_EQ(Send(std::string(c.position) + " " + r.best), Lines{}) << c.position;
        EXPECT_EQ(Sc_P_C_CodP[c.square] & 15, c.piece) << c.position;
    }
}

// Given the program's depth and pick, the search under limits is the
// program's move: the same move, and the engine left in the same state.
TEST(SearchWithin, AtTheProgramsDepthItIsTheProgramsMove) {
    const char* games[] = {"", "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7"};
    for (const char* game : games) {
        tevra::StartEngine(nullptr);
        std::string moves = game;
        for (std::size_t i = 0; i < moves.size(); i += 5) ASSERT_TRUE(tevra::PlayMove(moves.substr(i, 4)).played);
        const tevra::Snapshot before = tevra::TakeSnapshot();
        // The pick among equal moves reads the calendar second: the move
        // and the state after it are compared when both ran within one.
        const std::time_t second = std::time(nullptr);
        std::srand(7);
        const tevra::SearchReport own = tevra::PlayProgramMove();
        const StatoMotore after = Globali;
        tevra::RestoreSnapshot(before);
        std::srand(7);
        const tevra::LimitedSearchReport within = tevra::PlayProgramMoveWithin({});
        EXPECT_FALSE(within.abandoned);
        EXPECT_EQ(within.depth, own.depth) << game;
        EXPECT_EQ(within.movesMade, own.movesMade) << game;
        ASSERT_EQ(within.root.size(), own.root.size()) << game;
        for (std::size_t i = 0; i < own.root.size(); i++) {
            EXPECT_EQ(within.root[i].move, own.root[i].move) << game;
            EXPECT_EQ(within.root[i].value, own.root[i].value) << game;
        }
        if (std::time(nullptr) == second) {
            EXPECT_EQ(within.move, own.move) << game;
            EXPECT_TRUE(Globali == after) << game;
        }
    }
    ReimpostaStatoProcesso();
}

// Lines of random words from the protocol, moves, FEN pieces, numbers and
// junk: every line is answered or ignored, never a crash, and "isready"
// always gets "readyok". Searches are few and shallow.
TEST_F(Session, RandomLinesNeverBreakTheSession) {
    const std::vector<std::string> words = {
        "position", "startpos", "fen", "moves", "go", "infinite", "ponder", "stop", "ponderhit", "ucinewgame",
        "uci", "isready", "debug", "setoption", "name", "value", "register", "wtime", "depth", "-1", "0",
        "99999999999999999999", "e2e4", "e7e5", "g1f3", "b8c6", "e7e8q", "a7a8n", "e1g1", "e8c8", "h2h4q",
        "zz", "e2", "e2e4e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "b", "KQkq", "-", "e3",
        "4k3/8/8/8/8/8/8/4K2R", "8/P6k/8/8/8/8/6Kp/8", "K", "k7/8/8/8/8/8/8/7K", "\x01", "\t", "mate",
        "nodes", "searchmoves", "movetime", "a7a8r", "h2h1b"};
    const std::vector<std::string> game = {
        "c2c4", "e7e5", "b1c3", "f8b4", "d1b3", "a7a5", "d2d3", "b8c6", "e2e3", "g8f6", "g1f3", "a5a4", "b3c2",
        "e8g8", "c1d2", "a4a3", "b2a3", "b4a3", "a1b1", "d7d5", "c4d5", "f6d5", "c3d5", "d8d5", "h2h3"};
    unsigned int state = 12345;
    const auto random = [&state](unsigned int n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    int searches = 0, bestmoves = 0, played = 0;
    for (int i = 0; i < 400; i++) {
        std::string line;
        if (random(2) == 0) {
            // A game so far, cut anywhere, now and then with a stray word.
            line = random(4) == 0 ? "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves"
                                  : "position startpos moves";
            const unsigned int n = random(static_cast<unsigned int>(game.size()) + 1);
            for (unsigned int k = 0; k < n; k++) line += " " + game[k];
            if (random(3) == 0) line += " " + words[random(words.size())];
        } else {
            const unsigned int length = random(9);
            for (unsigned int k = 0; k < length; k++) line += (k ? " " : "") + words[random(words.size())];
        }
        if (line.rfind("go", 0) == 0) {
            if (++searches > 8) continue;
            line += " depth 4";
        }
        const std::size_t before = session.Moves().size();
        for (const std::string& r : Send(line)) bestmoves += r.rfind("bestmove ", 0) == 0;
        if (session.Moves().size() > before) played += static_cast<int>(session.Moves().size() - before);
        EXPECT_EQ(Send("isready").back(), "readyok") << "after " << line;
    }
    const std::size_t held = session.BestmovePending() ? 1 : 0;
    EXPECT_EQ(Send("stop").size(), held);
    EXPECT_GT(bestmoves, 2);
    EXPECT_GT(played, 20);
}

}  // namespace

// The ladder and the strong search: off, the program's own play; a level or
// the strong search answers one info line and a legal bestmove, the strong
// search with MultiPV N lines, best first; bad values are refused with the
// range.
TEST(SessionLevels, LimitStrengthEloHashAndStrongSearch) {
    ReimpostaStatoProcesso();
    Lines lines;
    tevra::uci::Session session{[&lines](const std::string& r) { lines.push_back(r); }};
    auto send = [&](const std::string& line) {
        lines.clear();
        session.Execute(line);
        return lines;
    };
    for (const char* bad : {"setoption name UCI_Elo value 5000", "setoption name UCI_Elo value x",
                            "setoption name Hash value 0", "setoption name Hash value 2048",
                            "setoption name UCI_LimitStrength value yes", "setoption name Strong Search value 1",
                            "setoption name MultiPV value 0", "setoption name MultiPV value 257"}) {
        const Lines r = send(bad);
        ASSERT_EQ(r.size(), 1u) << bad;
        EXPECT_EQ(r[0].rfind("info string ", 0), 0u) << bad;
    }
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    struct Case {
        std::vector<std::string> options;
        bool own;  // the program's own answer: its info lines from depth 2
        int lines = 1;  // the strong search's or a level's info lines
    };
    const Case cases[] = {
        {{}, true},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 700"}, false},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1400"}, true},
        {{"setoption name UCI_LimitStrength value false", "setoption name Strong Search value true",
          "setoption name Hash value 1"},
         false},
        {{"setoption name MultiPV value 3"}, false, 3},
        // A weak level, and the program's own play, show one line whatever MultiPV says.
        {{"setoption name Strong Search value false", "setoption name UCI_LimitStrength value true",
          "setoption name UCI_Elo value 700"},
         false},
        {{"setoption name UCI_LimitStrength value false"}, true},
    };
    for (const Case& c : cases) {
        for (const std::string& o : c.options) EXPECT_EQ(send(o), Lines{}) << o;
        send("ucinewgame");
        send(position);
        const Lines r = send("go depth 3");
        ASSERT_GE(r.size(), 2u);
        const std::string best = r.back();
        ASSERT_EQ(best.rfind("bestmove ", 0), 0u);
        const std::string move = best.substr(9, 4);
        // The move is legal: the position takes it.
        EXPECT_EQ(send(position + " " + move), Lines{}) << best;
        if (c.own) {
            EXPECT_EQ(r.front().rfind("info depth 2 ", 0), 0u) << r.front();
            for (const std::string& l : r) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
        } else if (c.lines == 1) {
            ASSERT_EQ(r.size(), 2u);
            EXPECT_EQ(r.front().rfind("info depth ", 0), 0u) << r.front();
            EXPECT_NE(r.front().find(" pv " + move), std::string::npos) << r.front();
        } else {
            ASSERT_EQ(r.size(), static_cast<std::size_t>(c.lines) + 1);
            int before = INT_MAX;
            std::set<std::string> shown;
            for (int i = 0; i < c.lines; i++) {
                const std::string& l = r[static_cast<std::size_t>(i)];
                const std::string head = "info multipv " + std::to_string(i + 1) + " depth 3 score cp ";
                ASSERT_EQ(l.rfind(head, 0), 0u) << l;
                const int cp = std::stoi(l.substr(head.size()));
                EXPECT_LE(cp, before) << l;
                before = cp;
                shown.insert(l.substr(l.find(" pv ") + 4));
            }
            EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.lines));
            EXPECT_NE(r.front().find(" pv " + move), std::string::npos) << r.front();
        }
    }
}
