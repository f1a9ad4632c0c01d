// The game record.
#include <gtest/gtest.h>

#include <ctime>

#include "mainconsole.h"
#include "storiaparita.h"
#include "test_values_posizione.h"
#include "xxx.h"

namespace {

using namespace posizione_test;

// The process state is reset before the new game is set up, so each test starts from the start
// position with no recorded moves.
class Storia : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoProcesso();
        InizializzaNuovaPartita();
    }
};

// Compares the six members one by one, so a recorded move with a wrong value fails as surely as
// one with a wrong square.
bool Uguali(const structMossa& a, const structMossa& b) {
    return a.CasPart == b.CasPart && a.CasDest == b.CasDest && a.CodPMosso == b.CodPMosso &&
           a.CodPCatt == b.CodPCatt && a.EstMossa == b.EstMossa && a.ValoreNodo == b.ValoreNodo;
}

TEST_F(Storia, DopoUnaNuovaPartita) {
    EXPECT_EQ(StoriaNrMosse(), 0);
    // With nothing recorded, the last move reads as an all-zero move.
    EXPECT_TRUE(Uguali(StoriaUltimaMossa(), structMossa{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StoriaStausArrocco(), 0);
    // Both sides together, 34305 each, which is why the two net figures come out as 0.
    EXPECT_EQ(FncStoriaCapitaleTotale(), 68610);
    EXPECT_EQ(StoriaCapitaleNettolev1(BIANCO), 0);
    EXPECT_EQ(StoriaCapitaleNettolev1(NERO), 0);
    EXPECT_EQ(faseGioco, FSAPERTURA);
    // The reset builds the values for depth 2.
    EXPECT_EQ(ArrValoreDonna[2], 7577);
}

TEST_F(Storia, CatturaBiancaDiUnPedone) {
    // Qd1xd7 made on the board (the d2 pawn is no obstacle to the make).
    const structMossa presa{d1, d7, PZDONNA, PZPEDONE, 0, 1017};
    Turno = BIANCO;
    // The move has to be made first: recording it counts the material on the board and does not
    // work it out from the move.
    FaiMossa(presa);
    // A ply other than 1 shows that recording neither counts with the values of the current ply
    // nor changes it.
    lev = 7;
    ArrTempoMossa[0] = 0;  // so the new stamp cannot be a copy of it
    const unsigned int prima = static_cast<unsigned int>(std::time(nullptr));
    // Two different numbers, so that castling status 5 and depth 6 cannot be swapped unnoticed.
    StoriaAggiungiMossa(presa, 5, 6);
    const unsigned int dopo = static_cast<unsigned int>(std::time(nullptr));

    EXPECT_EQ(lev, 7);  // values read at ply 1, the ply left alone
    EXPECT_EQ(StoriaNrMosse(), 1);
    EXPECT_TRUE(Uguali(StoriaUltimaMossa(), presa));
    EXPECT_TRUE(Uguali(*StoriaMossa(1), presa));
    EXPECT_EQ(StoriaStausArrocco(), 5);
    EXPECT_EQ(RetLivelloMosssa(1), 6);
    EXPECT_GE(ArrTempoMossa[1], prima);
    EXPECT_LE(ArrTempoMossa[1], dopo);
    // The pawn's base value of 1024, not the 1017 stored in the move. Each net figure is own
    // material less the other side's, hence the opposite signs.
    EXPECT_EQ(StoriaCapitaleNettolev1(BIANCO), 1024);
    EXPECT_EQ(StoriaCapitaleNettolev1(NERO), -1024);
    EXPECT_EQ(FncStoriaCapitaleTotale(), 68610 - 1024);
    // Entry 0 keeps the start.
    EXPECT_EQ(ArrStoriaCapitaleBia[0] + ArrStoriaCapitaleNero[0], 68610);
}

TEST_F(Storia, IlReConta1) {
    Disponi({{REBIANCO, e1}, {RENERO, e8}});
    StoriaResetPartita();
    EXPECT_EQ(FncStoriaCapitaleTotale(), 2);

    // No move is recorded, so the recount lands in entry 0: 8192 for the queen plus 1 for the
    // king.
    Disponi({{REBIANCO, e1}, {DONNABIANCO, d1}, {RENERO, e8}});
    StoriaCalcolaCapitalelev1();
    EXPECT_EQ(ArrStoriaCapitaleBia[0], 8193);
    EXPECT_EQ(ArrStoriaCapitaleNero[0], 1);
    EXPECT_EQ(StoriaCapitaleNettolev1(NERO), -8192);
}

// The deeper plies have lower values, so counting at ply 8 would give less than the full 68610.
TEST_F(Storia, MaterialeContatoAlPrimoPlyQualunqueProfondita) {
    InizializzaValorePezzi(8);
    lev = 8;
    StoriaCalcolaCapitalelev1();
    EXPECT_EQ(FncStoriaCapitaleTotale(), 68610);
}

// Records moves 1..N with the given move times (seconds after the previous entry).
void RegistraConTempi(std::initializer_list<unsigned int> tempi) {
    // All moves are added before the stamps are set, because adding a move writes the clock's time
    // over its stamp.
    for (size_t i = 0; i < tempi.size(); i++) StoriaAggiungiMossa(structMossa{}, 0, 2);
    unsigned int t = 1000000;
    ArrTempoMossa[0] = t;
    int i = 1;
    // Stamps are running sums: times 1 and 4 give 1000001 and 1000005 after the start at 1000000.
    for (unsigned int d : tempi) ArrTempoMossa[i++] = (t += d);
}

TEST_F(Storia, TempiEMedie) {
    RegistraConTempi({1, 4, 2, 6, 9, 5});
    // The leading 0 only lines the array up with move numbers, which start at 1.
    const unsigned int tempi[] = {0, 1, 4, 2, 6, 9, 5};
    for (int i = 1; i <= 6; i++) EXPECT_EQ(TempoMossaSec(i), tempi[i]) << i;

    struct Caso {
        int cont;
        float media;
    };
    // The mean covers the moves of the side that made move cont, up to that move: for 5 it is (1 +
    // 2 + 9) / 3 = 4.
    const Caso casi[] = {
        {1, 1.0f}, {2, 4.0f},
        {3, 1.5f},                     // moves 1 and 3
        {4, 5.0f},                     // moves 2 and 4
        {5, 4.0f},                     // moves 1, 3 and 5
        {6, 5.0f},                     // moves 2, 4 and 6
    };
    for (const Caso& c : casi) EXPECT_EQ(RetMediaTmp(c.cont), c.media) << c.cont;
}

TEST_F(Storia, StessoSecondoOOrologioIndietroDannoZero) {
    RegistraConTempi({0, 3});
    EXPECT_EQ(TempoMossaSec(1), 0u);
    // The stamps are unsigned, so a plain difference would wrap to about 4.29 billion seconds
    // instead of giving 0.
    ArrTempoMossa[2] = ArrTempoMossa[1] - 10;  // clock set back
    EXPECT_EQ(TempoMossaSec(2), 0u);
    EXPECT_EQ(RetMediaTmp(2), 0.0f);
}

TEST_F(Storia, UnaPartitaLungaERicomincia) {
    // The value i marks each entry, so a lost or shifted one shows up. The last castling status is
    // 5000 & 15 = 8.
    const int n = 5000;
    for (int i = 1; i <= n; i++)
        StoriaAggiungiMossa(structMossa{i % 64, (i + 8) % 64, PZCAVALLO, PZVUOTO, 0, i}, i & 15, 2);
    EXPECT_EQ(StoriaNrMosse(), n);
    EXPECT_EQ(StoriaUltimaMossa().ValoreNodo, n);
    EXPECT_EQ(StoriaMossa(n - 1)->ValoreNodo, n - 1);
    EXPECT_EQ(StoriaStausArrocco(), n & 15);
    EXPECT_EQ(FncStoriaCapitaleTotale(), 68610);

    // A last entry with non-zero fields, so that anything left over after the new game would be
    // seen.
    StoriaAggiungiMossa(structMossa{1, 2, 3, 4, 0, 5}, 0, 2);
    ArrTempoMossa[0] = 0;  // a stamp from long ago
    InizializzaNuovaPartita();
    EXPECT_EQ(StoriaNrMosse(), 0);
    EXPECT_TRUE(Uguali(StoriaUltimaMossa(), structMossa{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StoriaStausArrocco(), 0);
    // One second of slack, since the clock may tick between the new game's stamp and this reading.
    EXPECT_GE(ArrTempoMossa[0], static_cast<unsigned int>(std::time(nullptr)) - 1);
}

}  // namespace
