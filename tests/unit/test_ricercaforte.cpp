// The strong search and the ladder of levels: mates by distance, draws it must
// see (stalemate, repetition, bare kings), and the ladder's order in a few
// seeded games.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "motore.h"

namespace {

using namespace tevra;

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

const RootMove* Find(const StrongReport& r, const std::string& move) {
    for (const RootMove& m : r.root)
        if (m.move == move) return &m;
    return nullptr;
}

enum class Expect { Mate, Draw, Winning };

struct Case {
    const char* name;
    const char* fen;
    const char* moves;  // played first, so that the game's history counts
    int depth;
    const char* best;   // the move it must choose, or "" for any
    Expect expect;
    long long mateIn;   // Mate: moves to mate, negative when the side to move is mated
    const char* drawn;  // a root move it must value as a draw (and, winning, not play), or ""
};

// The draws are moves a search counting material alone would value as a win.
const Case CASES[] = {
    {"back-rank mate in 1", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "", 4, "d1d8", Expect::Mate, 1, ""},
    {"mate in 2 by a knight's sacrifice", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "",
     4, "d5f6", Expect::Mate, 2, ""},
    {"rook mate in 2 for black", "7r/8/8/8/8/2k5/8/K7 b - - 0 1", "", 4, "", Expect::Mate, 2, ""},
    {"mated in 1, the side to move", "k7/8/1K6/8/8/8/8/7R b - - 0 1", "", 4, "a8b8", Expect::Mate, -1, ""},
    {"mate, not the stalemate beside it", "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "", 4, "", Expect::Mate, 1, "f1f7"},
    {"a pawn up, every line a draw (stalemate or bare kings)", "8/8/8/8/8/4k3/5p2/5K2 b - - 0 1", "", 6, "",
     Expect::Draw, 0, "e3f3"},
    {"a queen up, the move into a third repetition refused", "7k/8/8/8/8/8/8/3Q3K w - - 0 1",
     "d1d2 h8g8 d2d1 g8h8 d1d2 h8g8 d2e2 g8h8", 3, "", Expect::Winning, 0, "e2d2"},
};

TEST(StrongSearch, MatesAndDraws) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        StartEngine();
        ASSERT_TRUE(LoadFen(c.fen));
        for (const std::string& m : Words(c.moves)) ASSERT_TRUE(PlayMove(m).played) << m;
        ASSERT_EQ(Status(), GameStatus::Playing);
        const std::string fen = Fen();
        StrongLimits limits;
        limits.depth = c.depth;
        // Every root move valued exactly: a pick within one centipawn.
        limits.pickMargin = 1;
        const StrongReport r = StrongSearch(limits);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(Fen(), fen) << "a search leaves the game as it was";
        if (*c.best) {
            EXPECT_EQ(r.move, c.best);
        }
        switch (c.expect) {
            case Expect::Mate:
                EXPECT_TRUE(r.score.mate);
                EXPECT_EQ(r.score.value, c.mateIn);
                break;
            case Expect::Draw:
                EXPECT_FALSE(r.score.mate);
                EXPECT_EQ(r.score.value, 0);
                break;
            case Expect::Winning:
                EXPECT_FALSE(r.score.mate);
                EXPECT_GT(r.score.value, 300);
                break;
        }
        if (*c.drawn) {
            const RootMove* d = Find(r, c.drawn);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->value, 0);
            if (c.expect != Expect::Draw) {
                EXPECT_NE(r.move, c.drawn);
            }
        }
    }
}

TEST(StrongSearch, StalemateAndNoMoveAreNoMove) {
    StartEngine();
    ASSERT_TRUE(LoadFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"));
    StrongLimits limits;
    limits.depth = 3;
    EXPECT_FALSE(StrongSearch(limits).found);
}

TEST(StrongSearch, SameSeedSameMovesAtEveryLevel) {
    // A weak level's noise and pick come from the library's sequence: the same
    // seed gives the same game.
    for (const Level& level : Levels()) {
        if (level.own || level.depth == 0) continue;
        std::vector<std::string> games[2];
        for (auto& game : games) {
            StartEngine();
            SeedRandom(7);
            ClearStrongTable();
            for (int ply = 0; ply < 12 && Status() == GameStatus::Playing; ply++) {
                const LimitedSearchReport r = PlayLevelMove(level);
                ASSERT_TRUE(r.found);
                game.push_back(r.move);
            }
        }
        EXPECT_EQ(games[0], games[1]) << "level " << level.number;
    }
}

// ---------------------------------------------------------------------------
// The ladder's order: seeded games, each side's move by its own rule.

using Player = std::function<void()>;

// Material by the usual 9-5-3-3-1, white less black, read off the FEN.
int Material(const std::string& fen) {
    int m = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        const char* pieces = "QRBNP";
        const int values[] = {9, 5, 3, 3, 1};
        for (int i = 0; i < 5; i++) {
            if (c == pieces[i]) m += values[i];
            if (c == pieces[i] - 'A' + 'a') m -= values[i];
        }
    }
    return m;
}

// White's points: 1, 0.5 or 0; a game still going after `plies` is judged by
// material (3 points ahead wins).
double Play(const Player& white, const Player& black, unsigned seed, int plies) {
    StartEngine();
    SeedRandom(seed);
    ClearStrongTable();
    for (int ply = 0; ply < plies; ply++) {
        const GameStatus s = Status();
        if (s == GameStatus::Checkmate) return WhiteToMove() ? 0 : 1;
        if (s != GameStatus::Playing) return 0.5;
        (WhiteToMove() ? white : black)();
    }
    const int m = Material(Fen());
    return m >= 3 ? 1 : m <= -3 ? 0 : 0.5;
}

