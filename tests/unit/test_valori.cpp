// Material values by ply and the piece-square evaluation.
#include <gtest/gtest.h>

#include <array>

#include "mainconsole.h"
#include "test_values_posizione.h"
#include "xxx.h"

namespace {

using namespace posizione_test;

// The reset leaves the value tables at zero, so a test sees just what its own calls have written.
class Valori : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoProcesso(); }
};

// valori points to the live global table, so a reading shows the values at that moment.
struct Tabella {
    const char* nome;
    int* valori;
    int base;
};

const Tabella tabelle[] = {
    {"Donna", ArrValoreDonna, VALOREBASEDONNA},
    {"Torre", ArrValoreTorre, VALOREBASETORRE},
    {"Alfiere", ArrValoreAlfiere, VALOREBASEALFIERE},
    {"Cavallo", ArrValoreCavallo, VALOREBASECAVALLO},
    {"Pedone", ArrValorePedone, VALOREBASEPEDONE},
    {"PedPromD", ArrValorePedPromD, VALOREBASEPEDPROMD},
    {"PedPromC", ArrValorePedPromC, VALOREBASEPEDPROMC},
    {"Matto", ArrValoreMatto, VALOREBASEMATTO},
};

using Istantanea = std::array<std::array<int, MAXLEV>, std::size(tabelle)>;

// Copies the tables over all plies, because tabelle only points to them and the next build would
// change what it shows.
Istantanea Fotografa() {
    Istantanea f{};
    for (size_t t = 0; t < std::size(tabelle); t++)
        for (int p = 0; p < MAXLEV; p++) f[t][p] = tabelle[t].valori[p];
    return f;
}

// The single-precision 0.15 makes these one lower than the decimal 0.15 would.
TEST_F(Valori, ValoriPerPly) {
    struct Caso {
        int profondita, ply;
        const int* tabella;
        int valore;
    };
    // Each ply takes off 0.15 of base / depth. For the queen at depth 6, ply 5: 8192 / 6 = 1365,
    // times 4 * 0.15 is 819, and 8192 - 819 = 7373, which single precision turns into 7372.
    const Caso casi[] = {
        {6, 5, ArrValoreDonna, 7372},
        {6, 5, ArrValorePedone, 921},
        {7, 3, ArrValoreDonna, 7840},
        {8, 6, ArrValorePedone, 927},
        // The base is divided by the depth in integers first (7208 and 6952 otherwise).
        {5, 5, ArrValoreDonna, 7209},
        {5, 2, ArrValorePedPromD, 6953},
        // A mate one ply deeper costs that ply's queen.
        {6, 5, ArrValoreMatto, VALOREBASEMATTO - 4 * 7372},
    };
    for (const Caso& c : casi) {
        // Cleared for each case, since a build leaves the plies beyond its depth as they were.
        ReimpostaStatoProcesso();
        InizializzaValorePezzi(c.profondita);
        EXPECT_EQ(c.tabella[c.ply], c.valore) << "depth " << c.profondita << " ply " << c.ply;
    }
}

TEST_F(Valori, ProfonditaUnoScriveSoloIlPrimoPly) {
    InizializzaValorePezzi(1);
    for (const Tabella& t : tabelle) {
        EXPECT_EQ(t.valori[1], t.base) << t.nome;
        EXPECT_EQ(t.valori[2], 0) << t.nome;
    }
    // The plain number pins the constant itself, which the comparison with t.base cannot do.
    EXPECT_EQ(ArrValoreMatto[1], 805306368);

    // No depth builds nothing.
    ReimpostaStatoProcesso();
    InizializzaValorePezzi(0);
    InizializzaValorePezzi(-3);
    // A value-initialised snapshot is all zeros, so this covers every table and ply at once.
    EXPECT_EQ(Fotografa(), Istantanea{});
}

TEST_F(Valori, UnaProfonditaMinoreLasciaIPlyPiuProfondi) {
    InizializzaValorePezzi(8);
    const Istantanea da8 = Fotografa();
    ReimpostaStatoProcesso();
    InizializzaValorePezzi(6);
    const Istantanea da6 = Fotografa();

    ReimpostaStatoProcesso();
    InizializzaValorePezzi(8);
    // The second, shallower build must rewrite plies 1 to 6 and leave 7 and 8 with the values for
    // depth 8.
    InizializzaValorePezzi(6);
    const Istantanea ora = Fotografa();
    for (size_t t = 0; t < std::size(tabelle); t++) {
        for (int p = 1; p <= 6; p++) EXPECT_EQ(ora[t][p], da6[t][p]) << tabelle[t].nome << p;
        for (int p = 7; p <= 8; p++) EXPECT_EQ(ora[t][p], da8[t][p]) << tabelle[t].nome << p;
        // Makes sure the two depths really differ at ply 6; if they were equal, the checks above
        // would not show which build wrote it. The pawn, for one, is worth 927 there at depth 8
        // and 896 at depth 6.
        EXPECT_NE(da8[t][6], da6[t][6]) << tabelle[t].nome;
    }
}

TEST_F(Valori, PrimoPlyBaseEntrataZeroNulla) {
    // MAXLEV - 1 is the last index of the tables and so the greatest depth that fits. The tables
    // are not cleared between depths, so entry 0 must stay untouched throughout.
    for (int profondita = 1; profondita < MAXLEV; profondita++) {
        InizializzaValorePezzi(profondita);
        for (const Tabella& t : tabelle) {
            EXPECT_EQ(t.valori[0], 0) << t.nome;
            EXPECT_EQ(t.valori[1], t.base) << t.nome;
        }
    }
}

