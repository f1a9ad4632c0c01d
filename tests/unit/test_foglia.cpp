// The leaf generation must agree with the full generation on everything the
// search reads at a leaf: the refusal, whether there is a move, the best value.
// It reads the bit sets that the make and take-back keep, so these are checked
// against a fresh build at every comparison too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "eseguimossaannullamossa.h"
#include "foglia.h"
#include "fogliaaiuti.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "ultimoply.h"
#include "strumenti.h"
#include "test_movegen_aiuti.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

using namespace movegen_test;

// The leaf rule (Foglia) on the attack sets of the whole position: the
// generation of the leaf ply lev for the side `Colore`, the parent move the
// last one tried at lev - 1. The search reaches its leaves through a move not
// made (FogliaDopo); this makes none, so it is the rule alone, compared below
// with the full generation.
template <int Colore>
int GeneraFoglia() {
    constexpr int nemico = 1 - Colore;
    const Insieme* mio = InsiemiPezzi[Colore];
    const Insieme occupate = InsiemiColore[Colore] | InsiemiColore[nemico];
    return ::Foglia<Colore>(AttacchiPezzi(mio, occupate), mio[PZPEDONE], mio[PZRE] != 0,
                            Bersagli{InsiemiPezzi[nemico], 0, PZVUOTO}, InsiemiColore[Colore],
                            InsiemiColore[nemico], ArrInfoArrocco[lev], lev, Mosse[levm1][Z[levm1]]);
}
int GeneraFogliaBianchi() { return GeneraFoglia<BIANCO>(); }
int GeneraFogliaNeri() { return GeneraFoglia<NERO>(); }

// The leaf after the move m of the other side, not made, for the side `colore`.
int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio) {
    return colore == NERO ? FogliaDopoConPresa<NERO>(livello, m, bilancio)
                          : FogliaDopoConPresa<BIANCO>(livello, m, bilancio);
}

struct Esito {
    int rifiuto;
    bool mossa;
    int migliore;
};

// The bit sets kept move by move equal those built from the lists.
::testing::AssertionResult InsiemiCoerenti() {
    Insieme pezzi[2][NUMEROPEZZI];
    Insieme colore[2];
    std::memcpy(pezzi, InsiemiPezzi, sizeof pezzi);
    std::memcpy(colore, InsiemiColore, sizeof colore);
    CostruisciInsiemi();
    if (std::memcmp(pezzi, InsiemiPezzi, sizeof pezzi) != 0 ||
        std::memcmp(colore, InsiemiColore, sizeof colore) != 0)
        return ::testing::AssertionFailure() << "bit sets out of step with the lists";
    return ::testing::AssertionSuccess();
}

// Both generations of the ply lev, for the side in Turno.
Esito Pieno() {
    const int rifiuto = Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi();
    return {rifiuto, NrMosse[lev] > 0, OrdMaxVal};
}

Esito Foglia() {
    const int rifiuto = Turno == NERO ? GeneraFogliaNeri() : GeneraFogliaBianchi();
    return {rifiuto, NrMosse[lev] > 0, OrdMaxVal};
}

void Confronta(const std::string& dove) {
    ASSERT_TRUE(InsiemiCoerenti()) << dove;
    const Esito pieno = Pieno();
    const Esito foglia = Foglia();
    ASSERT_EQ(foglia.rifiuto, pieno.rifiuto) << dove;
    if (pieno.rifiuto != FALSE) {
        ASSERT_EQ(NrMosse[lev], 0) << dove;
        return;
    }
    ASSERT_EQ(foglia.mossa, pieno.mossa) << dove;
    if (pieno.mossa) {
        ASSERT_EQ(foglia.migliore, pieno.migliore) << dove;
    }
}

// The ply-1 list of the position as the generator leaves it (illegal moves
// included), with the parent and castling word the search would use.
void PreparaPly1() {
    Mosse[0][0] = StoriaUltimaMossa();
    Z[0] = 0;
    ArrInfoArrocco[1] = StoriaStausArrocco();
    lev = 1;
    levm1 = 0;
}

