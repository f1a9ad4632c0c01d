// The engine interface: FEN out and back in, the rule for move words, the
// game's status, queries that change nothing, snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "motore.h"
#include "varesterne.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// fen_partite.txt: "game" and its moves, then the FEN chess.js gives after
// each of them (written by fixtures/genera_fen.mjs).
struct FixtureGame {
    std::vector<std::string> moves;
    std::vector<std::string> fens;
};

std::vector<FixtureGame> FixtureGames() {
    std::ifstream in(TEVRA_UNIT_FIXTURES "/fen_partite.txt");
    std::vector<FixtureGame> games;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("game ", 0) == 0)
            games.push_back({Words(line.substr(5)), {}});
        else if (!line.empty() && !games.empty())
            games.back().fens.push_back(line);
    }
    return games;
}

void Play(const std::string& moves) {
    for (const std::string& m : Words(moves)) ASSERT_TRUE(tevra::PlayMove(m).played) << m;
}

void StartFrom(const std::string& fen) {
    tevra::StartEngine();
    std::string reason;
    ASSERT_TRUE(tevra::LoadFen(fen, &reason)) << reason << ": " << fen;
}

class Interface : public ::testing::Test {
protected:
    void SetUp() override { tevra::StartEngine(); }
    void TearDown() override { ReimpostaStatoProcesso(); }
};

TEST_F(Interface, FenOfEveryPositionOfRealGamesIsChessJsFenAndReadsBackTheSame) {
    const auto games = FixtureGames();
    ASSERT_GE(games.size(), 9u);
    std::size_t positions = 0;
    for (const FixtureGame& g : games) {
        ASSERT_EQ(g.moves.size(), g.fens.size());
        tevra::StartEngine();
        EXPECT_EQ(tevra::Fen(), tevra::START_FEN);
        for (std::size_t i = 0; i < g.moves.size(); i++) {
            ASSERT_TRUE(tevra::PlayMove(g.moves[i]).played) << g.moves[i];
            ASSERT_EQ(tevra::Fen(), g.fens[i]) << "after " << g.moves[i] << ", half-move " << i + 1;
        }
        for (const std::string& fen : g.fens) {
            std::string reason;
            ASSERT_TRUE(tevra::LoadFen(fen, &reason)) << reason << ": " << fen;
            ASSERT_EQ(tevra::Fen(), fen);
            positions++;
        }
    }
    EXPECT_GT(positions, 1300u);
}

TEST_F(Interface, CountersCarryOnFromALoadedFen) {
    StartFrom("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 30");
    Play("a8b8 e1g1 b8b1");
    EXPECT_EQ(tevra::Fen(), "4k2r/8/8/8/8/8/8/Rr3RK1 w k - 10 32");
    Play("f1b1");
    EXPECT_EQ(tevra::Fen(), "4k2r/8/8/8/8/8/8/RR4K1 b k - 0 32");
    StartFrom("4k3/8/8/8/8/8/4P3/4K3 w - -");
    Play("e1d1");
    EXPECT_EQ(tevra::Fen(), "4k3/8/8/8/8/8/4P3/3K4 b - - 1 1");
}

TEST_F(Interface, EnPassantSquareOnlyWhenTheCaptureIsLegal) {
    const struct {
        const char* fen;
        const char* move;
        const char* after;
    } cases[] = {
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
        // No pawn beside the arrival square.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
        // Taking would open the fourth rank to the rook.
        {"8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", "e2e4", "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1"},
    };
    for (const auto& c : cases) {
        StartFrom(c.fen);
        Play(c.move);
        EXPECT_EQ(tevra::Fen(), c.after) << c.fen;
    }
}

