// Making and taking back moves: the exact list bookkeeping, the castling word,
// and long random games that check board and lists after every step.
#include <cstring>
#include <random>

#include "ricerca.h"
#include "test_movegen_aiuti.h"

using namespace movegen_test;

namespace {

// Board and lists point at each other. A cell holds the piece's list index above its low four
// bits, which carry colour and type; a list entry holds the square above the type. A black pawn on
// b7 at index 2 is thus (2 << 4) | PEDONENERO in its cell and (b7 << 4) | PZPEDONE in
// ArrPezziNeri[2]. Making or taking back a move has to change both sides of the link together.
class MakeUnmake : public PosizioneTest {
protected:
    // Loads the position and selects the move with this text at ply 1.
    static void Prepara(const std::string& fen, const std::string& mossa) {
        // A failed ASSERT here returns from Prepara alone, not from the test that called it. The
        // failure is still recorded, but the caller's next lines run.
        ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen;
        ASSERT_EQ(GeneraAlLivello(1), FALSE);
        const int i = TrovaMossa(1, mossa);
        // TrovaMossa gives 0 for a move that is not in the list; real entries of Mosse[1] start at
        // 1.
        ASSERT_NE(i, 0) << mossa;
        // The move is made from ply 1, so the castling word before it is ArrInfoArrocco[1] and the
        // one after it ArrInfoArrocco[2].
        lev = 1;
        levm1 = 0;
        Z[1] = i;
    }
    // Making a move leaves Turno on the side that moved, so Disfai can choose the matching
    // take-back with the same test. Flipping Turno between the two calls would take back with the
    // wrong colour's function.
    static void Fai() { Turno == BIANCO ? EseguiMossaBianco() : EseguiMossaNero(); }
    static void Disfai() { Turno == BIANCO ? TornaIndietroBianco() : TornaIndietroNero(); }