// Positional balance, read with one side's list emptied to see each side's own sum.
struct Somme {
    int bianco, nero;
};

Somme SommePerFase(int fase) {
    faseGioco = fase;
    // The last indices are saved because -1 makes a list look empty. Both must be put back, or the
    // evaluations that follow would miss a side.
    const int ubBia = UBPezziBia, ubNeri = UBPezziNeri;
    Turno = BIANCO;
    UBPezziNeri = -1;
    const int bianco = ValutaPosizione();
    UBPezziNeri = ubNeri;
    // The result is seen from the side in Turno, so each side is set to move while its own sum is
    // read.
    Turno = NERO;
    UBPezziBia = -1;
    const int nero = ValutaPosizione();
    UBPezziBia = ubBia;
    return {bianco, nero};
}

int Valuta(int fase, int turno) {
    faseGioco = fase;
    Turno = turno;
    return ValutaPosizione();
}

TEST_F(Valori, PosizioneIniziale) {
    InizializzaNuovaPartita();
    struct Caso {
        int fase;
        Somme somme;
    };
    // The sums differ slightly in the opening, so the two sides' tables are not exact mirrors: -30
    // - (-29) gives white -1 and black 1.
    const Caso casi[] = {{FSAPERTURA, {-30, -29}}, {FSMEDIOG, {-28, -28}}, {FSFINALE, {0, 0}}};
    for (const Caso& c : casi) {
        const Somme s = SommePerFase(c.fase);
        EXPECT_EQ(s.bianco, c.somme.bianco) << c.fase;
        EXPECT_EQ(s.nero, c.somme.nero) << c.fase;
        EXPECT_EQ(Valuta(c.fase, BIANCO), c.somme.bianco - c.somme.nero) << c.fase;
        EXPECT_EQ(Valuta(c.fase, NERO), c.somme.nero - c.somme.bianco) << c.fase;
    }
    EXPECT_EQ(Valuta(FSAPERTURA, BIANCO), -1);
    EXPECT_EQ(Valuta(FSAPERTURA, NERO), 1);
}

TEST_F(Valori, DopoE2E4) {
    InizializzaNuovaPartita();
    // The e2 pawn is white's entry 4.
    ArrPezziBia[4] = (36 << 4) | PZPEDONE;
    // The cell is moved whole, since it also holds the piece's index in its list. List and board
    // must agree on the new square, and the old one is emptied only after the copy.
    Sc_P_C_CodP[36] = Sc_P_C_CodP[52];
    Sc_P_C_CodP[52] = CASVUOTO;

    // The pawn's step raises white's sum from -30 to -18. Black's stays at -29, hence the 11
    // below.
    EXPECT_EQ(SommePerFase(FSAPERTURA).bianco, -18);
    EXPECT_EQ(Valuta(FSAPERTURA, NERO), -11);
    EXPECT_EQ(Valuta(FSAPERTURA, BIANCO), 11);
    EXPECT_EQ(Valuta(FSFINALE, BIANCO), 4);
    // Any other phase scores nothing.
    for (int fase : {3, -1, 100}) {
        EXPECT_EQ(Valuta(fase, BIANCO), 0) << fase;
        EXPECT_EQ(Valuta(fase, NERO), 0) << fase;
    }
}

TEST_F(Valori, PezziMinoriEPezziSenzaTabella) {
    struct Caso {
        Pezzo pezzo;
        int apertura, medioGioco, finale;  // from white's side
    };
    // The kings score nothing, so each result is that of the third piece alone. A minus for a
    // black piece shows as a plus: the bishop on g8 gives 10 where white's on g1 gives -10.
    const Caso casi[] = {
        {{ALFIEREBIANCO, g1}, -10, -10, 0},
        {{CAVALLOBIANCO, g1}, -10, -10, 0},
        {{ALFIERENERO, g8}, 10, 10, 0},
        {{CAVALLONERO, b8}, 5, 5, 0},
        {{CAVALLOBIANCO, 27}, 10, 10, 0},  // d5
        // Queens, rooks and kings score nothing, even where a pawn would.
        {{DONNABIANCO, 36}, 0, 0, 0},
        {{TORRENERO, 20}, 0, 0, 0},
        {{DONNANERO, 52}, 0, 0, 0},
        {{TORREBIANCO, 12}, 0, 0, 0},
    };
    for (const Caso& c : casi) {
        Disponi({{REBIANCO, e1}, {RENERO, e8}, c.pezzo});
        EXPECT_EQ(Valuta(FSAPERTURA, BIANCO), c.apertura) << c.pezzo.codice << "@" << c.pezzo.casa;
        EXPECT_EQ(Valuta(FSMEDIOG, BIANCO), c.medioGioco) << c.pezzo.codice << "@" << c.pezzo.casa;
        EXPECT_EQ(Valuta(FSFINALE, BIANCO), c.finale) << c.pezzo.codice << "@" << c.pezzo.casa;
        // The same position seen from the other side must only change sign.
        EXPECT_EQ(Valuta(FSAPERTURA, NERO), -c.apertura) << c.pezzo.codice << "@" << c.pezzo.casa;
    }
}

}  // namespace