TEST_F(Interface, OneRuleForMoveWords) {
    const char* const promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const struct {
        const char* fen;
        const char* word;
        const char* canonical;
        tevra::MoveRefusal refusal;
    } cases[] = {
        {tevra::START_FEN, "e2e4", "e2e4", tevra::MoveRefusal::None},
        {tevra::START_FEN, "e1g1", "", tevra::MoveRefusal::Illegal},
        {tevra::START_FEN, "e2e5", "", tevra::MoveRefusal::Illegal},
        {tevra::START_FEN, "e2e4x", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "e2e4q", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "E2E4", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "e2e", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "e2e4 ", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "i2i4", "", tevra::MoveRefusal::Malformed},
        {tevra::START_FEN, "", "", tevra::MoveRefusal::Malformed},
        {promotion, "e7e8", "e7e8q", tevra::MoveRefusal::None},
        {promotion, "e7e8q", "e7e8q", tevra::MoveRefusal::None},
        {promotion, "e7e8n", "e7e8n", tevra::MoveRefusal::None},
        {promotion, "e7e8r", "", tevra::MoveRefusal::UnsupportedPromotion},
        {promotion, "e7e8b", "", tevra::MoveRefusal::UnsupportedPromotion},
        {promotion, "e7e8Q", "", tevra::MoveRefusal::Malformed},
        {promotion, "e7e8k", "", tevra::MoveRefusal::Malformed},
        {promotion, "e1e2q", "", tevra::MoveRefusal::Malformed},
        {promotion, "e7d8q", "", tevra::MoveRefusal::Illegal},
    };
    for (const auto& c : cases) {
        StartFrom(c.fen);
        EXPECT_EQ(tevra::CanonicalMove(c.word), c.canonical) << c.word;
        const tevra::PlayResult r = tevra::PlayMove(c.word);
        EXPECT_EQ(r.refusal, c.refusal) << c.word;
        EXPECT_EQ(r.played, *c.canonical != '\0') << c.word;
        EXPECT_EQ(r.move, c.canonical) << c.word;
        EXPECT_EQ(r.reason.empty(), r.played) << c.word;
    }
}

// In every position of a game, every word close to a legal move is played
// exactly when CanonicalMove names a move, and then that move. A refused word
// leaves the position as it was, so only a played one is taken back (one
// snapshot a position: copying the engine for every word made this test take
// minutes under the sanitizers).
TEST_F(Interface, PlayMoveFollowsCanonicalMoveInEveryPosition) {
    const FixtureGame game = FixtureGames().back();
    for (const std::string& move : game.moves) {
        std::vector<std::string> words;
        for (const std::string& m : tevra::LegalMoves()) {
            const std::string bare = m.substr(0, 4);
            for (const std::string& w : {m, bare, bare + "q", bare + "n", bare + "r", bare + "x", m + "q"})
                words.push_back(w);
        }
        const tevra::Snapshot before = tevra::TakeSnapshot();
        const std::string fen = tevra::Fen();
        for (const std::string& w : words) {
            const std::string canonical = tevra::CanonicalMove(w);
            const tevra::PlayResult r = tevra::PlayMove(w);
            if (r.played) tevra::RestoreSnapshot(before);
            ASSERT_EQ(tevra::Fen(), fen) << w;
            ASSERT_EQ(r.played, !canonical.empty()) << w;
            ASSERT_EQ(r.move, canonical) << w;
        }
        ASSERT_TRUE(tevra::PlayMove(move).played);
    }
}

TEST_F(Interface, QueriesLeaveTheEngineAsItWas) {
    const FixtureGame game = FixtureGames().back();
    for (const std::string& move : game.moves) {
        const StatoMotore before = Globali;
        tevra::LegalMoves();
        tevra::Fen();
        tevra::Status();
        tevra::InCheck();
        tevra::CanonicalMove(move);
        tevra::San(move);
        tevra::Perft(2);
        tevra::PerftDivide(1);
        ASSERT_TRUE(Globali == before) << move;
        ASSERT_TRUE(tevra::PlayMove(move).played);
    }
}

// The status after each move of `moves`: playing until the last, `final` after it.
struct StatusCase {
    const char* name;
    const char* fen;
    const char* moves;
    tevra::GameStatus final;
};