    // Same cells and same live entries at the same indices.
    static void EsattamenteCome(const Tavola& t) {
        for (int s = 0; s < NUMEROCASE; s++) EXPECT_EQ(Sc_P_C_CodP[s], t.celle[s]) << s;
        // The bounds are indices of the last live entry, not counts, hence the <= in the loops.
        // They are asserted first because differing bounds would make the loops compare slots that
        // are not live on one side. Slots above the bound are left out: a removed piece may leave
        // an old value there.
        ASSERT_EQ(UBPezziBia, t.ubBianchi);
        ASSERT_EQ(UBPezziNeri, t.ubNeri);
        for (int i = 0; i <= UBPezziBia; i++) EXPECT_EQ(ArrPezziBia[i], t.bianchi[i]) << i;
        for (int i = 0; i <= UBPezziNeri; i++) EXPECT_EQ(ArrPezziNeri[i], t.neri[i]) << i;
    }
};

TEST_F(MakeUnmake, PawnDoubleStepFromTheStart) {
    Prepara(FENINIZIALE, "e2e4");
    const Tavola prima = Copia();
    // Two unlike values show that making the move writes the word of ply 2: 99 must be replaced by
    // the 5 of ply 1. A pawn move destroys no castling, so the word passes on unchanged.
    ArrInfoArrocco[1] = 5;
    ArrInfoArrocco[2] = 99;
    EseguiMossaBianco();
    // The index is read from the copy taken before the move, since e2 is empty afterwards. The
    // pawn keeps this slot for the whole move; its entry just gets a new square.
    const int indice = prima.celle[e2] >> 4;
    EXPECT_EQ(ArrPezziBia[indice], (e4 << 4) | PZPEDONE);
    EXPECT_EQ(Sc_P_C_CodP[e4], (indice << 4) | PEDONEBIANCO);
    EXPECT_EQ(Sc_P_C_CodP[e2], CASVUOTO);
    EXPECT_EQ(ArrInfoArrocco[2], 5);
    EXPECT_TRUE(Invarianti());
    TornaIndietroBianco();
    EsattamenteCome(prima);
    EXPECT_EQ(ArrInfoArrocco[1], 5);
}

// Squares the king and the rook leave and reach, and the castling word expected at ply 2. Set bits
// mean lost castlings: 1 and 2 for White's h and a sides, 4 and 8 for Black's. Castling costs a
// side both of its own, hence 3 for White and 12 for Black.
struct CasoArrocco {
    const char* fen;
    const char* mossa;
    int reDa, reA, torreDa, torreA;
    int arroccoDopo;
};

TEST_F(MakeUnmake, CastlingMovesTheRookWithFixedEntries) {
    const char* tutti = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* tuttiNero = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const CasoArrocco casi[] = {
        {tutti, "e1g1", e1, g1, h1, f1, 3},
        {tutti, "e1c1", e1, c1, a1, d1, 3},
        {tuttiNero, "e8g8", e8, g8, h8, f8, 12},
        {tuttiNero, "e8c8", e8, c8, a8, d8, 12},
    };
    for (const CasoArrocco& c : casi) {
        SCOPED_TRACE(c.mossa);
        Prepara(c.fen, c.mossa);
        const Tavola prima = Copia();
        const int coloreBit = Turno == BIANCO ? CASCOLOREBIANCO : CASCOLORENERO;
        const int* lista = Turno == BIANCO ? ArrPezziBia : ArrPezziNeri;
        // Both indices must be taken before the move empties the two starting cells. Neither piece
        // changes slot when castling, so the same indices serve for the checks after it.
        const int indiceTorre = Sc_P_C_CodP[c.torreDa] >> 4;
        const int indiceRe = Sc_P_C_CodP[c.reDa] >> 4;
        Fai();
        EXPECT_EQ(Sc_P_C_CodP[c.reA], (indiceRe << 4) | coloreBit | PZRE);
        EXPECT_EQ(Sc_P_C_CodP[c.torreA], (indiceTorre << 4) | coloreBit | PZTORRE);
        EXPECT_EQ(lista[indiceTorre], (c.torreA << 4) | PZTORRE);
        EXPECT_EQ(Sc_P_C_CodP[c.reDa], CASVUOTO);
        EXPECT_EQ(Sc_P_C_CodP[c.torreDa], CASVUOTO);
        EXPECT_EQ(ArrInfoArrocco[2], c.arroccoDopo);
        EXPECT_TRUE(Invarianti());
        Disfai();
        // The rook has no move entry of its own, so its return is checked by name before the
        // comparison of the whole position.
        EXPECT_EQ(lista[indiceTorre], (c.torreDa << 4) | PZTORRE);
        EsattamenteCome(prima);
    }
}

// A capture from the middle of the victim's list. The list has to stay without gaps, so its last
// entry is moved into the freed slot.
struct CasoCattura {
    const char* fen;
    const char* mossa;
    const char* catturato;
    const char* ultimo;  // the last entry of the victim's list, which fills the hole
};

TEST_F(MakeUnmake, CaptureFillsTheHoleWithTheLastEntryAndTakeBackAppends) {
    const CasoCattura casi[] = {
        // Black list: a8 rook 0, e8 king 1, b7 pawn 2.
        {"r3k3/1p6/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "a8", "b7"},
        // White list: b2 pawn 0, e1 king 1, h1 rook 2.
        {"4k3/8/8/8/8/8/rP6/4K2R b K - 0 1", "a2b2", "b2", "h1"},
    };
    for (const CasoCattura& c : casi) {
        SCOPED_TRACE(c.mossa);
        Prepara(c.fen, c.mossa);
        const bool bianco = Turno == BIANCO;
        int* lista = bianco ? ArrPezziNeri : ArrPezziBia;
        // A reference to the live bound, so later checks see it shrink and grow, while ubPrima
        // keeps the value from before the capture.
        const int& ub = bianco ? UBPezziNeri : UBPezziBia;
        const int coloreVittima = bianco ? CASCOLORENERO : CASCOLOREBIANCO;
        const int sqCatt = Casa(c.catturato);
        const int sqUltimo = Casa(c.ultimo);
        const int k = Sc_P_C_CodP[sqCatt] >> 4;
        const int ubPrima = ub;
        const int voceCatt = lista[k];
        const int voceUltimo = lista[ubPrima];
        // Both conditions are needed for the case to mean anything: the named piece really is the
        // last entry, and the victim is not. With a victim in the last slot there would be no hole
        // to fill.
        ASSERT_EQ(voceUltimo >> 4, sqUltimo);
        ASSERT_LT(k, ubPrima);
        const Istantanea pezzi = Fotografa();

        Fai();
        EXPECT_EQ(ub, ubPrima - 1);
        EXPECT_EQ(lista[k], voceUltimo);
        // The moved entry keeps its square, but the cell on that square must learn the new index.
        // In the first case the b7 pawn goes from index 2 to 0, so its cell becomes (0 << 4) |
        // PEDONENERO. The mask 7 takes the type out of the list entry.
        EXPECT_EQ(Sc_P_C_CodP[sqUltimo], (k << 4) | coloreVittima | (voceUltimo & 7));
        EXPECT_TRUE(Invarianti());

        Disfai();
        // The victim is back, last in its list; the two pieces have exchanged indices.
        EXPECT_EQ(ub, ubPrima);
        // In the first case the a8 rook left slot 0 and comes back in slot 2, while the b7 pawn
        // stays in slot 0. Code that keeps a list index across a capture and its take-back may
        // therefore find another piece there.
        EXPECT_EQ(lista[ubPrima], voceCatt);
        EXPECT_EQ(Sc_P_C_CodP[sqCatt], (ubPrima << 4) | coloreVittima | (voceCatt & 7));
        EXPECT_EQ(lista[k], voceUltimo);
        EXPECT_EQ(Sc_P_C_CodP[sqUltimo], (k << 4) | coloreVittima | (voceUltimo & 7));
        EXPECT_TRUE(Invarianti());
        // The snapshot compares equal although two indices differ, so it holds the pieces on their
        // squares and not their slots. EsattamenteCome would fail here.
        EXPECT_EQ(Fotografa(), pezzi);
    }
}

// When the victim is already the last entry there is nothing to move. Appending it on take-back
// puts it into the very slot it left, so here the position comes back exactly, indices included.
TEST_F(MakeUnmake, CaptureOfTheLastEntryOnlyShortensTheList) {
    for (const auto& [fen, mossa] : {std::pair{"r3k3/1p6/B7/8/8/8/8/4K3 w - - 0 1", "a6b7"},
                                     std::pair{"4k3/8/8/8/8/8/5b2/K5N1 b - - 0 1", "f2g1"}}) {
        SCOPED_TRACE(mossa);
        Prepara(fen, mossa);
        const Tavola prima = Copia();
        const int ubVittimaPrima = Turno == BIANCO ? UBPezziNeri : UBPezziBia;
        const int* lista = Turno == BIANCO ? ArrPezziNeri : ArrPezziBia;
        // Makes sure the victim on the destination square is the last entry, the condition this
        // test rests on.
        ASSERT_EQ(lista[ubVittimaPrima] >> 4, Mosse[1][Z[1]].CasDest);
        Fai();
        EXPECT_EQ(Turno == BIANCO ? UBPezziNeri : UBPezziBia, ubVittimaPrima - 1);
        // The bound is exclusive: the slot of the captured piece is no longer live, and the ones
        // before it must be untouched.
        for (int i = 0; i < ubVittimaPrima; i++)
            EXPECT_EQ(lista[i], (Turno == BIANCO ? prima.neri : prima.bianchi)[i]);
        EXPECT_TRUE(Invarianti());
        Disfai();
        EsattamenteCome(prima);
    }
}

// The victim does not stand on the destination square: after e5d6 the pawn to remove is on d5.
// Both the emptied cell and the list entry must be those of that pawn. On take-back it is appended
// like other victims, so its index may differ from before and the snapshot is compared instead of
// the exact lists.
TEST_F(MakeUnmake, EnPassantRemovesThePawnBehindAndTakeBackAppendsIt) {
    const struct {
        const char* fen;
        const char* mossa;
        const char* pedone;
    } casi[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "d5"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "d4"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.mossa);
        Prepara(c.fen, c.mossa);
        const bool bianco = Turno == BIANCO;
        const int sqPedone = Casa(c.pedone);
        const int& ub = bianco ? UBPezziNeri : UBPezziBia;
        const int* lista = bianco ? ArrPezziNeri : ArrPezziBia;
        const int ubPrima = ub;
        const Istantanea pezzi = Fotografa();
        Fai();
        EXPECT_EQ(Sc_P_C_CodP[sqPedone], CASVUOTO);
        // The mask 15 drops the list index and keeps colour and type.
        EXPECT_EQ(Sc_P_C_CodP[Mosse[1][Z[1]].CasDest] & 15, bianco ? PEDONEBIANCO : PEDONENERO);
        EXPECT_EQ(ub, ubPrima - 1);
        EXPECT_TRUE(Invarianti());
        Disfai();
        EXPECT_EQ(ub, ubPrima);
        EXPECT_EQ(lista[ub], (sqPedone << 4) | PZPEDONE);
        EXPECT_EQ(Sc_P_C_CodP[sqPedone], (ub << 4) | (bianco ? PEDONENERO : PEDONEBIANCO));
        // In an ordinary capture the victim returns to the destination square; here that square
        // has to be empty again.
        EXPECT_EQ(Sc_P_C_CodP[Mosse[1][Z[1]].CasDest], CASVUOTO);
        EXPECT_TRUE(Invarianti());
        EXPECT_EQ(Fotografa(), pezzi);
    }
}

// The expected codes carry the colour bit, as board cells do, while list entries hold the type
// alone, hence the & 7. The cases cover promotions with and without a capture, since a capture
// also changes the other side's list.
TEST_F(MakeUnmake, PromotionPutsTheNewPieceInThePawnsSlot) {
    const struct {
        const char* fen;
        const char* mossa;
        int codice;
    } casi[] = {
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", CAVALLOBIANCO},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", DONNABIANCO},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", DONNABIANCO},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1n", CAVALLONERO},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1q", DONNANERO},
        {"4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2a1n", CAVALLONERO},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.mossa);
        Prepara(c.fen, c.mossa);
        const structMossa m = Mosse[1][Z[1]];
        const int* lista = Turno == BIANCO ? ArrPezziBia : ArrPezziNeri;
        // The slot of the pawn is good for the whole test: a capture shortens the victim's list,
        // not the mover's. Promotion changes the type in this slot, and take-back has to turn it
        // into a pawn again.
        const int k = Sc_P_C_CodP[m.CasPart] >> 4;
        const int coloreBit = Turno == BIANCO ? CASCOLOREBIANCO : CASCOLORENERO;
        const Istantanea pezzi = Fotografa();
        Fai();
        EXPECT_EQ(Sc_P_C_CodP[m.CasDest], (k << 4) | c.codice);
        EXPECT_EQ(lista[k], (m.CasDest << 4) | (c.codice & 7));
        EXPECT_EQ(Sc_P_C_CodP[m.CasPart], CASVUOTO);
        EXPECT_TRUE(Invarianti());
        Disfai();
        EXPECT_EQ(Sc_P_C_CodP[m.CasPart], (k << 4) | coloreBit | PZPEDONE);
        EXPECT_EQ(lista[k], (m.CasPart << 4) | PZPEDONE);
        EXPECT_TRUE(Invarianti());
        EXPECT_EQ(Fotografa(), pezzi);
    }
}

