// The ply before the last but one takes its moves from a ListaPigra, which
// must hand the walk the records the walk over the generated list takes, in
// the same order, whichever of them are dropped as illegal and however the
// counts below reorder the piece lists meanwhile; the refusal of the parent
// move must be the generator's. Searches with and without it must end alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "interfacciamento.h"
#include "mainconsole.h"
#include "penultimo.h"
#include "ricerca.h"
#include "storiaparita.h"
#include "strumenti.h"
#include "test_movegen_aiuti.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

using namespace movegen_test;

// Which of the walk's steps find their move illegal: none, all, every
// other, or at random (a third of them), by the pattern's number.
struct Scarti {
    int schema;
    bool operator()(int passo) const {
        switch (schema) {
            case 0: return false;
            case 1: return true;
            case 2: return passo % 2 == 1;
            default: {
                std::uint32_t h = (static_cast<std::uint32_t>(passo) + 1) * 0x9E3779B1u ^
                                  static_cast<std::uint32_t>(schema) * 0x85EBCA6Bu;
                h ^= h >> 15;
                return h % 3 == 0;
            }
        }
    }
};
constexpr int NUMEROSCHEMI = 7;

// The records the walk over the generated list takes: an illegal move's
// slot takes the list's last, tried next.
std::vector<structMossa> DalGeneratore(int colore, int ply, const structMossa& padre, Scarti scarta,
                                       int& rifiuto) {
    std::vector<structMossa> presi;
    rifiuto = GeneraPly(colore, ply, padre);
    if (rifiuto != FALSE) return presi;
    structMossa* const lista = Mosse[ply];
    int z = 0;
    int nr = NrMosse[ply];
    for (int passo = 0; z < nr; passo++) {
        presi.push_back(lista[++z]);
        if (scarta(passo)) {
            lista[z] = lista[nr];
            nr--;
            z--;
        }
    }
    return presi;
}

// Two entries of the side's list swapped, as a count's capture replay does.
void Mescola(int colore, std::minstd_rand& caso) {
    int* const pezzi = colore == NERO ? ArrPezziNeri : ArrPezziBia;
    const int ub = colore == NERO ? UBPezziNeri : UBPezziBia;
    if (ub < 1) return;
    const int i = static_cast<int>(caso() % (ub + 1));
    const int j = static_cast<int>(caso() % (ub + 1));
    std::swap(pezzi[i], pezzi[j]);
    for (const int k : {i, j}) {
        const int s = CasaVoce(pezzi[k]);
        Sc_P_C_CodP[s] = CambiaIndice(Sc_P_C_CodP[s], k);
    }
}

// The same from a ListaPigra, with the side's list reordered after each
// step when `caso` is given; `esito` what Apri answered.
template <int Colore>
std::vector<structMossa> DallaLista(int ply, const structMossa& padre, Scarti scarta, std::minstd_rand* caso,
                                    int& esito) {
    std::vector<structMossa> presi;
    ListaPigra<Colore> lista;
    esito = lista.Apri(ply, padre);
    if (esito != FALSE) return presi;
    for (int passo = 0, i = lista.Primo(); i > 0; passo++) {
        presi.push_back(Mosse[ply][i]);
        if (caso) Mescola(Colore, *caso);
        i = scarta(passo) ? lista.Indietro() : lista.Avanti();
    }
    return presi;
}

std::string Testo(const std::vector<structMossa>& mosse) {
    std::string t;
    for (const structMossa& m : mosse)
        t += DaMossaACoordinate(m) + (m.EstMossa ? "/" + std::to_string(m.EstMossa) : "") + ":" +
             std::to_string(m.ValoreNodo) + " ";
    return t;
}

// What the comparisons met: lists walked lazily, refusals, cases left to the generator.
struct Conti {
    long pigre = 0;
    long rifiutate = 0;
    long piene = 0;
};

