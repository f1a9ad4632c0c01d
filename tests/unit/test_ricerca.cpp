// The search driver, its cut-offs and ordering, and the program's move choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "eseguimossaannullamossa.h"
#include "filedebug.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "strumenti.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

// Checks the search by running it on short positions and reading what it leaves in global state. A
// test first sets up a board, then Cerca sets the depth, piece values and side to move before
// starting the recursion. The surviving root moves are then in Mosse[1], slots 1 to NrMosse[1],
// and the helpers turn them into coordinate text. Because board, ply counters and move lists are
// shared globals, the fixture resets them before and after each test. The later tests go through
// GeneraEdEseguiMossaProgramma, which chooses the depth itself and also records the move.
class Ricerca : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoProcesso();
        uscita_ = std::tmpfile();
        // Assigned after the reset, so the reset cannot replace it. The fixture keeps its own
        // handle and closes that one in TearDown, whatever FileUscita holds by then.
        FileUscita = uscita_;
    }
    void TearDown() override {
        std::fclose(uscita_);
        ReimpostaStatoProcesso();
    }

    // ASSERT_TRUE needs a void function, and a failure returns from this helper only: the calling
    // test goes on with the failure recorded.
    void Posizione(const std::string& fen) { ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen; }

    // The search as the program runs it for a fixed depth.
    void Cerca(int profondita) {
        level = profondita;
        InizializzaValorePezzi(std::max(profondita, 2));
        // The search reads its own side to move, Turno, while loading a position sets the game's,
        // TurnoPartita, so it is copied before the recursion starts.
        Turno = TurnoPartita;
        RicorsioneManager();
    }

    // Sorted, so that a test compares which moves survived and not the order the search left them
    // in.
    static std::vector<std::string> MosseRadice() {
        std::vector<std::string> v;
        for (int i = 1; i <= NrMosse[1]; i++) v.emplace_back(DaMossaAStringa(Mosse[1][i], MODECOORD));
        std::sort(v.begin(), v.end());
        return v;
    }

    static int ValoreDi(const std::string& mossa) {
        for (int i = 1; i <= NrMosse[1]; i++)
            if (mossa == DaMossaAStringa(Mosse[1][i], MODECOORD)) return Mosse[1][i].ValoreNodo;
        // ADD_FAILURE rather than FAIL, which cannot be used in a function returning a value. The
        // 0 returned after it is only a filler.
        ADD_FAILURE() << mossa << " not in the root list";
        return 0;
    }

    // What stands on each square, list indices aside.
    static std::array<int, NUMEROCASE> Pezzi() {
        std::array<int, NUMEROCASE> p{};
        // The mask drops bits 4 to 7, the piece's index in its side's list. Ordering swaps list
        // entries, so those bits may differ after a search although the same pieces stand on the
        // same squares.
        for (int s = 0; s < NUMEROCASE; s++) p[s] = Sc_P_C_CodP[s] & 0x10F;
        return p;
    }

    std::FILE* uscita_ = nullptr;
};

TEST_F(Ricerca, DepthTwoLeavesEveryLegalMoveWithItsGeneratorValue) {
    InizializzaNuovaPartita();
    Cerca(2);
    EXPECT_EQ(NrMosse[1], 20);
    for (int i = 1; i <= NrMosse[1]; i++) EXPECT_EQ(Mosse[1][i].ValoreNodo, 0);

    // Pinned pieces and the king's flight squares are filtered out.
    Posizione("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
    Cerca(2);
    // The bishop on e2 is pinned along the e-file by the rook on e7, and all its moves leave that
    // file, so only the king's four steps remain.
    EXPECT_EQ(MosseRadice(), (std::vector<std::string>{"e1d1", "e1d2", "e1f1", "e1f2"}));
}

// The first position is mate and the second stalemate. Both must give an empty list, so NrMosse[1]
// alone does not tell them apart.
TEST_F(Ricerca, MatedOrStalematedRootHasNoMoves) {
    for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "k7/2Q5/8/8/8/8/8/7K b - - 0 1"}) {
        Posizione(fen);
        for (int profondita : {2, 3, 5}) {
            Cerca(profondita);
            EXPECT_EQ(NrMosse[1], 0) << fen << " depth " << profondita;
        }
    }
}