// The positional balance kept by the make equals the one summed from the lists.
::testing::AssertionResult BilancioCoerente() {
    if (BilancioPly[lev] != BilancioPosizionale())
        return ::testing::AssertionFailure() << "kept balance " << BilancioPly[lev] << ", summed "
                                             << BilancioPosizionale();
    return ::testing::AssertionSuccess();
}

// Move i of ply 1 leads to a leaf: counted without making it, the search must
// get what making it, generating the leaf and taking it back gives, and find
// the board and lists as that make and take-back leave them.
void ConfrontaSenzaMuovere(int i, const std::string& dove) {
    const Tavola prima = Copia();
    FaiMossaPly1(i);
    const Esito fatta = Foglia();
    const int bilancioFatto = BilancioPly[2];
    AnnullaMossaPly1();
    const Tavola dopoFatta = Copia();

    Rimetti(prima);
    int bilancio = 0;
    lev = 1;
    levm1 = 0;
    Z[1] = i;
    const int rifiuto = FogliaDopoMossa(Turno ^ 1, 2, Mosse[1][i], bilancio);
    ASSERT_EQ(rifiuto, fatta.rifiuto) << dove;
    ASSERT_TRUE(Copia() == dopoFatta) << dove;
    ASSERT_TRUE(InsiemiCoerenti()) << dove;
    if (rifiuto != FALSE) return;
    ASSERT_EQ(NrMosse[2] > 0, fatta.mossa) << dove;
    if (fatta.mossa) {
        ASSERT_EQ(OrdMaxVal, fatta.migliore) << dove;
    }
    ASSERT_EQ(bilancio, bilancioFatto) << dove;
}

// What counting a whole ply of moves that lead to leaves leaves behind.
struct PlyContato {
    Tavola posizione;  // board and lists, in their order
    std::vector<structMossa> mosse;
    int z;
    int valMax;
    unsigned long long contate;
    bool operator==(const PlyContato&) const = default;
};

PlyContato FotografaPly(unsigned long long contate) {
    return {Copia(), std::vector<structMossa>(Mosse[1] + 1, Mosse[1] + 1 + NrMosse[1]), Z[1],
            ArrValMax[1], contate};
}

// The moves of ply 1, each leading to a leaf, counted by the search's leaf
// loop from the best value `valMax`, against each made, its replies generated
// in full and taken back, in the same order: an illegal move dropped with the
// last move of the list tried in its place, each capture leaving the taken
// piece last in its list (the order the plies above see).
void ConfrontaPlyDiFoglie(int valMax, const std::string& dove) {
    const Tavola prima = Copia();
    const std::vector<structMossa> lista(Mosse[1] + 1, Mosse[1] + 1 + NrMosse[1]);
    const int n = NrMosse[1];
    auto riparti = [&] {
        Rimetti(prima);
        std::copy(lista.begin(), lista.end(), Mosse[1] + 1);
        NrMosse[1] = n;
        Z[1] = 0;
        ArrValMax[1] = valMax;
    };

    riparti();
    unsigned long long contate = 0;
    while (Z[1] < NrMosse[1]) {
        FaiMossaPly1(Z[1] + 1);
        contate++;
        const int rifiuto = Pieno().rifiuto;
        const bool mossa = NrMosse[2] > 0;
        const int migliore = OrdMaxVal;
        const int bilancio = BilancioPly[2];
        AnnullaMossaPly1();
        if (rifiuto != FALSE) {
            Mosse[1][Z[1]] = Mosse[1][NrMosse[1]];
            NrMosse[1]--;
            Z[1]--;
            continue;
        }
        const int lato = Turno ^ 1;
        int valore = mossa ? migliore : -Mosse[1][Z[1]].ValoreNodo;
        valore += lato == BIANCO ? bilancio : -bilancio;
        if (-valore > ArrValMax[1]) ArrValMax[1] = -valore;
    }
    const PlyContato atteso = FotografaPly(contate);

    riparti();
    lev = 1;
    levm1 = 0;
    const PlyContato contato = FotografaPly(ContaFoglie(Turno, 1));
    ASSERT_TRUE(contato.posizione == atteso.posizione) << dove << " from " << valMax;
    ASSERT_TRUE(contato.mosse == atteso.mosse) << dove << " from " << valMax;
    ASSERT_EQ(contato.valMax, atteso.valMax) << dove << " from " << valMax;
    ASSERT_TRUE(contato == atteso) << dove << " from " << valMax;
    ASSERT_TRUE(InsiemiCoerenti()) << dove;
    riparti();
}