// The ply `ply` of the side to move (Turno), just reached by `padre`, walked
// both ways under every pattern of drops, the lists reordered or not.
void Confronta(int ply, const structMossa& padre, const std::string& dove, Conti& conti) {
    const Tavola prima = Copia();
    for (int schema = 0; schema < NUMEROSCHEMI; schema++) {
        for (const bool mescolate : {false, true}) {
            const std::string qui = dove + " drops " + std::to_string(schema) + (mescolate ? " reordered" : "");
            int rifiuto = FALSE;
            const std::vector<structMossa> attese = DalGeneratore(Turno, ply, padre, Scarti{schema}, rifiuto);
            ASSERT_TRUE(Copia() == prima) << qui;
            std::minstd_rand caso(schema + 1);
            int esito = FALSE;
            const std::vector<structMossa> date =
                Turno == NERO ? DallaLista<NERO>(ply, padre, Scarti{schema}, mescolate ? &caso : nullptr, esito)
                              : DallaLista<BIANCO>(ply, padre, Scarti{schema}, mescolate ? &caso : nullptr, esito);
            Rimetti(prima);
            if (esito == LISTAPIENA) {
                conti.piene++;
                return;
            }
            ASSERT_EQ(esito, rifiuto) << qui;
            if (rifiuto != FALSE) {
                conti.rifiutate++;
                return;
            }
            conti.pigre++;
            if (date != attese) {
                ASSERT_EQ(Testo(date), Testo(attese)) << qui;
                FAIL() << qui;
            }
        }
    }
}

// Ply 1 from the game's last move, then ply 2 after each of its moves
// (legal or not: the refusals), at values for a search of depth `profondita`.
void ConfrontaPosizione(int profondita, const std::string& dove, Conti& conti) {
    CostruisciInsiemi();
    InizializzaValorePezzi(profondita);
    Turno = TurnoPartita;
    Mosse[0][0] = StoriaUltimaMossa();
    Z[0] = 0;
    ArrInfoArrocco[1] = StoriaStausArrocco();
    PreparaBilancioPosizionale(1);
    ASSERT_NO_FATAL_FAILURE(Confronta(1, Mosse[0][0], dove + " ply 1", conti));
    if (GeneraPly(Turno, 1, Mosse[0][0]) != FALSE) return;
    for (int i = 1; i <= NrMosse[1]; i++) {
        FaiMossaPly1(i);
        ASSERT_NO_FATAL_FAILURE(Confronta(2, Mosse[1][i], dove + " after " + DaMossaACoordinate(Mosse[1][i]), conti));
        AnnullaMossaPly1();
    }
}

const char* const partenze[] = {
    FENINIZIALE,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "2kr3r/ppp2ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R3K2R w KQ - 0 9",
};

TEST(Penultimo, FollowsTheGeneratedListAlongRandomGames) {
    std::mt19937 caso(20261218);
    Conti conti;
    for (const char* fen : partenze) {
        for (int partita = 0; partita < 3; partita++) {
            ReimpostaStatoProcesso();
            std::FILE* nulla = std::tmpfile();
            FileUscita = nulla;
            ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen;
            ForceMode = TRUE;
            for (int semimossa = 0; semimossa < 40; semimossa++) {
                ASSERT_NO_FATAL_FAILURE(ConfrontaPosizione(2 + semimossa % 7, fen, conti));
                if (!GiocaACaso(caso)) break;
            }
            std::fclose(nulla);
        }
    }
    ReimpostaStatoProcesso();
    EXPECT_GT(conti.pigre, 10000);
    EXPECT_GT(conti.rifiutate, 500);
    EXPECT_GT(conti.piene, 100);
}

// Built positions, compared as above at ply 1 (its parent the FEN's double
// step when it names an en-passant square) and at ply 2; each also says the
// move the generator puts first at ply 1 and whether the ply is walked lazily.
struct Angolo {
    const char* fen;
    const char* primo;  // "" for no move
    bool pigra;
    const char* perche;
};