TEST_F(Ricerca, MateInOneEndsTheSearchWithTheMatingMoveAlone) {
    for (int profondita : {3, 4, 5, 6}) {
        Posizione("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
        Cerca(profondita);
        ASSERT_EQ(NrMosse[1], 1) << "depth " << profondita;
        EXPECT_STREQ(DaMossaAStringa(Mosse[1][1], MODECOORD), "a1a8");
        EXPECT_EQ(Mosse[1][1].ValoreNodo, 805306368);
    }
}

TEST_F(Ricerca, StalematingRootMoveKeepsTheStalemateValue) {
    // White is a queen up: stalemate is worth minus that to the root side.
    for (int profondita : {3, 5}) {
        Posizione("k7/8/3Q4/8/8/8/8/7K w - - 0 1");
        ValoreUltimaMossaTevra = 5;
        Cerca(profondita);
        // The 5 set above as the value of the program's last move enters the result: -(8193 - 1 +
        // 5) is -8197.
        EXPECT_EQ(ValoreDi("d6c7"), -(8193 - 1 + 5)) << "depth " << profondita;
    }
}

TEST_F(Ricerca, IllegalRootMovesNeverSurvive) {
    // Castling out of check, through an attacked square, and a pinned piece.
    struct Caso {
        const char* fen;
        const char* assente;
    };
    // In order: the rook on h1 gives check, the rook on f2 covers f1, the rook on d8 covers d1,
    // and the knight on e2 is pinned by the rook on e7.
    for (const Caso& c : {Caso{"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", "e1c1"},
                          Caso{"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1"},
                          Caso{"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1"},
                          Caso{"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"}}) {
        for (int profondita : {2, 3, 4, 5}) {
            Posizione(c.fen);
            Cerca(profondita);
            const auto mosse = MosseRadice();
            EXPECT_EQ(std::count(mosse.begin(), mosse.end(), c.assente), 0)
                << c.fen << " depth " << profondita;
        }
    }
}

// The positions allow castling, an en passant capture and a promotion by capture, moves that
// change more than two squares or swap the piece, so taking them back wrongly would show on the
// board.
TEST_F(Ricerca, LeavesThePositionAsItFoundIt) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"}) {
        for (int profondita : {2, 4}) {
            Posizione(fen);
            const auto prima = Pezzi();
            const int turno = TurnoPartita;
            Cerca(profondita);
            EXPECT_EQ(Pezzi(), prima) << fen;
            EXPECT_EQ(lev, 1);
            EXPECT_EQ(levm1, 0);
            EXPECT_EQ(Turno, turno);
            EXPECT_EQ(Z[1], 0);
            std::string errore;
            EXPECT_TRUE(VerificaInvarianti(&errore)) << errore;
            EXPECT_GT(NrMosse[1], 0);
        }
    }
}

TEST_F(Ricerca, EverySearchShiftsTheOrderingSquaresTwoPlies) {
    InizializzaNuovaPartita();
    for (int i = 0; i < MAXLEV; i++) ArrOrdPezzCasPart[i] = 63 - i;
    Cerca(2);
    Cerca(2);
    // Each search moves the squares down by two slots, so two searches move them by four: slot 0
    // goes from 63 to 61 to 59. The loop stops four short of the end, where i + 4 would pass the
    // last slot.
    for (int i = 0; i < MAXLEV - 4; i++) EXPECT_EQ(ArrOrdPezzCasPart[i], 63 - (i + 4)) << i;
    // The last two plies have nothing to shift in and keep their squares.
    EXPECT_EQ(ArrOrdPezzCasPart[28], 63 - 28);
    EXPECT_EQ(ArrOrdPezzCasPart[29], 63 - 29);
}