// The ply `ply`, just reached by `padre`, generated and counted at once
// against generating it in full and counting its list, from the best value
// `valMax`: the refusal, the moves counted, the counters, the best value, and
// the board and lists in their order (which the captures' order decides).
// With `bersagliPrima` (the pieces' targets before `padre`), counted both
// from scratch and from those.
void ConfrontaUltimoPly(int ply, const structMossa& padre, int valMax, const std::string& dove,
                        BersagliPadre* bersagliPrima = nullptr) {
    const Tavola prima = Copia();
    const int colore = Turno;
    lev = ply;
    levm1 = ply - 1;
    ArrValMax[ply] = valMax;
    Z[ply] = 0;
    const int rifiutoAtteso = GeneraPly(colore, ply, padre);
    // Perft's count of the legal moves: the generated list's, or -1 refused.
    const int legaliAttese = rifiutoAtteso == FALSE ? ContaMosseLegali(colore, ply) : -1;
    Rimetti(prima);
    ASSERT_EQ(ContaLegaliUltimoPly(colore, ply, padre), legaliAttese) << dove << ": legal moves";
    ASSERT_TRUE(Copia() == prima) << dove << ": legal moves counted";
    ASSERT_EQ(GeneraPly(colore, ply, padre), rifiutoAtteso) << dove;
    unsigned long long contateAttese = 0;
    if (rifiutoAtteso == FALSE) contateAttese = ContaFoglie(colore, ply);
    const Tavola statoAtteso = Copia();
    const int nrAtteso = NrMosse[ply];
    const int zAtteso = Z[ply];
    const int valMaxAtteso = ArrValMax[ply];

    // Counted in full, then stopping once the best reaches `bastante`: at
    // the full count's best, just above it, just above the start, and where
    // the first capture or plain move may already reach it. Each also from a
    // floor (below `bastante`): none, just under the full count's best, at
    // it, and just over it, where the count must give the floor itself.
    BersagliPadre* const vie[] = {nullptr, bersagliPrima};
    for (int via = 0; via < (bersagliPrima ? 2 : 1); via++) {
        BersagliPadre* const da = vie[via];
        for (const int bastante : {INFINITO, valMaxAtteso, valMaxAtteso + 1, valMax + 1, 0, -3000}) {
            for (const int pavimento : {-INFINITO, std::max(valMaxAtteso - 1, -INFINITO), valMaxAtteso, valMaxAtteso + 1}) {
                if (pavimento >= bastante) continue;
                const std::string qui = dove + " from " + std::to_string(valMax) + " enough at " +
                                        std::to_string(bastante) + " floor " + std::to_string(pavimento) +
                                        (da ? " from the parent's targets" : "");
                Rimetti(prima);
                ArrValMax[ply] = valMax;
                Z[ply] = 0;
                unsigned long long contate = 0;
                const int rifiuto = ContaUltimoPly(colore, ply, padre, contate, bastante, da, pavimento);
                ASSERT_EQ(rifiuto, rifiutoAtteso) << qui;
                ASSERT_TRUE(InsiemiCoerenti()) << qui;
                if (rifiuto != FALSE) {
                    ASSERT_EQ(NrMosse[ply], 0) << qui;
                    ASSERT_TRUE(Copia() == prima) << qui;
                    break;
                }
                ASSERT_EQ(contate, contateAttese) << qui;
                ASSERT_EQ(NrMosse[ply], nrAtteso) << qui;
                ASSERT_EQ(Z[ply], zAtteso) << qui;
                const int atteso = std::max(valMaxAtteso, pavimento);
                if (atteso < bastante) {
                    ASSERT_EQ(ArrValMax[ply], atteso) << qui;
                } else {
                    // A lower bound that reaches the enough value.
                    ASSERT_GE(ArrValMax[ply], bastante) << qui;
                    ASSERT_LE(ArrValMax[ply], atteso) << qui;
                }
                ASSERT_TRUE(Copia() == statoAtteso) << qui << ": the lists' order";
            }
        }
    }
    Rimetti(prima);
}