// Bits are added when a move leaves or reaches a king's or rook's home square. With h1h8 the rook
// leaves h1, which sets 1, and lands on h8, which sets 4, giving 5. A king move sets both bits of
// its side: e8e7 gives 4 | 8 = 12.
TEST_F(MakeUnmake, CastlingWordGainsTheBitsAMoveDestroys) {
    const char* tutti = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* tuttiNero = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const struct {
        const char* fen;
        const char* mossa;
        int dopo;
    } casi[] = {
        {tutti, "h1h2", 1},        {tutti, "a1a2", 2},        {tutti, "e1e2", 3},
        {tutti, "h1h8", 1 | 4},    {tutti, "a1a8", 2 | 8},    {tuttiNero, "h8h7", 4},
        {tuttiNero, "a8a7", 8},    {tuttiNero, "e8e7", 12},   {tuttiNero, "h8h1", 4 | 1},
        {tuttiNero, "a8a1", 8 | 2},
        // A move onto an empty corner ends that castling too.
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "h1h8", 1 | 4},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1a8", 2 | 8},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "h8h1", 4 | 1},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.mossa);
        Prepara(c.fen, c.mossa);
        // Cleared after Prepara, so the bits found at ply 2 come from the move itself and not from
        // the rights given in the FEN.
        ArrInfoArrocco[1] = 0;  // every right still standing, rook or not
        Fai();
        EXPECT_EQ(ArrInfoArrocco[2], c.dopo);
        Disfai();
        // Take-back has nothing to restore in the castling word: each ply has its own, and the one
        // of ply 1 was not written.
        EXPECT_EQ(ArrInfoArrocco[1], 0);
    }
}

