// Move generation: order of the list, slot 1, values, the legality refusals,
// and the attack tests.
#include <cstdlib>
#include <set>

#include "test_movegen_aiuti.h"

using namespace movegen_test;

namespace {

class MoveGen : public PosizioneTest {
protected:
    // Loads the position with a parent move worth `valorePadre` to its mover;
    // a king may be capturable, as in the positions the search reaches.
    static void Carica(const std::string& fen, int valorePadre = 0) {
        ASSERT_TRUE(CaricaPosizioneProva(fen)) << fen;
        Mosse[0][0].ValoreNodo = valorePadre;
    }

    // Ply 1 as generated, before the best move was brought to slot 1: slot 1 came
    // from slot PosOrdMaxVal, whose old content is still in slot N + 1.
    static std::vector<std::string> OrdineDiGenerazione() {
        std::vector<std::string> ordine;
        for (int k = 2; k <= NrMosse[1] + 1; k++)
            ordine.push_back(DaMossaACoordinate(Mosse[1][k == PosOrdMaxVal ? 1 : k]));
        return ordine;
    }

    static std::vector<std::string> Lista(int ply) {
        std::vector<std::string> testi;
        for (int i = 1; i <= NrMosse[ply]; i++) testi.push_back(DaMossaACoordinate(Mosse[ply][i]));
        return testi;
    }
};

TEST_F(MoveGen, StartPositionKeepsTheFirstOfEqualMovesInSlot1) {
    Carica(FENINIZIALE, 37);
    ASSERT_EQ(GeneraPseudoBianchi(), FALSE);
    // Pawns a2..h2 are generated first, then the pieces a1..h1. All values tie, so
    // slot 1 keeps the first move generated and the last one (g1h3) fills its old slot.
    EXPECT_EQ(Lista(1), (std::vector<std::string>{
                            "a2a3", "g1h3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                            "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3",
                            "b1c3", "g1f3"}));
    for (int i = 1; i <= NrMosse[1]; i++) {
        EXPECT_EQ(Mosse[1][i].ValoreNodo, -37) << i;
        EXPECT_EQ(Mosse[1][i].CodPCatt, PZVUOTO) << i;
        EXPECT_EQ(Mosse[1][i].EstMossa, 0) << i;
    }
}

struct CasoOrdine {
    const char* fen;
    const char* da;  // only the moves of the piece on this square
    std::vector<std::string> atteso;
};

TEST_F(MoveGen, PiecesGenerateInTheirDirectionOrder) {
    const CasoOrdine casi[] = {
        // Push, double step, then the capture towards the h-file first.
        {"4k3/8/8/8/8/3n1n2/4P3/4K3 w - - 0 1", "e2", {"e2e3", "e2e4", "e2f3", "e2d3"}},
        // Black captures towards the a-file first.
        {"4k3/4p3/3N1N2/8/8/8/8/4K3 b - - 0 1", "e7", {"e7e6", "e7e5", "e7d6", "e7f6"}},
        // Knight promotion before queen promotion, the push before the captures.
        {"n1n4k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7",
         {"b7b8n", "b7b8q", "b7c8n", "b7c8q", "b7a8n", "b7a8q"}},
        {"7k/8/8/8/8/8/1p6/N1N1K3 b - - 0 1", "b2",
         {"b2b1n", "b2b1q", "b2a1n", "b2a1q", "b2c1n", "b2c1q"}},
        // A blocked pawn still captures; en passant is found on its diagonal.
        {"4k3/8/8/3pPp2/8/8/8/4K3 w - f6 0 1", "e5", {"e5e6", "e5f6"}},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", "e2", {}},
        // Knight: up-left steps first, clockwise round.
        {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", "d4",
         {"d4b5", "d4c6", "d4e6", "d4f5", "d4f3", "d4e2", "d4c2", "d4b3"}},
        // Rook: up, right, down, left; each ray stops at a capture or before its own piece.
        {"3r4/8/8/8/1P1R2p1/8/3K4/7k w - - 0 1", "d4",
         {"d4d5", "d4d6", "d4d7", "d4d8", "d4e4", "d4f4", "d4g4", "d4d3", "d4c4"}},
        // Bishop: up-left, up-right, down-right, down-left.
        {"4k3/8/8/8/8/1p6/2B5/4K3 w - - 0 1", "c2",
         {"c2b3", "c2d3", "c2e4", "c2f5", "c2g6", "c2h7", "c2d1", "c2b1"}},
        // King: ordinary moves, then short before long castling.
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
         {"e1d2", "e1e2", "e1f2", "e1f1", "e1d1", "e1g1", "e1c1"}},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8",
         {"e8f8", "e8f7", "e8e7", "e8d7", "e8d8", "e8g8", "e8c8"}},
        // No castling through an occupied square; b1 must be empty for the long one.
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", "e1", {"e1d2", "e1e2", "e1f2", "e1f1", "e1d1"}},
    };
    for (const CasoOrdine& c : casi) {
        SCOPED_TRACE(c.fen);
        Carica(c.fen);
        ASSERT_EQ(GeneraAlLivello(1), FALSE);
        std::vector<std::string> delPezzo;
        for (const std::string& m : OrdineDiGenerazione())
            if (m.compare(0, 2, c.da) == 0) delPezzo.push_back(m);
        EXPECT_EQ(delPezzo, c.atteso);
    }
}