TEST_F(Ricerca, OrderingBringsThePieceOnTheSquareFirst) {
    InizializzaNuovaPartita();
    lev = 1;
    ArrOrdPezzCasPart[1] = g1;  // knight at index 14
    OrdinaBianchi();
    // A list entry holds its square above the low four bits, and a board cell holds the list index
    // there. The swap must update both sides: g1 goes to index 0 and the pawn on a2 takes index
    // 14.
    EXPECT_EQ(ArrPezziBia[0] >> 4, g1);
    EXPECT_EQ(ArrPezziBia[14] >> 4, a2);
    EXPECT_EQ(Sc_P_C_CodP[g1] >> 4, 0);
    EXPECT_EQ(Sc_P_C_CodP[a2] >> 4, 14);
    std::string errore;
    EXPECT_TRUE(VerificaInvarianti(&errore)) << errore;

    // An empty square, or one of the other colour, changes nothing.
    const auto prima = std::vector<int>(ArrPezziBia, ArrPezziBia + 16);
    for (int casa : {e4, e8}) {
        ArrOrdPezzCasPart[1] = casa;
        OrdinaBianchi();
        EXPECT_EQ(std::vector<int>(ArrPezziBia, ArrPezziBia + 16), prima);
    }
}

// CutOff removes whichever move Z[1] names without asking if it is illegal, so legal opening moves
// serve here. With z = 3 and 20 moves, move 20 fills slot 3, the count drops to 19 and Z[1] to 2,
// so that a step forward meets the moved-in move. The second round, z = 19 of 19, deletes the last
// move itself.
TEST_F(Ricerca, CutOffTakesBackAndDeletesTheIllegalMove) {
    InizializzaNuovaPartita();
    Cerca(2);  // the root list of the start position, 20 moves
    for (int z : {3, 19}) {
        const structMossa ultima = Mosse[1][NrMosse[1]];
        const int nr = NrMosse[1];
        const auto prima = Pezzi();
        lev = 1;
        levm1 = 0;
        Turno = BIANCO;
        Z[1] = z;
        EseguiMossaBianco();
        // Puts the globals where the search has them once the move is made, with Black to reply at
        // ply 2. CutOff has to undo this as well as the move.
        lev = 2;
        levm1 = 1;
        Turno = NERO;
        CutOff();
        EXPECT_EQ(lev, 1);
        EXPECT_EQ(levm1, 0);
        EXPECT_EQ(Turno, BIANCO);
        EXPECT_EQ(Pezzi(), prima);
        EXPECT_EQ(NrMosse[1], nr - 1);
        EXPECT_EQ(Z[1], z - 1);
        EXPECT_EQ(Mosse[1][z].CasPart, ultima.CasPart);
        EXPECT_EQ(Mosse[1][z].CasDest, ultima.CasDest);
    }
}

// capitale is the material of both sides together. The starting phase is an input because the
// result depends on it: with 5 moves and 40000, an endgame stays an endgame.
struct CasoProgramma {
    int mosse;
    int capitale;
    int faseIniziale;
    int fase;
    int profondita;
};

