// The UCI session driven in process: exact replies, the score conversion, and
// which moves a "position" plays (only the new ones when it extends the game).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storiaparita.h"
#include "uci/uci.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

class Sessione : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaStatoProcesso(); }

    // The reply lines to one command.
    std::vector<std::string> Invia(const std::string& riga) {
        righe.clear();
        sessione.Esegui(riga);
        return righe;
    }

    std::vector<std::string> righe;
    // A process just started, before the session sets up its game.
    bool reimpostato_ = (ReimpostaStatoProcesso(), true);
    uci::Sessione sessione{[this](const std::string& r) { righe.push_back(r); }};
};

using Righe = std::vector<std::string>;

TEST(Punteggio, CentipawnsAndMates) {
    ReimpostaStatoProcesso();
    InizializzaValorePezzi(6);
    level = 6;
    struct Caso {
        int valore;
        bool matto;
        long long atteso;
    };
    const Caso casi[] = {
        {0, false, 0},
        {1024, false, 100},
        {-1024, false, -100},
        {1023, false, 99},
        {-5, false, 0},  // toward zero
        {68610, false, 6700},
        {ArrValoreMatto[1], true, 1},   // the move itself mates
        {-ArrValoreMatto[2], true, -1}, // the opponent mates at once
        {ArrValoreMatto[3], true, 2},
        {-ArrValoreMatto[4], true, -2},
        {ArrValoreMatto[5], true, 3},
    };
    for (const Caso& c : casi) {
        const uci::Punteggio p = uci::ConvertiPunteggio(c.valore);
        EXPECT_EQ(p.matto, c.matto) << c.valore;
        EXPECT_EQ(p.valore, c.atteso) << c.valore;
    }
    ReimpostaStatoProcesso();
}

TEST_F(Sessione, HandshakeAndWordsWithoutAnswer) {
    EXPECT_EQ(Invia("uci"), (Righe{"id name TEVRA 05/12/2004", "id author Lurandi", "uciok"}));
    EXPECT_EQ(Invia("isready"), (Righe{"readyok"}));
    for (const char* muto : {"debug on", "setoption name Hash value 1", "register later", "stop", "ponderhit",
                             "", " \t ", "ucinewgame"})
        EXPECT_EQ(Invia(muto), Righe{}) << muto;
    EXPECT_EQ(Invia("  Go  "), (Righe{"info string unknown command: Go"}));
    EXPECT_EQ(Invia(std::string("x\x02y")), (Righe{"info string unknown command: x?y"}));
    EXPECT_FALSE(sessione.Esegui("quit"));
    EXPECT_TRUE(sessione.Esegui("isready"));
}

TEST_F(Sessione, IllegalMoveStopsTheListAndTheMovesBeforeStand) {
    EXPECT_EQ(Invia("position startpos moves e2e4 e7e5 e1e3 g1f3"),
              (Righe{"info string illegal move: e1e3; the moves before it stand"}));
    EXPECT_EQ(sessione.Mosse(), (Righe{"e2e4", "e7e5"}));
    EXPECT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(TurnoPartita, BIANCO);
    EXPECT_EQ(Invia("position startpos moves d2d4 d7d5x"),
              (Righe{"info string malformed move: d7d5x; the moves before it stand"}));
    EXPECT_EQ(sessione.Mosse(), (Righe{"d2d4"}));
}

TEST_F(Sessione, RefusedFenLeavesTheGame) {
    Invia("position startpos moves e2e4");
    int scacchiera[NUMEROCASE];
    std::memcpy(scacchiera, Sc_P_C_CodP, sizeof scacchiera);
    for (const char* fen : {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves",
                            "position fen nonsense", "position fen k7/8/8/8/8/8/8/7K x - - 0 1 moves e2e4"}) {
        const Righe r = Invia(fen);
        ASSERT_EQ(r.size(), 1u) << fen;
        EXPECT_EQ(r[0].rfind("info string position fen refused: ", 0), 0u) << r[0];
    }
    // The loader's reason, then the FEN.
    const Righe r = Invia("position fen k7/8/8/8/8/8/8/7K x - - 0 1");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rfind("info string position fen refused: ", 0), 0u) << r[0];
    EXPECT_EQ(r[0].substr(r[0].size() - 29), ": k7/8/8/8/8/8/8/7K x - - 0 1") << r[0];
    EXPECT_EQ(sessione.Inizio(), "startpos");
    EXPECT_EQ(sessione.Mosse(), (Righe{"e2e4"}));
    EXPECT_EQ(std::memcmp(scacchiera, Sc_P_C_CodP, sizeof scacchiera), 0);
    EXPECT_EQ(TurnoPartita, NERO);
}