// The first player's points over `games` games, colours alternating.
double Match(const Player& a, const Player& b, int games, int plies) {
    double points = 0;
    for (int g = 0; g < games; g++) {
        const unsigned seed = 1000 + static_cast<unsigned>(g);
        points += g % 2 == 0 ? Play(a, b, seed, plies) : 1 - Play(b, a, seed, plies);
    }
    return points;
}

Player AtLevel(int number) {
    return [number] { PlayLevelMove(LevelNumbered(number)); };
}

// The order at both ends of the weak ladder and across it: the stronger side
// wins more than it loses (the strong search over the program's own play is
// the next test). Seeded, so each case is the same games every run.
TEST(Ladder, InOrderAtBothEnds) {
    std::mt19937 random(7);
    const Player randomMover = [&random] {
        const std::vector<std::string> legal = LegalMoves();
        PlayMove(legal[random() % legal.size()]);
    };
    const int own = OwnLevel().number;
    struct Case {
        const char* what;
        Player stronger, weaker;
        int games;
        int plies;
        double over;  // the stronger side's points must pass this
    };
    const Case cases[] = {
        {"level 1 against a random mover", AtLevel(1), randomMover, 2, 100, 1.5},
        {"level 3 against level 1", AtLevel(3), AtLevel(1), 4, 100, 2.5},
        {"the top weak level against level 1", AtLevel(own - 1), AtLevel(1), 4, 100, 2.5},
        {"the top weak level against the one below it", AtLevel(own - 1), AtLevel(own - 2), 2, 100, 1},
    };
    // Under the sanitizers the games at the top weak level's depth took a
    // minute: there the two cheap cases check the memory of the same code.
#if defined(__SANITIZE_ADDRESS__)
    const int played = 2;
#else
    const int played = std::size(cases);
#endif
    for (const Case& c : std::span(cases, played)) {
        const double points = Match(c.stronger, c.weaker, c.games, c.plies);
        EXPECT_GT(points, c.over) << c.what << " over " << c.games << " games";
    }
}

TEST(Ladder, TheStrongSearchBeatsTheProgramsOwnAtTheSameDepth) {
    const Player strong = [] {
        StrongLimits s;
        s.depth = 3;
        PlayLevelMove(Levels().back(), s);
    };
    const Player own = [] {
        SearchLimits s;
        s.depth = 3;
        PlayProgramMoveWithin(s);
    };
    const double points = Match(strong, own, 2, 100);
    EXPECT_GT(points, 1) << "the strong search against the program's own, depth 3, over 2 games";
}

// The strong search spends its clock by the program's one time manager, its
// move overhead already off (0 here). Under load a search ends late: one that
// always runs to its hard limit still keeps the reserve, and one that stops
// where it aims keeps more than a second with an increment, rather than
// living on the increment alone.
TEST(StrongTime, TheClockKeepsAReserve) {
    struct Control {
        long long clock, increment, movesToGo;
        int moves;  // without an increment a clock lasts for so many moves only
    };
    const Control controls[] = {
        {10000, 100, 0, 200}, {60000, 0, 0, 150}, {180000, 2000, 0, 200}, {1000, 10, 0, 200}, {300000, 0, 40, 200}};
    for (const Control& c : controls) {
        for (const bool toHard : {true, false}) {
            long long clock = c.clock;
            for (int move = 1; move <= c.moves; move++) {
                ClockLimits limits;
                limits.time = clock;
                limits.increment = c.increment;
                limits.movesToGo = c.movesToGo > 0 ? c.movesToGo - (move - 1) % c.movesToGo : 0;
                const TimeBudget b = PlanTime(limits, 0);
                ASSERT_GT(b.target, 0) << c.clock << "+" << c.increment << " move " << move;
                ASSERT_LE(b.target, b.hard);
                const long long reserve = std::min(std::max(300LL, 10 * c.increment), clock * 3 / 4);
                ASSERT_GE(clock - b.hard, reserve) << c.clock << "+" << c.increment << " move " << move;
                clock += c.increment - (toHard ? b.hard : b.target);
                if (limits.movesToGo == 1) clock += c.clock;
            }
            if (!toHard && c.increment > 0 && c.clock >= 10000) {
                EXPECT_GT(clock, 1000) << c.clock << "+" << c.increment;
            }
        }
    }
}

TEST(Ladder, OneTableInOrder) {
    const std::vector<Level>& levels = Levels();
    ASSERT_FALSE(levels.empty());
    for (std::size_t i = 0; i < levels.size(); i++) {
        EXPECT_EQ(levels[i].number, static_cast<int>(i + 1));
        if (i > 0) {
            EXPECT_GT(levels[i].elo, levels[i - 1].elo);
        }
    }
    EXPECT_EQ(std::count_if(levels.begin(), levels.end(), [](const Level& l) { return l.own; }), 1);
    EXPECT_EQ(LevelNearestElo(0).number, 1);
    EXPECT_EQ(LevelNearestElo(100000).number, static_cast<int>(levels.size()));
    EXPECT_EQ(LevelNearestElo(OwnLevel().elo).number, OwnLevel().number);
}

}  // namespace