TEST_F(Ricerca, PhaseAndDepthFollowTheRecordedMovesAndMaterial) {
    // The rows sit on the borders: 34999 gives the endgame where 35000 does not, 18999 raises the
    // depth from 7 to 8, and the twelfth move turns the opening into the middlegame.
    const CasoProgramma casi[] = {
        {0, 68610, FSAPERTURA, FSAPERTURA, 5},  {1, 68610, FSAPERTURA, FSAPERTURA, 5},
        {2, 68610, FSAPERTURA, FSAPERTURA, 6},  {11, 35000, FSAPERTURA, FSAPERTURA, 6},
        {12, 35000, FSAPERTURA, FSMEDIOG, 6},   {1, 35000, FSAPERTURA, FSAPERTURA, 5},
        {5, 34999, FSAPERTURA, FSFINALE, 7},    {20, 19000, FSMEDIOG, FSFINALE, 7},
        {20, 18999, FSMEDIOG, FSFINALE, 8},     {20, 40000, FSFINALE, FSMEDIOG, 6},
        {5, 40000, FSFINALE, FSFINALE, 6},
    };
    for (const CasoProgramma& c : casi) {
        InizializzaNuovaPartita();
        ContMossePartita = c.mosse;
        ArrStoriaCapitaleBia.assign(c.mosse + 1, 0);
        ArrStoriaCapitaleNero.assign(c.mosse + 1, 0);
        // Only the entry at the current move count is filled, so reading another one would give 0.
        // Subtracting the half keeps odd totals exact: 34999 splits into 17499 and 17500.
        ArrStoriaCapitaleBia[c.mosse] = c.capitale / 2;
        ArrStoriaCapitaleNero[c.mosse] = c.capitale - c.capitale / 2;
        faseGioco = c.faseIniziale;
        MaxLevel = 3;  // as if "sd 3" had been given: the schedule ignores it
        ImpostaFaseEProfondita();
        EXPECT_EQ(faseGioco, c.fase) << c.mosse << " moves, material " << c.capitale;
        EXPECT_EQ(MaxLevel, c.profondita) << c.mosse << " moves, material " << c.capitale;
        EXPECT_EQ(level, c.profondita);
    }
}

TEST_F(Ricerca, ProgramPlaysRecordsAndPassesTheTurn) {
    Posizione("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    char testo[256] = "";
    ASSERT_EQ(GeneraEdEseguiMossaProgramma(testo), TRUE);
    EXPECT_STREQ(testo, "a1a8");
    EXPECT_EQ(TurnoPartita, NERO);
    ASSERT_EQ(StoriaNrMosse(), 1);
    const structMossa ultima = StoriaUltimaMossa();
    EXPECT_EQ(ultima.CasPart, a1);
    EXPECT_EQ(ultima.CasDest, a8);
    EXPECT_EQ(ultima.ValoreNodo, 805306368);
    EXPECT_EQ(ValoreUltimaMossaTevra, 805306368);
    EXPECT_EQ(RetLivelloMosssa(1), 8);  // little material left: the deepest search

    // Mated now: no move, nothing changes.
    ASSERT_EQ(GeneraEdEseguiMossaProgramma(testo), FALSE);
    // The buffer still holds the first call's text, since a call that finds no move leaves it
    // alone.
    EXPECT_STREQ(testo, "a1a8");
    EXPECT_EQ(TurnoPartita, NERO);
    EXPECT_EQ(StoriaNrMosse(), 1);
}

TEST_F(Ricerca, FirstMoveOfTheGameIsALegalOpeningMoveAtDepthFive) {
    ASSERT_TRUE(CaricaPosizioneFEN(FENINIZIALE));
    std::set<std::string> legali;
    // The legal moves come from perft, not from the search under test, and are gathered before the
    // program moves because perft works on the current position.
    for (const PerftRamo& r : PerftDivisa(1)) legali.insert(DaMossaACoordinate(r.Mossa));
    ASSERT_EQ(legali.size(), 20u);

    InizializzaNuovaPartita();
    char testo[256] = "";
    ASSERT_EQ(GeneraEdEseguiMossaProgramma(testo), TRUE);
    EXPECT_EQ(legali.count(testo), 1u) << testo;
    EXPECT_EQ(RetLivelloMosssa(1), 5);
    EXPECT_EQ(faseGioco, FSAPERTURA);
    EXPECT_EQ(TurnoPartita, NERO);
    // Played on the board: the origin is empty, a white piece stands on the target.
    const int da = DaCoordinateACasa(testo[0], testo[1]);
    const int a = DaCoordinateACasa(testo[2], testo[3]);
    EXPECT_EQ(Sc_P_C_CodP[da], CASVUOTO);
    EXPECT_EQ(Sc_P_C_CodP[a] & MASCHERACOLORE, CASCOLOREBIANCO);
    EXPECT_EQ(DaMossaACoordinate(StoriaUltimaMossa()), testo);
}

}  // namespace