// The program's move is recorded with the depth of its search; a move taken in
// through the intake with depth 2. A position that extends the game keeps the
// program's entry; one that does not replays everything through the intake.
TEST_F(Sessione, ExtendingPositionPlaysOnlyTheNewMoves) {
    Invia("position startpos moves e2e4");
    const Righe r = Invia("go");
    ASSERT_EQ(r.size(), 2u);
    const std::string risposta = r[1].substr(std::strlen("bestmove "));
    EXPECT_EQ(r[0].rfind("info depth 5 score cp ", 0), 0u) << r[0];
    EXPECT_EQ(r[0].substr(r[0].size() - 8), " pv " + risposta);
    EXPECT_EQ(sessione.Mosse(), (Righe{"e2e4", risposta}));
    ASSERT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(RetLivelloMosssa(2), 5);

    EXPECT_EQ(Invia("position startpos moves e2e4 " + risposta + " g1f3"), Righe{});
    EXPECT_EQ(StoriaNrMosse(), 3);
    EXPECT_EQ(RetLivelloMosssa(2), 5);
    EXPECT_EQ(RetLivelloMosssa(3), 2);
    EXPECT_EQ(Invia("position startpos moves e2e4 " + risposta + " g1f3"), Righe{});  // nothing new
    EXPECT_EQ(StoriaNrMosse(), 3);
    EXPECT_EQ(RetLivelloMosssa(2), 5);

    // A take-back: a new game from the start, every move through the intake.
    EXPECT_EQ(Invia("position startpos moves e2e4 " + risposta), Righe{});
    EXPECT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(RetLivelloMosssa(2), 2);
}

TEST_F(Sessione, InfiniteAndPonderWaitForStopOrPonderhit) {
    Invia("position startpos moves e2e4");
    Righe r = Invia("go infinite");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(sessione.BestmoveInAttesa());
    const std::string pv = r[0].substr(r[0].rfind(' ') + 1);
    EXPECT_EQ(Invia("isready"), (Righe{"readyok"}));
    EXPECT_EQ(Invia("stop"), (Righe{"bestmove " + pv}));
    EXPECT_EQ(Invia("stop"), Righe{});

    Invia("position startpos moves e2e4 " + pv + " d2d4");
    r = Invia("go ponder");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(Invia("ponderhit"), (Righe{"bestmove " + r[0].substr(r[0].rfind(' ') + 1)}));
}

TEST_F(Sessione, NoLegalMoveAndOverlongLine) {
    EXPECT_EQ(Invia("position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"), Righe{});
    EXPECT_EQ(Invia("go wtime -1 depth 99999999999999999999"), (Righe{"bestmove 0000"}));
    EXPECT_EQ(Invia(std::string(uci::LUNGHEZZAMAXRIGA + 1, 'a')),
              (Righe{"info string line too long (65537 characters), ignored"}));
}

// Lines of random words from the protocol, moves, FEN pieces, numbers and
// junk: every line is answered or ignored, never a crash, and "isready"
// always gets "readyok". Searches are few: each one is a real search.
TEST_F(Sessione, RandomLinesNeverBreakTheSession) {
    const std::vector<std::string> parole = {
        "position", "startpos", "fen", "moves", "go", "infinite", "ponder", "stop", "ponderhit", "ucinewgame",
        "uci", "isready", "debug", "setoption", "name", "value", "register", "wtime", "depth", "-1", "0",
        "99999999999999999999", "e2e4", "e7e5", "g1f3", "b8c6", "e7e8q", "a7a8n", "e1g1", "e8c8", "h2h4q",
        "zz", "e2", "e2e4e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "b", "KQkq", "-", "e3",
        "4k3/8/8/8/8/8/8/4K2R", "8/P6k/8/8/8/8/6Kp/8", "K", "k7/8/8/8/8/8/8/7K", "\x01", "\t", "mate"};
    const std::vector<std::string> partita = {
        "c2c4", "e7e5", "b1c3", "f8b4", "d1b3", "a7a5", "d2d3", "b8c6", "e2e3", "g8f6", "g1f3", "a5a4", "b3c2",
        "e8g8", "c1d2", "a4a3", "b2a3", "b4a3", "a1b1", "d7d5", "c4d5", "f6d5", "c3d5", "d8d5", "h2h3"};
    unsigned int stato = 12345;
    const auto caso = [&stato](unsigned int n) {
        stato = stato * 1103515245u + 12345u;
        return (stato >> 16) % n;
    };
    int ricerche = 0, bestmove = 0, mosseGiocate = 0;
    for (int i = 0; i < 400; i++) {
        std::string riga;
        if (caso(2) == 0) {
            // A game so far, cut anywhere, now and then with a stray word.
            riga = caso(4) == 0 ? "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves" : "position startpos moves";
            const unsigned int n = caso(static_cast<unsigned int>(partita.size()) + 1);
            for (unsigned int k = 0; k < n; k++) riga += " " + partita[k];
            if (caso(3) == 0) riga += " " + parole[caso(parole.size())];
        } else {
            const unsigned int lunghezza = caso(9);
            for (unsigned int k = 0; k < lunghezza; k++) riga += (k ? " " : "") + parole[caso(parole.size())];
        }
        if (riga.rfind("go", 0) == 0 && ++ricerche > 6) continue;
        const std::size_t prima = sessione.Mosse().size();
        for (const std::string& r : Invia(riga)) bestmove += r.rfind("bestmove ", 0) == 0;
        if (sessione.Mosse().size() > prima) mosseGiocate += static_cast<int>(sessione.Mosse().size() - prima);
        EXPECT_EQ(Invia("isready").back(), "readyok") << "after " << riga;
    }
    const std::size_t attese = sessione.BestmoveInAttesa() ? 1 : 0;
    EXPECT_EQ(Invia("stop").size(), attese);
    EXPECT_GT(bestmove, 2);
    EXPECT_GT(mosseGiocate, 20);
}

}  // namespace
