// Helpers shared by the move generation, make/unmake and perft tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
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

inline int Casa(const char* nome) { return (nome[0] - 'a') + (8 - (nome[1] - '0')) * 8; }

// Generates ply `ply` for the side in Turno; the parent is Mosse[ply-1][Z[ply-1]].
inline int GeneraAlLivello(int ply) {
    lev = ply;
    levm1 = ply - 1;
    return Turno == BIANCO ? GeneraPseudoBianchi() : GeneraPseudoNeri();
}

// Slot of the move with this coordinate text in Mosse[ply][1..NrMosse[ply]], 0 if none.
inline int TrovaMossa(int ply, const std::string& testo) {
    for (int i = 1; i <= NrMosse[ply]; i++)
        if (DaMossaACoordinate(Mosse[ply][i]) == testo) return i;
    return 0;
}

// Makes move i of ply `ply` for the side in Turno, then passes the turn.
inline void Esegui(int ply, int i) {
    lev = ply;
    levm1 = ply - 1;
    Z[ply] = i;
    if (Turno == BIANCO) EseguiMossaBianco();
    else EseguiMossaNero();
    Turno ^= 1;
}

// Takes back the move made at ply `ply`.
inline void Annulla(int ply) {
    Turno ^= 1;
    lev = ply;
    levm1 = ply - 1;
    if (Turno == BIANCO) TornaIndietroBianco();
    else TornaIndietroNero();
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

inline ::testing::AssertionResult Invarianti() {
    std::string errore;
    if (VerificaInvarianti(&errore)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << errore;
}

}  // namespace movegen_test