struct CasoValore {
    const char* fen;
    const char* mossa;
    int estensione;
    int catturato;
    int guadagno;  // what the move wins at ply 1, before the parent's value is taken off
};

TEST_F(MoveGen, MoveRecordsCarryKindsExtensionAndRunningValue) {
    // Ply 1 of a depth-2 build: queen 8192, rook 4096, knight 2432, pawn 1024,
    // queen promotion 7168, knight promotion 1408; castling 20.
    const CasoValore casi[] = {
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8n", ESTPROMCAV, PZVUOTO, 1408},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q", ESTPROMDONNA, PZVUOTO, 7168},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7b8n", ESTPROMCAV, PZTORRE, 1408 + 4096},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a7b8q", ESTPROMDONNA, PZTORRE, 7168 + 4096},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1q", ESTPROMDONNA, PZTORRE, 7168 + 4096},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", ESTENPASS, PZVUOTO, 1024},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", ESTENPASS, PZVUOTO, 1024},
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, PZDONNA, 8192},
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4e5", 0, PZVUOTO, 0},
        {"4k3/8/8/3b4/4N3/8/8/4K3 b - - 0 1", "d5e4", 0, PZCAVALLO, 2432},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", ESTARRCORTO, PZVUOTO, 20},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", ESTARRLUNGO, PZVUOTO, 20},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", ESTARRCORTO, PZVUOTO, 20},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", ESTARRLUNGO, PZVUOTO, 20},
    };
    for (const CasoValore& c : casi) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.mossa);
        Carica(c.fen, 100);
        ASSERT_EQ(GeneraAlLivello(1), FALSE);
        const int i = TrovaMossa(1, c.mossa);
        ASSERT_NE(i, 0);
        const structMossa& m = Mosse[1][i];
        EXPECT_EQ(m.CodPMosso, Sc_P_C_CodP[m.CasPart] & 7);
        EXPECT_EQ(m.CodPCatt, c.catturato);
        EXPECT_EQ(m.EstMossa, c.estensione);
        EXPECT_EQ(m.ValoreNodo, c.guadagno - 100);
    }
}

TEST_F(MoveGen, CaptureDeeperInTheTreeUsesTheValuesOfItsPly) {
    Carica("4k3/8/8/3q4/8/4P3/8/4K3 w - - 0 1");
    ASSERT_EQ(GeneraAlLivello(1), FALSE);
    const int i = TrovaMossa(1, "e3e4");
    ASSERT_NE(i, 0);
    EseguiAlLivello(1, i);
    ASSERT_EQ(GeneraAlLivello(2), FALSE);
    const int j = TrovaMossa(2, "d5e4");
    ASSERT_NE(j, 0);
    ASSERT_NE(ArrValorePedone[2], ArrValorePedone[1]);
    EXPECT_EQ(Mosse[2][j].ValoreNodo, ArrValorePedone[2] - Mosse[1][i].ValoreNodo);
}

TEST_F(MoveGen, Slot1HoldsTheFirstMoveWithTheStrictlyHighestValue) {
    const struct {
        const char* fen;
        const char* primo;
    } casi[] = {
        // Two knight captures of equal value: the rook listed first keeps slot 1.
        {"4k3/8/8/n6n/8/8/8/R3K2R w - - 0 1", "a1a5"},
        // A later capture of a queen beats the earlier one of a knight.
        {"4k3/8/8/n6q/8/8/8/R3K2R w - - 0 1", "h1h5"},
        // The very last move generated is the best.
        {"4k3/8/8/8/8/7p/8/R3K1N1 w - - 0 1", "g1h3"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.fen);
        Carica(c.fen);
        ASSERT_EQ(GeneraAlLivello(1), FALSE);
        const std::vector<std::string> lista = Lista(1);
        ASSERT_FALSE(lista.empty());
        EXPECT_EQ(lista[0], c.primo);
        // The exchange loses no move and doubles none.
        const std::vector<std::string> generate = OrdineDiGenerazione();
        EXPECT_EQ(std::set<std::string>(lista.begin(), lista.end()),
                  std::set<std::string>(generate.begin(), generate.end()));
        EXPECT_EQ(std::set<std::string>(lista.begin(), lista.end()).size(), lista.size());
    }
}

