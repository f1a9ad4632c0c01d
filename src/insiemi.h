// Bit sets of the position and the attack sets of the pieces on them.
//
// Bit s stands for square s (a8 is bit 0): one set per colour and kind, and one
// per colour. They are derived from the piece lists: the search builds them at
// its start (CostruisciInsiemi) and the make and take-back of moves keep them;
// the leaf counting reads them.
#pragma once

#include <cstdint>

#include "varesterne.h"

using Insieme = std::uint64_t;

constexpr Insieme Bit(int casa) { return Insieme{1} << casa; }

extern Insieme InsiemiPezzi[2][NUMEROPEZZI];
extern Insieme InsiemiColore[2];
void CostruisciInsiemi();

constexpr Insieme COLONNAA = 0x0101010101010101ULL;
constexpr Insieme COLONNAH = 0x8080808080808080ULL;
// The ranks (traverse) the leaf reads, by their number on the board.
constexpr Insieme TRAVERSA8 = 0xFFULL;
constexpr Insieme TRAVERSA7 = 0xFFULL << 8;
constexpr Insieme TRAVERSA2 = 0xFFULL << 48;
constexpr Insieme TRAVERSA1 = 0xFFULL << 56;

// Per square, what a knight or king reaches, and the squares of each queen
// direction up to the edge (direction order of DeltaCasa_Donna).
struct TabelleAttacchi {
    Insieme cavallo[NUMEROCASE];
    Insieme re[NUMEROCASE];
    Insieme raggio[8][NUMEROCASE];
};
extern const TabelleAttacchi Attacchi;

// Slider attacks by multiplication. For each square, the squares that can
// block a line (the rays without their last square) form a mask; the blockers
// under the mask times the square's number give, in their top bits, an index
// into the square's own table of attack sets.
struct Magia {
    Insieme maschera;
    Insieme numero;
    unsigned spostamento;
    unsigned base;
};
extern Magia MagieTorre[NUMEROCASE];
extern Magia MagieAlfiere[NUMEROCASE];
extern Insieme AttacchiMagici[];

[[gnu::always_inline]] inline Insieme Magico(const Magia& m, Insieme occupate) {
    return AttacchiMagici[m.base + (((occupate & m.maschera) * m.numero) >> m.spostamento)];
}

// What a bishop (rook) on s attacks with the squares `occupate` taken.
[[gnu::always_inline]] inline Insieme Diagonali(int s, Insieme occupate) {
    return Magico(MagieAlfiere[s], occupate);
}
[[gnu::always_inline]] inline Insieme Ortogonali(int s, Insieme occupate) {
    return Magico(MagieTorre[s], occupate);
}

// Per kind other than the pawn, two tables of magics whose attacks together
// are the kind's: a knight's or king's set is an entry of its own under an
// empty mask, a missing half an empty entry. A piece's attacks are then the
// same two lookups whatever its kind, with no jump on the kind.
extern const Magia* const MagieDelTipo[NUMEROPEZZI][2];

[[gnu::always_inline]] inline Insieme AttacchiTipo(int tipo, int s, Insieme occupate) {
    return Magico(MagieDelTipo[tipo][0][s], occupate) | Magico(MagieDelTipo[tipo][1][s], occupate);
}

// Checks the slider attack tables against the rays walked square by square,
// for every square and every set of blockers, and each kind's pair of lookups
// (AttacchiTipo) against its attacks.
bool VerificaAttacchiScorrevoli();
