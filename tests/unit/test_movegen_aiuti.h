// Test fixtures shared by the move generation, make/unmake and perft tests;
// the ply stack is driven with the tools library's GeneraAlLivello,
// EseguiAlLivello and AnnullaAlLivello.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "mossaavversario.h"
#include "ricerca.h"
#include "strumenti.h"
#include "varesterne.h"

namespace movegen_test {

constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Every test starts from the state of a fresh process.
class PosizioneTest : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoProcesso(); }
};

inline int Casa(const char* nome) { return DaCoordinateACasa(nome[0], nome[1]); }


// Slot of the move with this coordinate text in Mosse[ply][1..NrMosse[ply]], 0 if none.
inline int TrovaMossa(int ply, const std::string& testo) {
    for (int i = 1; i <= NrMosse[ply]; i++)
        if (DaMossaACoordinate(Mosse[ply][i]) == testo) return i;
    return 0;
}



// Which piece stands where, whatever the order of the lists.
struct Istantanea {
    std::vector<int> codici;  // piece code per square, CASVUOTO for an empty one
    std::vector<int> bianchi;  // sorted live entries
    std::vector<int> neri;
    bool operator==(const Istantanea&) const = default;
};

inline Istantanea Fotografa() {
    Istantanea f;
    for (int s = 0; s < NUMEROCASE; s++)
        f.codici.push_back(Sc_P_C_CodP[s] == CASVUOTO ? CASVUOTO : Sc_P_C_CodP[s] & 15);
    f.bianchi.assign(ArrPezziBia, ArrPezziBia + UBPezziBia + 1);
    f.neri.assign(ArrPezziNeri, ArrPezziNeri + UBPezziNeri + 1);
    std::sort(f.bianchi.begin(), f.bianchi.end());
    std::sort(f.neri.begin(), f.neri.end());
    return f;
}

inline void PrintTo(const Istantanea& f, std::ostream* os) {
    for (int s = 0; s < NUMEROCASE; s++) {
        const int c = f.codici[s];
        *os << (c == CASVUOTO ? '.' : "QPBRNK??qpbrnk"[c]);
        if ((s & 7) == 7 && s != 63) *os << '/';
    }
}

// The board and lists exactly as held: each cell, each list entry in its
// order (those past the last index too) and the lists' last indices.
struct Tavola {
    int celle[NUMEROCASE];
    int bianchi[16];
    int neri[16];
    int ubBianchi;
    int ubNeri;
    bool operator==(const Tavola&) const = default;
};

inline Tavola Copia() {
    Tavola t;
    std::memcpy(t.celle, Sc_P_C_CodP, sizeof t.celle);
    std::memcpy(t.bianchi, ArrPezziBia, sizeof t.bianchi);
    std::memcpy(t.neri, ArrPezziNeri, sizeof t.neri);
    t.ubBianchi = UBPezziBia;
    t.ubNeri = UBPezziNeri;
    return t;
}

inline void Rimetti(const Tavola& t) {
    std::memcpy(Sc_P_C_CodP, t.celle, sizeof t.celle);
    std::memcpy(ArrPezziBia, t.bianchi, sizeof t.bianchi);
    std::memcpy(ArrPezziNeri, t.neri, sizeof t.neri);
    UBPezziBia = t.ubBianchi;
    UBPezziNeri = t.ubNeri;
}

// Move i of ply 1 made as the search makes it, the turn passed, ply 2 next.
inline void FaiMossaPly1(int i) {
    lev = 1;
    levm1 = 0;
    Z[1] = i;
    if (Turno == NERO) EseguiMossaNero(); else EseguiMossaBianco();
    lev = 2;
    levm1 = 1;
    Turno ^= 1;
}

inline void AnnullaMossaPly1() {
    Turno ^= 1;
    lev = 1;
    levm1 = 0;
    if (Turno == NERO) TornaIndietroNero(); else TornaIndietroBianco();
}

// A random legal move of the game's side, played through the intake; false
// when that side has none.
template <class Caso>
bool GiocaACaso(Caso& caso) {
    level = 2;
    Turno = TurnoPartita;
    RicorsioneManager();
    if (NrMosse[1] == 0) return false;
    const structMossa m = Mosse[1][1 + caso() % NrMosse[1]];
    EXPECT_EQ(SeLegaleEseguiMossaAvversario(DaMossaACoordinate(m).c_str()), TRUE) << DaMossaACoordinate(m);
    return true;
}

inline ::testing::AssertionResult Invarianti() {
    std::string errore;
    if (VerificaInvarianti(&errore)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << errore;
}

}  // namespace movegen_test
