// The named per-piece functions (generators by kind, the pawn's capture target,
// the store, the attack tests) driven one piece at a time on the scratch
// variables, against the generation of a whole ply and the side's attack test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generapseudo.h"
#include "strumenti.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

struct Caso {
    const char* fen;
    int arroccoPadre;  // the parent move's castling, 0 for the FEN's own parent
};

const Caso CASI[] = {
    {FENINIZIALE, 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0},
    {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", 0},         // en passant from both sides
    {"4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1", 0},
    {"rn2k3/1P6/8/8/8/8/1p6/R1N1K3 w - - 0 1", 0},     // promotions with and without capture
    {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", 0},            // a king capturable: refused
    {"8/8/2k5/8/8/8/3p4/R4RK1 b - - 0 1", ESTARRCORTO},  // the pawn on d2 after O-O
    {"8/8/2k5/8/8/8/5p2/2KR3R b - - 0 1", ESTARRLUNGO},  // the pawn on f2 after O-O-O
    {"5r2/8/2k5/8/8/8/8/R4RK1 b - - 0 1", ESTARRCORTO},  // a rook reaches f1
    {"2kr4/8/2N5/8/8/8/8/4K3 w - - 0 1", ESTARRLUNGO},   // a knight reaches d8
};

structMossa ParentDiArrocco(int arrocco, int turno) {
    const bool bianco = turno == NERO;  // the side that castled
    const int re = bianco ? e1 : e8;
    return {re, re + (arrocco == ESTARRCORTO ? 2 : -2), PZRE, PZVUOTO, arrocco, 0};
}

std::vector<structMossa> Lista(int ply, int n) {
    return std::vector<structMossa>(Mosse[ply] + 1, Mosse[ply] + 1 + n);
}

// The start of a generation at ply 1 on the scratch variables, as the ply's generation does it.
void IniziaGenerazione(int turno) {
    lev = 1;
    levm1 = 0;
    Z[0] = 0;
    Turno = turno;
    NrMosse[1] = 0;
    NMossep1 = 1;
    OrdMaxVal = -INFINITO;
    p_MossaPadre = &Mosse[0][0];
}

// Its end: the count, and the best move to slot 1 with the last one in its place.
void ChiudiGenerazione() {
    NrMosse[1] = NMossep1 - 1;
    Mosse[1][1] = Mosse[1][PosOrdMaxVal];
    Mosse[1][PosOrdMaxVal] = Mosse[1][NMossep1];
}

TEST(PerPieceFunctions, AgreeWithThePlyGenerationAndTheAttackTests) {
    for (const Caso& caso : CASI) {
        for (const int turno : {BIANCO, NERO}) {
            SCOPED_TRACE(std::string(caso.fen) + (turno == BIANCO ? " white" : " black"));
            ReimpostaStatoProcesso();
            ASSERT_TRUE(CaricaPosizioneProva(caso.fen));
            InizializzaValorePezzi(4);
            Mosse[0][0].ValoreNodo = 55;
            if (caso.arroccoPadre) Mosse[0][0] = ParentDiArrocco(caso.arroccoPadre, turno);
            const int* pezzi = turno == BIANCO ? ArrPezziBia : ArrPezziNeri;
            const int ub = turno == BIANCO ? UBPezziBia : UBPezziNeri;
            const FncPezzo* genera = turno == BIANCO ? fgpb : fgpn;
            const FncPezzo* attacca = turno == BIANCO ? fscb : fscn;

            // The whole ply, and its moves in the order they were generated.
            const int rifiuto = GeneraPly(turno, 1, Mosse[0][0]);
            const int n = NrMosse[1];
            const std::vector<structMossa> attesa = Lista(1, n);
            // Stored from slot 2 on; slot 1 took the best from slot PosOrdMaxVal,
            // which took the last, still also in slot n + 1.
            std::vector<structMossa> generate;
            if (rifiuto == FALSE)
                for (int k = 2; k <= n + 1; k++) generate.push_back(Mosse[1][k == PosOrdMaxVal ? 1 : k]);
            const int migliore = OrdMaxVal;

            // 1. Piece by piece through the kind's generator.
            IniziaGenerazione(turno);
            int rifiutoPezzi = FALSE;
            for (int i = 0; i <= ub && rifiutoPezzi == FALSE; i++) {
                CasaPartenza = CasaVoce(pezzi[i]);
                PzPezzoMosso = TipoVoce(pezzi[i]);
                rifiutoPezzi = genera[PzPezzoMosso]();
            }
            ASSERT_EQ(rifiutoPezzi, rifiuto);
            if (rifiuto == FALSE) {
                ChiudiGenerazione();
                EXPECT_EQ(Lista(1, NrMosse[1]), attesa);
                EXPECT_EQ(OrdMaxVal, migliore);

                // 2. The same moves, one store each.
                IniziaGenerazione(turno);
                for (const structMossa& m : generate) {
                    CasaPartenza = m.CasPart;
                    CasaDestinazione = m.CasDest;
                    PzPezzoMosso = m.CodPMosso;
                    EstensMossa = m.EstMossa;
                    ValoreMossa = m.ValoreNodo + Mosse[0][0].ValoreNodo - fValPz[m.CodPCatt]();
                    ASSERT_EQ(SalvaMossa(), FALSE);
                    EXPECT_EQ(EstensMossa, 0);
                    EXPECT_EQ(ValoreMossa, 0);
                }
                ChiudiGenerazione();
                EXPECT_EQ(Lista(1, NrMosse[1]), attesa);

                // 3. The pawns' diagonal targets, in the order the pawn tries them.
                std::vector<structMossa> diagonali;
                for (const structMossa& m : generate)
                    if (m.CodPMosso == PZPEDONE && (m.CasDest - m.CasPart) % 8 != 0) diagonali.push_back(m);
                IniziaGenerazione(turno);
                for (int i = 0; i <= ub; i++) {
                    if (TipoVoce(pezzi[i]) != PZPEDONE) continue;
                    CasaPartenza = CasaVoce(pezzi[i]);
                    PzPezzoMosso = PZPEDONE;
                    const int colonna = CasaPartenza & 7;
                    const int passo = turno == BIANCO ? -8 : 8;
                    for (const int lato : {turno == BIANCO ? 1 : -1, turno == BIANCO ? -1 : 1}) {
                        if (colonna + lato < 0 || colonna + lato > 7) continue;
                        CasaDestinazione = CasaPartenza + passo + lato;
                        ASSERT_EQ(turno == BIANCO ? GeneraPedoneBiancoSrv() : GeneraPedoneNeroSrv(), FALSE);
                    }
                }
                EXPECT_EQ(std::vector<structMossa>(Mosse[1] + 2, Mosse[1] + NMossep1 + 1), diagonali);
            }

            // 4. The attack tests, piece by piece, against the side's.
            int scacco = FALSE;
            for (int i = 0; i <= ub; i++) {
                CasaPartenza = CasaVoce(pezzi[i]);
                PzPezzoMosso = TipoVoce(pezzi[i]);
                if (attacca[PzPezzoMosso]() != FALSE) scacco = TRUE;
            }
            EXPECT_EQ(scacco, turno == BIANCO ? ScaccoBianchi() : ScaccoNeri());
            // Without a castling parent only a capture of the king refuses a ply.
            if (!caso.arroccoPadre) {
                EXPECT_EQ(scacco, rifiuto);
            }
        }
    }
    ReimpostaStatoProcesso();
}

// Every named function called first thing in a process (a fresh one: the
// death-test child is started anew), before any position or generation. The
// board is then all zero cells and no king stands anywhere: nothing is refused.
TEST(PerPieceFunctions, AreSafeOnAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int esito = FALSE;
            for (int k = 0; k < NUMEROPEZZI; k++) {
                esito |= fgpb[k]() | fgpn[k]() | fscb[k]() | fscn[k]();
                esito |= fValPz[k]() < 0;
            }
            esito |= GeneraPedoneBiancoSrv() | GeneraPedoneNeroSrv() | SalvaMossa();
            std::exit(esito == FALSE ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