TEST(Penultimo, FollowsTheGeneratedListInBuiltCorners) {
    const Angolo angoli[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true, "en passant the only capture"},
        {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", "c5d6", true, "en passant from both sides, the first pawn"},
        {"4k3/8/5p2/3pP3/8/8/8/K7 w - d6 0 1", "e5f6", true, "a pawn's capture towards the h-file, then its en passant"},
        {"4k3/8/2p5/1P1pP3/8/8/8/4K3 w - d6 0 1", "b5c6", true, "a pawn capture of a pawn before another's en passant"},
        {"4k3/8/8/3pP2q/8/8/8/4K2R w - d6 0 1", "h1h5", true, "a queen capture over en passant"},
        {"4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1", "c4d3", true, "en passant, black"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true, "both castlings, short first"},
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1c1", true, "long castling only"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true, "black castling"},
        {"4k3/8/8/2r1r3/8/3N4/8/4K3 w - - 0 1", "d3c5", true, "two captures of equal value by one knight"},
        {"4k3/8/8/4b3/8/2n2N2/1B6/4K3 w - - 0 1", "f3e5", true, "bishop and knight taken, equal values"},
        {"4k3/3r4/8/1n6/8/3R4/8/4K3 w - - 0 1", "d3d7", true, "a rook takes along its second direction"},
        {"4k3/8/8/8/8/4q3/3K4/8 w - - 0 1", "d2e3", true, "the king takes"},
        {"q3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8", true, "the best is the last generated"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", "a1a2", true, "kings only"},
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", "a8b8", true, "stalemate: every move illegal"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "g8h8", true, "mated"},
        {"4k3/4r3/8/8/8/8/8/4K3 b - - 0 1", "", false, "the other king can be taken: refused"},
        {"4k3/8/8/8/8/3p4/4K3/8 b - - 0 1", "", false, "a pawn takes the other king: refused"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "", false, "a pawn that may promote: the generator's"},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "b6b2", true, "218 moves"},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "", false, "promotions"},
    };
    Conti conti;
    for (const Angolo& angolo : angoli) {
        SCOPED_TRACE(std::string(angolo.fen) + " (" + angolo.perche + ")");
        ReimpostaStatoProcesso();
        ASSERT_TRUE(CaricaPosizioneProva(angolo.fen));
        ASSERT_NO_FATAL_FAILURE(ConfrontaPosizione(5, "", conti));
        CostruisciInsiemi();
        Mosse[0][0] = StoriaUltimaMossa();
        int esito = FALSE;
        const std::vector<structMossa> presi =
            Turno == NERO ? DallaLista<NERO>(1, Mosse[0][0], Scarti{0}, nullptr, esito)
                          : DallaLista<BIANCO>(1, Mosse[0][0], Scarti{0}, nullptr, esito);
        EXPECT_EQ(esito == FALSE, angolo.pigra);
        if (esito == FALSE) {
            EXPECT_EQ(presi.empty() ? "" : DaMossaACoordinate(presi[0]), angolo.primo);
        }
    }
    ReimpostaStatoProcesso();
}