TEST_F(Interface, GameStatusByTheRulesOfChess) {
    using S = tevra::GameStatus;
    const StatusCase cases[] = {
        {"knights out and back twice: the start a third time", tevra::START_FEN,
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", S::DrawThreefold},
        // Kings home a third time at half-move 10, but the first time both
        // sides could still castle: the first third time is at half-move 12.
        {"castling rights make another position", tevra::START_FEN,
         "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7", S::DrawThreefold},
        {"a rook out and back loses one right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "h1h2 h8h7 h2h1 h7h8 h1h2 h8h7 h2h1 h7h8 h1h2 h8h7", S::DrawThreefold},
        // After e2e4 the pawn on d4 may take en passant: that position is not
        // the one reached at half-moves 5 and 9.
        {"a legal en-passant capture makes another position", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1",
         "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1 e8d8", S::DrawThreefold},
        // The capture would expose the king: the square counts for nothing.
        {"an illegal en-passant capture changes nothing", "8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1",
         "e2e4 a4a3 e1d1 a3a4 d1e1 a4a3 e1d1 a3a4 d1e1", S::DrawThreefold},
        {"fifty moves at exactly 100 half-moves", "4k3/8/8/8/8/8/8/R3K3 w - - 98 70", "a1a2 e8d8",
         S::DrawFiftyMove},
        {"a capture on the 100th resets the clock", "4k3/8/8/8/8/8/r7/1R2K3 w - - 98 70", "b1b2 a2b2",
         S::Playing},
        {"a pawn move on the 100th resets the clock", "4k3/p7/8/8/8/8/8/R3K3 w - - 98 70", "a1b1 a7a6",
         S::Playing},
        {"mate on the 100th half-move is mate", "6k1/5ppp/8/8/8/8/8/R5K1 b - - 98 80", "g8h8 a1a8",
         S::Checkmate},
        {"stalemate", "k7/8/3Q4/8/8/8/8/4K3 w - - 0 1", "e1e2 a8a7 e2e1 a7a8 d6c7", S::Stalemate},
        {"fool's mate", tevra::START_FEN, "f2f3 e7e5 g2g4 d8h4", S::Checkmate},
        {"king and king", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7 e8d8 a7d7 d8d7",
         S::DrawInsufficientMaterial},
    };
    for (const StatusCase& c : cases) {
        StartFrom(c.fen);
        const auto moves = Words(c.moves);
        for (std::size_t i = 0; i < moves.size(); i++) {
            ASSERT_TRUE(tevra::PlayMove(moves[i]).played) << c.name << ": " << moves[i];
            const S expected = i + 1 < moves.size() ? S::Playing : c.final;
            EXPECT_EQ(tevra::Status(), expected)
                << c.name << ", half-move " << i + 1 << ": " << tevra::StatusName(tevra::Status());
        }
    }
}

TEST_F(Interface, InsufficientMaterial) {
    const struct {
        const char* fen;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", true},
        {"4kn2/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},     // c1 and f8: both dark
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},     // a1 and c1: one colour
        {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false},   // g8 is light
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false},
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        StartFrom(c.fen);
        EXPECT_EQ(tevra::Status() == tevra::GameStatus::DrawInsufficientMaterial, c.draw) << c.fen;
    }
}

// A side's own pieces: what a fallen flag against the other side comes to.
TEST_F(Interface, MatingMaterialOfEachSide) {
    const struct {
        const char* fen;
        bool white, black;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/Q3K3 b - - 0 1", true, false},
        {"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", false, true},     // a pawn can become a queen
        {"4kn2/8/8/8/8/8/8/2B1K3 w - - 0 1", false, false},  // one minor piece each
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", true, false},
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", true, false},
        {"2b1kb2/8/8/8/8/8/8/B1B1K3 w - - 0 1", false, true},  // c8 light, f8 dark; a1 and c1 dark
        {"4k2r/8/8/8/8/8/8/4K1N1 w - - 0 1", false, true},
    };
    for (const auto& c : cases) {
        StartFrom(c.fen);
        EXPECT_EQ(tevra::HasMatingMaterial(true), c.white) << c.fen;
        EXPECT_EQ(tevra::HasMatingMaterial(false), c.black) << c.fen;
    }
}

std::vector<std::pair<std::string, int>> RootOf(const tevra::SearchReport& r) {
    std::vector<std::pair<std::string, int>> root;
    for (const auto& m : r.root) root.emplace_back(m.move, m.value);
    return root;
}

// A search played and taken back leaves no trace: the next search finds what
// it finds without the detour, and what a fresh engine finds after the same moves.
TEST_F(Interface, SnapshotTakesASearchBack) {
    for (const char* moves : {"c2c4", "e2e4 c7c5 g1f3", "e2e4 d7d5 e4e5 f7f5"}) {
        tevra::StartEngine();
        Play(moves);
        const tevra::Snapshot snapshot = tevra::TakeSnapshot();
        const std::string fen = tevra::Fen();
        const tevra::SearchReport detour = tevra::PlayProgramMove();
        ASSERT_TRUE(detour.found);
        ASSERT_NE(tevra::Fen(), fen);
        tevra::RestoreSnapshot(snapshot);
        EXPECT_EQ(tevra::Fen(), fen);
        const tevra::SearchReport afterDetour = tevra::Analyse();

        tevra::StartEngine();
        Play(moves);
        const tevra::SearchReport fresh = tevra::Analyse();
        EXPECT_EQ(RootOf(afterDetour), RootOf(fresh)) << moves;
        EXPECT_EQ(afterDetour.movesMade, fresh.movesMade) << moves;
        EXPECT_EQ(afterDetour.depth, fresh.depth) << moves;
    }
}

TEST_F(Interface, SnapshotCarriesTheRepetitions) {
    Play("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    const tevra::Snapshot snapshot = tevra::TakeSnapshot();
    Play("f6g8");
    EXPECT_EQ(tevra::Status(), tevra::GameStatus::DrawThreefold);
    tevra::NewGame();
    tevra::RestoreSnapshot(snapshot);
    Play("f6g8");
    EXPECT_EQ(tevra::Status(), tevra::GameStatus::DrawThreefold);
}

TEST_F(Interface, TheEnginesDialogueGoesWhereItIsSentOrNowhere) {
    // White is stalemated: the intake says so on the dialogue before refusing the word.
    const char* const stalemate = "k7/8/8/8/8/8/2q5/K7 w - - 0 1";
    std::FILE* dialogue = std::tmpfile();
    tevra::StartEngine(dialogue);
    ASSERT_TRUE(tevra::LoadFen(stalemate));
    EXPECT_FALSE(tevra::PlayMove("a1b1").played);
    std::fflush(dialogue);
    EXPECT_GT(std::ftell(dialogue), 0);
    std::fclose(dialogue);

    tevra::StartEngine(nullptr);
    ASSERT_TRUE(tevra::LoadFen(stalemate));
    EXPECT_FALSE(tevra::PlayMove("a1b1").played);
    EXPECT_EQ(tevra::Status(), tevra::GameStatus::Stalemate);
    EXPECT_FALSE(tevra::PlayProgramMove().found);
}

TEST_F(Interface, PerftOfTheGamesPosition) {
    EXPECT_EQ(tevra::Perft(3), 8902u);
    Play("e2e4 d7d5 e4e5 f7f5");
    // e5f6 en passant is one of the 31 moves.
    const auto split = tevra::PerftDivide(1);
    EXPECT_EQ(split.size(), 31u);
    EXPECT_NE(std::find(split.begin(), split.end(), std::make_pair(std::string("e5f6"), 1ull)), split.end());
    ASSERT_TRUE(tevra::LoadFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    EXPECT_EQ(tevra::Perft(2), 2039u);
}

TEST(ScoreOf, CentipawnsAndMates) {
    struct Case {
        int value, matePly;
        bool mate;
        long long expected;
    };
    const Case cases[] = {
        {0, 0, false, 0},       {1024, 0, false, 100},  {-1024, 0, false, -100}, {1023, 0, false, 99},
        {-5, 0, false, 0},      // toward zero
        {68610, 0, false, 6700}, {0, 1, true, 1},        // the move itself mates
        {0, -2, true, -1},      // the opponent mates at once
        {0, 3, true, 2},        {0, -4, true, -2},       {0, 5, true, 3},
    };
    for (const Case& c : cases) {
        const tevra::Score s = tevra::ScoreOf(c.value, c.matePly);
        EXPECT_EQ(s.mate, c.mate) << c.value << " " << c.matePly;
        EXPECT_EQ(s.value, c.expected) << c.value << " " << c.matePly;
    }
}

}  // namespace