// From the start of a ply, from a best value some moves cannot reach, and
// from one none reaches (legality and the capture order alone).
void ConfrontaPlyDiFoglie(const std::string& dove) {
    for (const int valMax : {-INFINITO, 0, 3000, INFINITO / 2}) {
        ConfrontaPlyDiFoglie(valMax, dove);
        ConfrontaUltimoPly(1, Mosse[0][0], valMax, dove);
    }
}

// Each move of ply 1 made, and ply 2 generated and counted at once against
// the full generation: where the parent move may be refused.
void ConfrontaUltimoPlyDopoOgniMossa(const std::string& dove) {
    // The replies' pieces before any move of ply 1, as the search keeps them.
    BersagliPadre prima;
    PreparaBersagliPadre(Turno ^ 1, 2, prima);
    for (int i = 1; i <= NrMosse[1]; i++) {
        FaiMossaPly1(i);
        const std::string qui = dove + " after " + DaMossaACoordinate(Mosse[1][i]);
        for (const int valMax : {-INFINITO, 3000}) {
            ConfrontaUltimoPly(2, Mosse[1][i], valMax, qui, &prima);
            if (::testing::Test::HasFatalFailure()) return;
        }
        AnnullaMossaPly1();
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
            CostruisciInsiemi();
            ForceMode = TRUE;
            for (int semimossa = 0; semimossa < 60; semimossa++) {
                // Every root move made, and the replies compared one ply down,
                // where the parent may be illegal (the refusals).
                InizializzaValorePezzi(2 + semimossa % 7);
                level = 2;
                Turno = TurnoPartita;
                RicorsioneManager();
                if (NrMosse[1] == 0) break;
                PreparaPly1();
                faseGioco = semimossa % 3;
                PreparaBilancioPosizionale(1);
                Confronta(fen);
                ASSERT_EQ(Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi(), FALSE);
                for (int i = 1; i <= NrMosse[1]; i++) {
                    FaiMossaPly1(i);
                    const std::string dove = std::string(fen) + " after " + DaMossaACoordinate(Mosse[1][i]);
                    ASSERT_TRUE(BilancioCoerente()) << dove;
                    Confronta(dove);
                    confronti++;
                    AnnullaMossaPly1();
                    ConfrontaSenzaMuovere(i, dove);
                }
                ASSERT_TRUE(InsiemiCoerenti());
                ConfrontaPlyDiFoglie(fen);
                ASSERT_NO_FATAL_FAILURE(ConfrontaUltimoPlyDopoOgniMossa(fen));
                if (!GiocaACaso(caso)) break;
            }
            std::fclose(nulla);
        }
    }
    ReimpostaStatoProcesso();
    EXPECT_GT(confronti, 10000);
}

// Built positions for the corners of the leaf rule. Each is compared at ply 1
// (its parent is the record's last move: the en-passant double step when the
// FEN names one) and, after each of its pseudo-legal moves, at ply 2.
struct Angolo {
    const char* fen;
    const char* perche;
};

