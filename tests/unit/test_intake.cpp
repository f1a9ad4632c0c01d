// The intake of the opponent's typed moves.
#include <gtest/gtest.h>

#include <string>

#include "mainconsole.h"
#include "storiaparita.h"
#include "strumenti.h"
#include "varesterne.h"

namespace {

// Reads a stream that the code under test has just been writing: the flush and the rewind must
// come before the first getc, and the position ends up at the end of the file. The character stays
// an int until it has been compared with EOF, so that a 0xFF byte does not end the loop.
std::string Contenuto(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::getc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

class Intake : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals are shared by the whole process, so each test starts from a reset and gets two
        // empty temporary files; what a test reads back is then its own output.
        ReimpostaStatoProcesso();
        uscita_ = std::tmpfile();
        traccia_ = std::tmpfile();
        FileUscita = uscita_;
        fp = traccia_;
    }
    void TearDown() override {
        std::fclose(uscita_);
        std::fclose(traccia_);
        ReimpostaStatoProcesso();
    }
    std::FILE* uscita_ = nullptr;
    std::FILE* traccia_ = nullptr;
};

const char* const PROMOZIONE = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";

TEST_F(Intake, AcceptsExactlyTheLegalMovesOfTheSideToMove) {
    struct Caso {
        const char* fen;  // nullptr: a new game
        std::string parola;
        bool accettata;
        // For an accepted move this is the arrival square; for a refused one, a square whose piece
        // must still be there.
        int casa;    // square to look at afterwards
        int codice;  // piece code expected there (low four bits)
    };
    // 304 characters with a legal move in front. The short "e2e4x" passes with its extra letter, a
    // word of this length does not.
    const std::string lunga = "e2e4" + std::string(300, 'x');
    const Caso casi[] = {
        {nullptr, "e2e4", true, e4, PEDONEBIANCO},
        {nullptr, "e2e4x", true, e4, PEDONEBIANCO},
        {nullptr, "g1f3", true, f3, CAVALLOBIANCO},
        {nullptr, "e2e5", false, e2, PEDONEBIANCO},
        {nullptr, "E2E4", false, e2, PEDONEBIANCO},
        {nullptr, "e2", false, e2, PEDONEBIANCO},
        {nullptr, "", false, e2, PEDONEBIANCO},
        {nullptr, "e7e5", false, e7, PEDONENERO},  // not the side to move
        {nullptr, "e1g1", false, e1, REBIANCO},
        // Out-of-range letters name no square, whatever their arithmetic gives.
        {nullptr, "j2a3", false, b1, CAVALLOBIANCO},
        {nullptr, "e1e2", false, e2, PEDONEBIANCO},
        {nullptr, "e:e4", false, e2, PEDONEBIANCO},
        {nullptr, lunga, false, e2, PEDONEBIANCO},
        {PROMOZIONE, "e7e8", true, e8, DONNABIANCO},
        {PROMOZIONE, "e7e8q", true, e8, DONNABIANCO},
        {PROMOZIONE, "e7e8n", true, e8, CAVALLOBIANCO},
        {PROMOZIONE, "e7e8nq", true, e8, CAVALLOBIANCO},
        // Promotions the program does not know match nothing.
        {PROMOZIONE, "e7e8r", false, e7, PEDONEBIANCO},
        {PROMOZIONE, "e7e8b", false, e7, PEDONEBIANCO},
        {PROMOZIONE, "e7e8Q", false, e7, PEDONEBIANCO},
    };
    for (const Caso& c : casi) {
        // Twelve characters keep the trace readable for the 304-character word.
        SCOPED_TRACE(c.parola.substr(0, 12));
        if (c.fen == nullptr)
            InizializzaNuovaPartita();
        else
            ASSERT_TRUE(CaricaPosizioneFEN(c.fen));
        const int esito = SeLegaleEseguiMossaAvversario(c.parola.c_str());
        EXPECT_EQ(esito, c.accettata ? TRUE : FALSE);
        // Each case sets up its own position, so the count is 1 or 0 and does not add up over the
        // table.
        EXPECT_EQ(StoriaNrMosse(), c.accettata ? 1 : 0);
        EXPECT_EQ(TurnoPartita, c.accettata ? NERO : BIANCO);
        // The first accepted move also settles who plays what: the word moved white, so the
        // program becomes black. A refused word leaves it without a colour.
        EXPECT_EQ(ColoreProgramma, c.accettata ? NERO : VUOTO);
        EXPECT_EQ(Sc_P_C_CodP[c.casa] & 15, c.codice);
        std::string errore;
        EXPECT_TRUE(VerificaInvarianti(&errore)) << errore;
    }
}