// The search's piece ordering: the piece at `indice` of the side's list goes
// to the front, which reshuffles board and lists between moves.
void PortaInTesta(int colore, int indice) {
    const int* lista = colore == BIANCO ? ArrPezziBia : ArrPezziNeri;
    const int ub = colore == BIANCO ? UBPezziBia : UBPezziNeri;
    // The caller draws an index from 0 to 15 without looking at the list, so one past the last
    // live entry simply does nothing.
    if (indice > ub) return;
    lev = 1;
    // The ordering is told which piece to bring forward by its square, not by its index.
    ArrOrdPezzCasPart[1] = lista[indice] >> 4;
    colore == BIANCO ? OrdinaBianchi() : OrdinaNeri();
}

TEST_F(MakeUnmake, RandomGamesKeepBoardAndListsInStep) {
    const char* partenze[] = {
        FENINIZIALE,
        KIWIPETE,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    };
    // The fixed seed makes each run play the same games, so a failure can be repeated.
    std::mt19937 caso(20240917);
    int semimosse = 0;
    int partita = 0;
    std::string errore;
    // The total is tested between games, so a game begun at 3999 half-moves may still add its full
    // 120.
    while (semimosse < 4000) {
        ASSERT_TRUE(CaricaPosizioneFEN(partenze[partita++ % std::size(partenze)]));
        for (int p = 0; p < 120; p++) {
            // Reshuffled before the moves are generated, about once in four half-moves for each
            // side, so that the following moves meet lists in an order that loading a FEN would
            // not give.
            if (caso() % 4 == 0) PortaInTesta(BIANCO, caso() % 16);
            if (caso() % 4 == 0) PortaInTesta(NERO, caso() % 16);
            ASSERT_EQ(GeneraAlLivello(1), FALSE);
            const Istantanea prima = Fotografa();
            std::vector<int> legali;
            for (int i = 1; i <= NrMosse[1]; i++) {
                EseguiAlLivello(1, i);
                // After the move the board is checked against the word of ply 2, after the
                // take-back against that of ply 1.
                ASSERT_TRUE(VerificaInvarianti(ArrInfoArrocco[2], &errore))
                    << errore << " after " << DaMossaACoordinate(Mosse[1][i]);
                // Generation lists moves that may leave the own king attacked. Generating the
                // replies finds this out: a result other than FALSE marks the move just made as
                // illegal, so it is not kept for play.
                if (GeneraAlLivello(2) == FALSE) legali.push_back(i);
                AnnullaAlLivello(1);
                ASSERT_TRUE(VerificaInvarianti(ArrInfoArrocco[1], &errore))
                    << errore << " after taking back " << DaMossaACoordinate(Mosse[1][i]);
                ASSERT_EQ(Fotografa(), prima) << DaMossaACoordinate(Mosse[1][i]);
            }
            if (legali.empty()) break;  // mate or stalemate: next game
            // Half the time a capture or a special move, when there is one, so that
            // games reach castlings, en passant and promotions.
            std::vector<int> speciali;
            for (int i : legali) {
                const structMossa& m = Mosse[1][i];
                if (m.EstMossa != 0 || m.CodPCatt != PZVUOTO) speciali.push_back(i);
            }
            // The coin is tossed just when there is a special move to choose, so the sequence of
            // random numbers depends on the positions reached.
            const std::vector<int>& tra = !speciali.empty() && caso() % 2 ? speciali : legali;
            const int scelta = tra[caso() % tra.size()];
            EseguiAlLivello(1, scelta);
            // Every reply of the chosen move, made and taken back one ply deeper.
            ASSERT_EQ(GeneraAlLivello(2), FALSE);
            const Istantanea dopo = Fotografa();
            // Replies are not filtered for legality: even one that exposes its own king must be
            // made and taken back without a trace.
            for (int j = 1; j <= NrMosse[2]; j++) {
                EseguiAlLivello(2, j);
                ASSERT_TRUE(VerificaInvarianti(ArrInfoArrocco[3], &errore))
                    << errore << " after " << DaMossaACoordinate(Mosse[2][j]);
                AnnullaAlLivello(2);
                ASSERT_EQ(Fotografa(), dopo) << DaMossaACoordinate(Mosse[2][j]);
            }
            // The move stays played: it is the parent of the next root, as in a game.
            Mosse[0][0] = Mosse[1][scelta];
            // The word has to follow the played move down to ply 1; otherwise the next round would
            // check the new board against castling rights from before it.
            ArrInfoArrocco[1] = ArrInfoArrocco[2];
            semimosse++;
        }
    }
}

}  // namespace