TEST(Foglia, AgreesInBuiltCorners) {
    const Angolo angoli[] = {
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "promotion by a push"},
        {"rn2k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "promotion with and without capture"},
        {"4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1", "black promotions, capturing the rook or the knight"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "en passant, white"},
        {"4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1", "en passant, black"},
        {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", "en passant from both sides"},
        {"4k3/8/8/3pP2q/8/8/8/4K3 w - d6 0 1", "en passant and a queen capture"},
        {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", "castling short out of check"},
        {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", "castling short through an attacked square"},
        {"4k3/8/8/8/8/8/1n6/R3K3 w Q - 0 1", "castling long through an attacked square"},
        {"4k3/8/8/8/8/n7/8/R3K3 w Q - 0 1", "castling long past an attacked b1, legal"},
        {"4k3/8/8/8/8/8/3p4/4K2R w K - 0 1", "castling short, then the pawn rule on d2"},
        {"4k3/8/8/8/8/8/5p2/R3K3 w Q - 0 1", "castling long, then the pawn rule on f2"},
        {"4k3/8/8/8/8/8/4p3/4K2R w K - 0 1", "castling short, then a push onto e1"},
        {"r3k2r/3P4/8/8/8/8/8/4K3 b kq - 0 1", "black castling, then the pawn rule on d7"},
        {"4k2r/8/8/8/8/8/8/4R1K1 b k - 0 1", "black castling short out of check"},
        {"r3k3/8/8/8/8/8/8/3R2K1 b q - 0 1", "black castling long through an attacked d8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "both castlings for both sides"},
        {"4k2r/8/8/8/8/8/8/4K2R w Kk - 0 1", "the castled rook's squares seen by the other rook"},
        {"r3k3/8/8/8/8/8/8/R3K3 b Qq - 0 1", "the same, black castling long"},
        {"4k3/8/8/2r1r3/8/3N4/8/4K3 w - - 0 1", "two captures of equal value"},
        {"4k3/8/2b5/3N4/4n3/8/8/4K3 w - - 0 1", "bishop and knight, equal values"},
        {"4k3/1q1r4/b7/2N5/4n3/1p6/8/4K3 w - - 0 1", "one knight taking each kind"},
        {"4k2b/8/8/8/8/8/P7/RN5K w - - 0 1", "the best move blocks a bishop's line to a boxed-in rook"},
        {"4k3/8/8/8/8/4q3/3K4/8 w - - 0 1", "the king captures"},
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "queens facing each other"},
        {"k7/8/1K6/8/8/8/8/8 w - - 0 1", "kings only"},
        {"k7/1Q6/8/8/8/8/8/4K3 b - - 0 1", "the king next to the queen"},
        {"8/8/8/8/8/5k2/4p3/4K3 w - - 0 1", "a king among attacked squares"},
        {"4k3/8/1b6/8/4r3/8/4B3/4K3 w - - 0 1", "a pinned bishop, and a square a rook sees"},
        {"4k3/8/8/8/8/7b/8/r3K2Q w - - 0 1", "in check by a rook, the king along its line"},
        {"4k3/4r3/8/8/1q6/8/3NR3/4K3 w - - 0 1", "a pinned knight and a pinned rook"},
        {"4k3/8/8/8/8/3n4/8/4K2R w K - 0 1", "in check by a knight, castling refused"},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "218 moves, two pieces to take"},
        {"4k3/8/8/8/8/3q4/2P1P3/r2QK2R w K - 0 1", "in check, captures before and after the king"},
        {"4k3/3p4/8/4P3/8/1n6/3N3b/R3K2R b KQ - 0 1",
         "castling and en passant before or after the pieces that take"},
        {"4k3/2p5/8/3P4/8/8/8/4K3 w - - 0 1", "a double step of the last ply taken en passant at its leaf"},
    };
    for (const Angolo& angolo : angoli) {
        SCOPED_TRACE(std::string(angolo.fen) + " (" + angolo.perche + ")");
        for (int profondita = 2; profondita <= 8; profondita += 3) {
            ReimpostaStatoProcesso();
            ASSERT_TRUE(CaricaPosizioneFEN(angolo.fen));
            CostruisciInsiemi();
            InizializzaValorePezzi(profondita);
            Turno = TurnoPartita;
            PreparaPly1();
            faseGioco = profondita % 3;
            PreparaBilancioPosizionale(1);
            Confronta("ply 1");
            if (Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi()) continue;
            for (int i = 1; i <= NrMosse[1]; i++) {
                FaiMossaPly1(i);
                ASSERT_TRUE(BilancioCoerente()) << DaMossaACoordinate(Mosse[1][i]);
                Confronta("after " + DaMossaACoordinate(Mosse[1][i]));
                AnnullaMossaPly1();
                ASSERT_TRUE(InsiemiCoerenti());
                ConfrontaSenzaMuovere(i, "after " + DaMossaACoordinate(Mosse[1][i]) + ", unmade");
            }
            ConfrontaPlyDiFoglie("ply 1");
            ASSERT_NO_FATAL_FAILURE(ConfrontaUltimoPlyDopoOgniMossa("ply 1"));
        }
    }
    ReimpostaStatoProcesso();
}

// The piece lists in a random order, each cell pointing at its entry's new
// place: the lists' order decides the order of the captures, which counting
// a last ply without its list must replay whatever it is.
void MescolaListe(std::mt19937& caso) {
    auto mescola = [&](int* lista, int ub) {
        std::shuffle(lista, lista + ub + 1, caso);
        for (int i = 0; i <= ub; i++) {
            int& cella = Sc_P_C_CodP[CasaVoce(lista[i])];
            cella = CambiaIndice(cella, i);
        }
    };
    mescola(ArrPezziBia, UBPezziBia);
    mescola(ArrPezziNeri, UBPezziNeri);
}

// Positions whose last plies take much, from lists in many orders: two
// pieces taken or more, worth the same or not, taken once or more; illegal
// moves near the list's end or not; checks, pins, castling, en passant,
// promotions, and over 63 moves.
TEST(Foglia, ReplaysTheCaptureOrderWhateverTheListOrder) {
    const Angolo posizioni[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "captures, pins, castling"},
        {"r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1", "pieces facing pieces"},
        {"r2q1rk1/pp2bppp/2n1bn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 1", "pawn chains"},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "promotions and checks"},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", "a promotion taking"},
        {"2r1r1k1/1b3ppp/p2q4/1p1Pp3/1P2Qn2/P1N3P1/1B3P1P/2RR2K1 b - - 0 1", "checks among many captures"},
        {"4k3/2q5/3b4/1n2r3/2N1B3/3QP1n1/1P3P2/2R1K2R w K - 0 1", "a king among attacked squares"},
        {"4k3/8/8/3p1p2/4P3/8/8/4K3 w - - 0 1", "a pawn taking either of two pawns"},
        {"4k3/8/8/4p3/3P1P2/8/8/4K3 b - - 0 1", "the same, black"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "en passant, few pieces"},
        {"r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1", "en passant from both sides"},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "over 63 moves"},
        {"k7/pp6/8/7n/8/1Q1Q1Q2/Q1Q1Q1Q1/4K2R w K - 0 1", "over 63 moves, castling, three pieces taken"},
    };
    std::mt19937 caso(20260611);
    for (const Angolo& posizione : posizioni) {
        for (int volta = 0; volta < 12; volta++) {
            const std::string dove = std::string(posizione.fen) + " (" + posizione.perche + "), order " +
                                     std::to_string(volta);
            SCOPED_TRACE(dove);
            ReimpostaStatoProcesso();
            ASSERT_TRUE(CaricaPosizioneFEN(posizione.fen));
            MescolaListe(caso);
            CostruisciInsiemi();
            InizializzaValorePezzi(2 + volta % 7);
            Turno = TurnoPartita;
            PreparaPly1();
            faseGioco = volta % 3;
            PreparaBilancioPosizionale(1);
            if (Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi()) continue;
            ConfrontaPlyDiFoglie("ply 1");
            ASSERT_NO_FATAL_FAILURE(ConfrontaUltimoPlyDopoOgniMossa("ply 1"));
        }
    }
    ReimpostaStatoProcesso();
}

TEST(Foglia, ASideWithoutPiecesHasNoMove) {
    ReimpostaStatoProcesso();
    ASSERT_TRUE(CaricaPosizioneFEN("4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
    // Black's king taken off the board and its list: nothing to move.
    Sc_P_C_CodP[e8] = CASVUOTO;
    UBPezziNeri = -1;
    CostruisciInsiemi();
    InizializzaValorePezzi(2);
    Turno = NERO;
    PreparaPly1();
    Confronta("black has no piece");
    EXPECT_EQ(GeneraFogliaNeri(), FALSE);
    EXPECT_EQ(NrMosse[1], 0);
    ReimpostaStatoProcesso();
}

TEST(Foglia, SliderAttackTablesMatchTheRays) {
    EXPECT_TRUE(VerificaAttacchiScorrevoli());
}

}  // namespace