TEST_F(MoveGen, MoveOntoAKingRefusesTheWholePly) {
    // The capturing piece comes last in its list: the moves before it do not matter.
    for (const char* fen : {"K3k2R/8/8/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/8/k3K2r b - - 0 1",
                            "4k3/3P4/8/8/8/8/8/K7 w - - 0 1", "4k3/8/8/8/8/8/5p2/6K1 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        Carica(fen);
        EXPECT_EQ(GeneraAlLivello(1), TRUE);
        EXPECT_EQ(NrMosse[1], 0);
        EXPECT_EQ(EstensMossa, 0);
        EXPECT_EQ(ValoreMossa, 0);
    }
}

TEST_F(MoveGen, NoPseudoLegalMoveGivesAnEmptyList) {
    Carica("8/8/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_EQ(GeneraAlLivello(1), FALSE);
    EXPECT_EQ(NrMosse[1], 0);
}

struct CasoArrocco {
    const char* fen;
    const char* mossa;
    int risposte;  // result of generating the opponent's replies
};

TEST_F(MoveGen, RepliesRefuseACastlingFromOrThroughAnAttackedSquare) {
    const CasoArrocco casi[] = {
        {"5r2/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", TRUE},   // rook takes on f1
        {"4r3/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", TRUE},   // rook reaches e1
        {"4r3/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", TRUE},
        {"3r4/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", TRUE},   // rook takes on d1
        {"3r4/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", FALSE},  // d1 does not matter here
        {"1r6/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", FALSE},  // nor does b1
        // A pawn attacks the empty square the king left, which no capture shows.
        {"8/8/2k5/8/8/8/3p4/R3K2R w KQ - 0 1", "e1g1", TRUE},
        {"8/8/2k5/8/8/8/5p2/R3K2R w KQ - 0 1", "e1c1", TRUE},
        {"8/8/2k5/8/8/8/3p4/R3K2R w KQ - 0 1", "e1f1", FALSE},  // a plain king move
        {"r3k2r/8/8/8/8/2K5/8/5R2 b kq - 0 1", "e8g8", TRUE},
        {"r3k2r/8/8/8/8/2K5/8/3R4 b kq - 0 1", "e8c8", TRUE},
        {"r3k2r/8/8/8/8/2K5/8/3R4 b kq - 0 1", "e8g8", FALSE},
        {"r3k2r/3P4/8/8/8/2K5/8/8 b kq - 0 1", "e8g8", TRUE},
        {"r3k2r/5P2/8/8/8/2K5/8/8 b kq - 0 1", "e8c8", TRUE},
        {"r3k2r/8/3N4/8/8/2K5/8/8 b kq - 0 1", "e8g8", TRUE},   // knight reaches e8
    };
    for (const CasoArrocco& c : casi) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.mossa);
        Carica(c.fen);
        ASSERT_EQ(GeneraAlLivello(1), FALSE);
        const int i = TrovaMossa(1, c.mossa);
        ASSERT_NE(i, 0);
        EseguiAlLivello(1, i);
        EXPECT_EQ(GeneraAlLivello(2), c.risposte);
    }
}

