// The leaf generation must agree with the full generation on everything the
// search reads at a leaf: the refusal, whether there is a move, the best value.
#include <gtest/gtest.h>

#include <random>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "strumenti.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

struct Esito {
    int rifiuto;
    int nrMosse;
    int migliore;
};

// Both generations of the ply lev, for the side in Turno.
void Confronta(const char* dove) {
    const int rifiuto = Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi();
    const Esito pieno{rifiuto, NrMosse[lev], OrdMaxVal};
    const int rifiutoFoglia = Turno == NERO ? GeneraFogliaNeri() : GeneraFogliaBianchi();
    const Esito foglia{rifiutoFoglia, NrMosse[lev], OrdMaxVal};
    ASSERT_EQ(foglia.rifiuto, pieno.rifiuto) << dove;
    if (pieno.rifiuto != FALSE) return;
    ASSERT_EQ(foglia.nrMosse, pieno.nrMosse) << dove;
    if (pieno.nrMosse > 0) {
        ASSERT_EQ(foglia.migliore, pieno.migliore) << dove;
    }
}

TEST(Foglia, AgreesWithTheFullGenerationAlongRandomGames) {
    const char* const partenze[] = {
        FENINIZIALE,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
        // Castling out of a pawn's check, which only the pawn rule reveals.
        "r3k2r/3P4/8/8/8/8/8/4K3 b kq - 0 1",
        "r3k2r/5P2/8/8/8/8/8/4K3 b kq - 0 1",
        "4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1",
        "4k3/8/8/8/8/8/5p2/R3K2R w KQ - 0 1",
    };
    std::mt19937 caso(20261217);
    long confronti = 0;
    for (const char* fen : partenze) {
        for (int partita = 0; partita < 6; partita++) {
            ReimpostaStatoProcesso();
            std::FILE* nulla = std::tmpfile();
            FileUscita = nulla;
            ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen;
            ForceMode = TRUE;
            for (int semimossa = 0; semimossa < 60; semimossa++) {
                // Every root move made, and the replies compared one ply down,
                // where the parent may be illegal (the refusals).
                InizializzaValorePezzi(2 + semimossa % 7);
                level = 2;
                Turno = TurnoPartita;
                RicorsioneManager();
                const int legali = NrMosse[1];
                if (legali == 0) break;
                // The ply-1 list of the search holds only legal moves; the
                // pseudo-legal ones come from a fresh generation.
                Mosse[0][0] = StoriaUltimaMossa();
                Z[0] = 0;
                ArrInfoArrocco[1] = StoriaStausArrocco();
                lev = 1;
                levm1 = 0;
                Confronta(fen);
                ASSERT_EQ(Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi(), FALSE);
                for (int i = 1; i <= NrMosse[1]; i++) {
                    lev = 1;
                    levm1 = 0;
                    Z[1] = i;
                    if (Turno == NERO) EseguiMossaNero(); else EseguiMossaBianco();
                    lev = 2;
                    levm1 = 1;
                    Turno ^= 1;
                    Confronta(fen);
                    confronti++;
                    Turno ^= 1;
                    lev = 1;
                    levm1 = 0;
                    if (Turno == NERO) TornaIndietroNero(); else TornaIndietroBianco();
                }
                // Play a random legal move through the intake.
                level = 2;
                Turno = TurnoPartita;
                RicorsioneManager();
                const structMossa m = Mosse[1][1 + caso() % NrMosse[1]];
                ASSERT_EQ(SeLegaleEseguiMossaAvversario(DaMossaACoordinate(m).c_str()), TRUE);
            }
            std::fclose(nulla);
        }
    }
    ReimpostaStatoProcesso();
    EXPECT_GT(confronti, 10000);
}

}  // namespace