TEST_F(Intake, KnightPromotionEntryIsTracedWhenMetBeforeTheDecision) {
    // The queen promotion, worth more, heads the list: "e7e8" is decided on it.
    for (const char* parola : {"e7e8", "e7e8n", "e7e8r"}) {
        ASSERT_TRUE(CaricaPosizioneFEN(PROMOZIONE));
        std::FILE* t = std::tmpfile();
        // A new trace file for each word, so that the comparison below sees the output of one
        // call.
        fp = t;
        SeLegaleEseguiMossaAvversario(parola);
        // The trace repeats the word as typed, not the move found. "e7e8r" is refused, but on its
        // way through the list it passes the knight entry and so leaves "avversario muove: e7e8r".
        const std::string atteso = std::string(parola) == "e7e8" ? "" : std::string("\navversario muove: ") + parola + "\n";
        EXPECT_EQ(Contenuto(t), atteso) << parola;
        std::fclose(t);
    }
    // The last temporary file is closed by now; fp must not keep pointing to it.
    fp = traccia_;
}

TEST_F(Intake, ForceModeLeavesTheProgramWithoutAColour) {
    InizializzaNuovaPartita();
    ForceMode = TRUE;
    ASSERT_EQ(SeLegaleEseguiMossaAvversario("e2e4"), TRUE);
    ASSERT_EQ(SeLegaleEseguiMossaAvversario("e7e5"), TRUE);
    // Without ForceMode the first accepted move would have made this NERO, as in the table test
    // above.
    EXPECT_EQ(ColoreProgramma, VUOTO);
    EXPECT_EQ(StoriaNrMosse(), 2);
    EXPECT_EQ(StoriaUltimaMossa().CasDest, e5);
}

TEST_F(Intake, EnPassantAndCastlingAreTypedAsTheirKingOrPawnMove) {
    ASSERT_TRUE(CaricaPosizioneFEN("4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1"));
    ASSERT_EQ(SeLegaleEseguiMossaAvversario("e5d6"), TRUE);
    // The captured pawn stands on d5, not on the arrival square d6, so it has to be removed
    // separately.
    EXPECT_EQ(Sc_P_C_CodP[d5], CASVUOTO);
    EXPECT_EQ(Sc_P_C_CodP[d6] & 15, PEDONEBIANCO);
    ASSERT_TRUE(CaricaPosizioneFEN("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"));
    ASSERT_EQ(SeLegaleEseguiMossaAvversario("e1c1"), TRUE);
    // Only the king's move was typed; the rook from a1 must have come along to d1.
    EXPECT_EQ(Sc_P_C_CodP[d1] & 15, TORREBIANCO);
    EXPECT_EQ(StoriaStausArrocco(), 15);  // black had no castling to begin with
}

TEST_F(Intake, SideWithoutLegalMovesIsToldSo) {
    // Back-rank mate: the rook on a8 covers f8 and h8, and black's own pawns fill f7, g7 and h7.
    ASSERT_TRUE(CaricaPosizioneFEN("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"));
    EXPECT_EQ(SeLegaleEseguiMossaAvversario("g8h8"), FALSE);
    EXPECT_EQ(Contenuto(uscita_), "nessuna mossa legale per la posizione del giocatore avversario\n");
}

TEST_F(Intake, EveryWordRunsTheLegalitySearch) {
    // Later choices of the program depend on what the search shifts and reorders.
    for (const char* parola : {"zz", "e2e4e2e4", "j9j9"}) {
        InizializzaNuovaPartita();
        // Distinct falling values (63, 62, 61, ...) make a shift visible. Afterwards index 0 holds
        // 61, which was put at index 2, and this holds for refused words too.
        for (int i = 0; i < MAXLEV; i++) ArrOrdPezzCasPart[i] = 63 - i;
        EXPECT_EQ(SeLegaleEseguiMossaAvversario(parola), parola[0] == 'e' ? TRUE : FALSE);
        EXPECT_EQ(ArrOrdPezzCasPart[0], 61) << parola;
    }
}

}  // namespace