// A castling parent leaves the ply to the generator (the squares the king
// crossed are refused there), and so do values that do not rank the
// captures above castling.
TEST(Penultimo, LeavesItsRareCasesToTheGenerator) {
    ReimpostaStatoProcesso();
    ASSERT_TRUE(CaricaPosizioneFEN("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    CostruisciInsiemi();
    InizializzaValorePezzi(4);
    Mosse[0][0] = {e8, g8, PZRE, PZVUOTO, ESTARRCORTO, 0};
    ArrInfoArrocco[1] = StoriaStausArrocco();
    ListaPigra<BIANCO> lista;
    EXPECT_EQ(lista.Apri(1, Mosse[0][0]), LISTAPIENA);
    Mosse[0][0] = StoriaUltimaMossa();
    EXPECT_EQ(lista.Apri(1, Mosse[0][0]), FALSE);
    ArrValorePedone[1] = VALOREARROCCO;
    EXPECT_EQ(lista.Apri(1, Mosse[0][0]), LISTAPIENA);
    ReimpostaStatoProcesso();
}

// What a search leaves that anything after it reads.
struct Risultato {
    std::vector<structMossa> radice;
    unsigned long long mosse;
    StatoPosizione posizione;
    std::vector<int> ordine;
    bool abbandonata;
    bool operator==(const Risultato&) const = default;
};

unsigned long long limiteMosse = 0;
unsigned long long ultimaVista = 0;  // the count the check was last given
bool Basta(unsigned long long mosseFatte) {
    ultimaVista = mosseFatte;
    return mosseFatte >= limiteMosse;
}

// A search of depth `profondita` from the game's position, with or without
// the lazy ply, the state put back after it; abandoned past `limite` moves
// when given.
Risultato Cerca(int profondita, bool pigro, unsigned long long limite = 0) {
    const StatoMotore prima = Globali;
    PenultimoPigro = pigro;
    limiteMosse = limite;
    ControlloRicerca = limite ? Basta : nullptr;
    level = profondita;
    InizializzaValorePezzi(profondita);
    Turno = TurnoPartita;
    ContaMosseRicerca = 0;
    RicorsioneManager();
    Risultato r{std::vector<structMossa>(Mosse[1] + 1, Mosse[1] + 1 + NrMosse[1]), ContaMosseRicerca,
                Globali.Posizione, std::vector<int>(ArrOrdPezzCasPart, ArrOrdPezzCasPart + MAXLEV),
                RicercaAbbandonata};
    PenultimoPigro = true;
    ControlloRicerca = nullptr;
    Globali = prima;
    return r;
}

void ConfrontaRicerche(const std::string& dove) {
    for (int profondita = 4; profondita <= 6; profondita++) {
        const std::string qui = dove + " depth " + std::to_string(profondita);
        const Risultato pieno = Cerca(profondita, false);
        const Risultato pigro = Cerca(profondita, true);
        ASSERT_EQ(Testo(pigro.radice), Testo(pieno.radice)) << qui;
        ASSERT_EQ(pigro.mosse, pieno.mosse) << qui;
        ASSERT_TRUE(pigro == pieno) << qui;
        // Abandoned halfway: at the same move, the position as it then stood.
        const Risultato pienoFermato = Cerca(profondita, false, pieno.mosse / 2 + 1);
        ASSERT_TRUE(Cerca(profondita, true, pieno.mosse / 2 + 1) == pienoFermato) << qui << " abandoned";
    }
}

TEST(Penultimo, SearchesEndAsWithTheGeneratedPly) {
    std::mt19937 caso(7);
    for (const char* fen : partenze) {
        ReimpostaStatoProcesso();
        std::FILE* nulla = std::tmpfile();
        FileUscita = nulla;
        ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen;
        ForceMode = TRUE;
        for (int semimossa = 0; semimossa < 24; semimossa++) {
            if (semimossa % 6 == 0) {
                ASSERT_NO_FATAL_FAILURE(ConfrontaRicerche(std::string(fen) + " +" + std::to_string(semimossa)));
            }
            if (!GiocaACaso(caso)) break;
        }
        std::fclose(nulla);
    }
    // Mates a few plies down (the mate's copy to slot 1), stalemates, en
    // passant and castling at the walked ply.
    for (const char* fen : {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "k7/8/2K5/8/8/8/8/1Q6 w - - 0 1",
                            "7k/8/8/8/8/8/5Q2/6K1 w - - 0 1", "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1",
                            "4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1", "8/P5k1/8/8/8/8/6Kp/8 w - - 0 1"}) {
        ReimpostaStatoProcesso();
        ASSERT_TRUE(CaricaPosizioneFEN(fen)) << fen;
        ASSERT_NO_FATAL_FAILURE(ConfrontaRicerche(fen));
    }
    ReimpostaStatoProcesso();
}

// An abandoned search has counted exactly the moves its check last saw,
// wherever the check stopped it: in the loop above or in the walk of the
// ply before the last but one, from either list.
TEST(Penultimo, AbandonedSearchesCountTheMovesTheirCheckSaw) {
    struct Caso {
        const char* fen;
        int profondita;
    };
    const Caso casi[] = {
        {FENINIZIALE, 5},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
        {"2kr3r/ppp2ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R3K2R w KQ - 0 9", 6},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
    };
    for (const Caso& caso : casi) {
        ReimpostaStatoProcesso();
        ASSERT_TRUE(CaricaPosizioneFEN(caso.fen)) << caso.fen;
        const unsigned long long tutte = Cerca(caso.profondita, true).mosse;
        for (const bool pigro : {true, false}) {
            for (const unsigned long long limite : {tutte / 7 + 1, tutte / 2 + 1, tutte - tutte / 5}) {
                const std::string qui = std::string(caso.fen) + (pigro ? " lazy" : " generated") + " limit " +
                                        std::to_string(limite);
                const Risultato r = Cerca(caso.profondita, pigro, limite);
                ASSERT_TRUE(r.abbandonata) << qui;
                EXPECT_EQ(r.mosse, ultimaVista) << qui;
                EXPECT_GE(r.mosse, limite) << qui;
            }
        }
    }
    ReimpostaStatoProcesso();
}

}  // namespace