TEST_F(MoveGen, EnPassantOnlyRightAfterTheDoubleStep) {
    // 1. ... d7d5 offers e5xd6 at once; after a pair of king moves it is gone.
    Carica("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_EQ(GeneraAlLivello(1), FALSE);
    const int doppio = TrovaMossa(1, "d7d5");
    ASSERT_NE(doppio, 0);
    EseguiAlLivello(1, doppio);
    ASSERT_EQ(GeneraAlLivello(2), FALSE);
    EXPECT_NE(TrovaMossa(2, "e5d6"), 0);
    EseguiAlLivello(2, TrovaMossa(2, "e1d1"));
    ASSERT_EQ(GeneraAlLivello(3), FALSE);
    EseguiAlLivello(3, TrovaMossa(3, "e8e7"));
    ASSERT_EQ(GeneraAlLivello(4), FALSE);
    EXPECT_EQ(TrovaMossa(4, "e5d6"), 0);
    // A single step gives nothing either.
    Carica("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_EQ(GeneraAlLivello(1), FALSE);
    EseguiAlLivello(1, TrovaMossa(1, "d7d6"));
    ASSERT_EQ(GeneraAlLivello(2), FALSE);
    EXPECT_NE(TrovaMossa(2, "e5d6"), 0);  // now a plain capture
    EXPECT_EQ(Mosse[2][TrovaMossa(2, "e5d6")].EstMossa, 0);
}

// Each mask has bit d exactly when step d from the square lands on the board
// without wrapping round an edge: told here from the files of the two squares.
TEST_F(MoveGen, DirectionMasksKeepEveryStepOnTheBoard) {
    const struct {
        const char* nome;
        const int* delta;
        const int* maschere;
        int nDirezioni;
        int maxColonne;  // the most files one step crosses
    } pezzi[] = {
        {"knight", DeltaCasa_Cavallo, DirezioniPossibili_Cavallo, 8, 2},
        {"bishop", DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4, 1},
        {"rook", DeltaCasa_Torre, DirezioniPossibili_Torre, 4, 1},
        {"queen", DeltaCasa_Donna, DirezioniPossibili_Donna, 8, 1},
        {"king", DeltaCasa_Re, DirezioniPossibili_Re, 8, 1},
    };
    for (const auto& p : pezzi) {
        for (int s = 0; s < NUMEROCASE; s++) {
            for (int d = 0; d < p.nDirezioni; d++) {
                const int t = s + p.delta[d];
                const bool sulla = t >= 0 && t < NUMEROCASE && std::abs((t & 7) - (s & 7)) <= p.maxColonne;
                EXPECT_EQ((p.maschere[s] >> d) & 1, sulla ? 1 : 0) << p.nome << " " << s << " " << d;
            }
            EXPECT_EQ(p.maschere[s] >> p.nDirezioni, 0) << p.nome << " " << s;
        }
    }
    // Corners and centre as the tables print them.
    EXPECT_EQ(DirezioniPossibili_Donna[a8], 56);
    EXPECT_EQ(DirezioniPossibili_Cavallo[a8], 48);
    EXPECT_EQ(DirezioniPossibili_Torre[h1], 9);
    EXPECT_EQ(DirezioniPossibili_Cavallo[d4], 255);
}

struct CasoScacco {
    const char* fen;
    int bianchi;  // ScaccoBianchi: a white piece attacks the black king
    int neri;
};

TEST(Attack, TellsWhetherAKingIsAttacked) {
    const CasoScacco casi[] = {
        {FENINIZIALE, FALSE, FALSE},
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", TRUE, FALSE},
        {"5k2/4P3/8/8/8/8/8/4K3 w - - 0 1", TRUE, FALSE},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", FALSE, FALSE},  // a pawn does not attack ahead
        {"7k/8/P7/8/8/8/8/K7 w - - 0 1", FALSE, FALSE},     // no wrap from the a-file
        {"8/k6P/8/8/8/8/8/K7 w - - 0 1", FALSE, FALSE},     // nor from the h-file
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", FALSE, TRUE},
        {"4k3/8/8/8/8/8/p6K/8 w - - 0 1", FALSE, FALSE},
        {"8/8/8/3k4/3K4/8/8/8 w - - 0 1", FALSE, FALSE},    // kings never count
        {"4k3/8/8/8/8/8/8/4R2K w - - 0 1", TRUE, FALSE},
        {"4k3/8/8/8/4p3/8/8/4R2K w - - 0 1", FALSE, FALSE},  // blocked by a black piece
        {"4k3/8/8/8/4P3/8/8/4R2K w - - 0 1", FALSE, FALSE},  // or a white one
        {"4k3/8/8/1B6/8/8/8/K7 w - - 0 1", TRUE, FALSE},
        {"4k3/3n4/8/1B6/8/8/8/K7 w - - 0 1", FALSE, FALSE},
        {"4k3/8/8/8/Q7/8/8/K7 w - - 0 1", TRUE, FALSE},
        {"4k3/8/3N4/8/8/8/8/K7 w - - 0 1", TRUE, FALSE},
        {"4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", FALSE, TRUE},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", FALSE, TRUE},
        {"4k3/8/8/8/8/8/8/rN2K3 w - - 0 1", FALSE, FALSE},
        {"4k3/8/8/8/8/8/8/q6K w - - 0 1", FALSE, TRUE},
        {"4k3/8/8/8/8/8/6b1/7K w - - 0 1", FALSE, TRUE},
    };
    for (const CasoScacco& c : casi) {
        SCOPED_TRACE(c.fen);
        ReimpostaStatoProcesso();
        ASSERT_TRUE(CaricaPosizioneProva(c.fen));
        const Istantanea prima = Fotografa();
        EXPECT_EQ(ScaccoBianchi(), c.bianchi);
        EXPECT_EQ(ScaccoNeri(), c.neri);
        EXPECT_EQ(Fotografa(), prima);
    }
}

}  // namespace
