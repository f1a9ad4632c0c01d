// Bit sets of the position and the attack tables of the leaf counting.
#include "insiemi.h"

#include <bit>
#include <initializer_list>

#include "generapseudo.h"

// Rebuilds the position's bit sets from the piece lists and fills the tables from which piece
// attacks are read. The step tables give, at compile time, the knight and king sets and the open
// rays. At program start those rays, cut at the first blocker, fill one shared array,
// AttacchiMagici, laid out as rook entries, bishop entries, knight sets, king sets and one empty
// set. The Magia records only say where in that array a square's entries begin and how to index
// them. The self-check compares the lookups with the same rays.
Insieme InsiemiPezzi[2][NUMEROPEZZI];
Insieme InsiemiColore[2];

// A full rebuild: the sets are emptied first because the loops only add bits. UBPezziBia and
// UBPezziNeri are last indices, not counts, hence the <=.
void CostruisciInsiemi() {
    for (int c = 0; c < 2; c++) {
        for (int k = 0; k < NUMEROPEZZI; k++) InsiemiPezzi[c][k] = 0;
        InsiemiColore[c] = 0;
    }
    for (int i = 0; i <= UBPezziBia; i++) {
        const Insieme b = Bit(CasaVoce(ArrPezziBia[i]));
        InsiemiPezzi[BIANCO][TipoVoce(ArrPezziBia[i])] |= b;
        InsiemiColore[BIANCO] |= b;
    }
    for (int i = 0; i <= UBPezziNeri; i++) {
        const Insieme b = Bit(CasaVoce(ArrPezziNeri[i]));
        InsiemiPezzi[NERO][TipoVoce(ArrPezziNeri[i])] |= b;
        InsiemiColore[NERO] |= b;
    }
}

namespace {

// Relies on bit d of a direction mask and entry d of the matching offset table meaning the same
// step; reordering one without the other would send steps over the edge.
constexpr TabelleAttacchi CostruisciTabelleAttacchi() {
    TabelleAttacchi t{};
    for (int s = 0; s < NUMEROCASE; s++) {
        for (int d = 0; d < 8; d++) {
            if (DirezioniPossibili_Cavallo[s] & (1 << d)) t.cavallo[s] |= Bit(s + DeltaCasa_Cavallo[d]);
            if (DirezioniPossibili_Re[s] & (1 << d)) t.re[s] |= Bit(s + DeltaCasa_Re[d]);
            // The mask is tested on the square about to be left, so the ray ends at the edge.
            // Without the test, direction 3 (+1) from h8, square 7, would wrap to a7, square 8.
            for (int a = s; DirezioniPossibili_Donna[a] & (1 << d);) {
                a += DeltaCasa_Donna[d];
                t.raggio[d][s] |= Bit(a);
            }
        }
    }
    return t;
}

}  // namespace

constexpr TabelleAttacchi Attacchi = CostruisciTabelleAttacchi();
static_assert(Attacchi.cavallo[a8] == (Bit(b6) | Bit(c7)));
// Raggio uses these two empty rays when a line has no blocker.
static_assert(Attacchi.raggio[3][h1] == 0 && Attacchi.raggio[0][a8] == 0);

namespace {

// The squares of direction D from s up to and including the first piece met.
// Past the edge the sentinel square's ray is empty (h1 has none of the
// increasing directions, a8 none of the decreasing ones).
template <int D>
[[gnu::always_inline]] inline Insieme Raggio(int s, Insieme occupate) {
    const Insieme r = Attacchi.raggio[D][s];
    const Insieme ostacoli = r & occupate;
    // The nearest blocker is the lowest bit when squares increase along the ray and the highest
    // when they decrease. The added bit 63 or bit 0 never hides a real blocker, and it keeps the
    // count from running on zero, which would give an index off the board.
    const int primo = DeltaCasa_Donna[D] > 0 ? std::countr_zero(ostacoli | Bit(63))
                                             : 63 - std::countl_zero(ostacoli | 1);
    // The ray from the blocker is a subset of the ray from s, so the XOR removes just the squares
    // behind it. Direction 3 from a8 covers squares 1 to 7; with a piece on 3, squares 4 to 7 drop
    // out and 1 to 3 remain.
    return r ^ Attacchi.raggio[D][primo];
}

// The numbers of the slider tables (insiemi.h), found by a random search over
// sparse 64-bit numbers; the tables are built at start-up from the rays above,
// and a unit test checks them against the rays.

constexpr Insieme NumeriTorre[NUMEROCASE] = {
    0x0080104000208004ULL, 0x2240200010004000ULL, 0x4100082000104100ULL, 0x0100042010020900ULL,
    0x0200020070680460ULL, 0x0500082201000400ULL, 0x9080408002000100ULL, 0x1200002080410402ULL,
    0x0200800020804000ULL, 0x0442002e00430080ULL, 0x2441001500200840ULL, 0x1004808008001000ULL,
    0x0408800800800400ULL, 0x0006800400620080ULL, 0x50040004081042a1ULL, 0x0018800080144100ULL,
    0x00400180008160d2ULL, 0x8100420020820100ULL, 0x0202020010408020ULL, 0x0091010010000822ULL,
    0x1000808004000800ULL, 0x2905808004000200ULL, 0x00000400011022c8ULL, 0x1080020011008044ULL,
    0x8080134a40002000ULL, 0x1800500240002000ULL, 0x4000410300200010ULL, 0x0008000880801000ULL,
    0x2061000500120800ULL, 0x0202000404001020ULL, 0x0000814400420810ULL, 0x4010609600044104ULL,
    0x0080002000400040ULL, 0x0000804001002108ULL, 0x0002600082801000ULL, 0x0040080080801000ULL,
    0x0000800800800401ULL, 0x0c00800200800400ULL, 0x0040081004000102ULL, 0x1003a481c2000114ULL,
    0x3840400820848008ULL, 0x8081008040110020ULL, 0x2002402001050010ULL, 0x1410002100110008ULL,
    0x2208000400088080ULL, 0x2002009048a20024ULL, 0x8000021061040008ULL, 0x0d4000840042002dULL,
    0x1800205081020200ULL, 0x000073c001008100ULL, 0x0001084010200100ULL, 0x0080082010420200ULL,
    0x3541004800100500ULL, 0x8004008004020080ULL, 0x8c100d0650180400ULL, 0x0008008104004200ULL,
    0x0002018018214102ULL, 0x0004104008802301ULL, 0x4040428010082202ULL, 0xa060c4a900a03001ULL,
    0x1011080010030301ULL, 0x0129000400080201ULL, 0x080110c60b181004ULL, 0x4000005400210082ULL
};
constexpr Insieme NumeriAlfiere[NUMEROCASE] = {
    0x05480803a4014208ULL, 0x0904081801002800ULL, 0x0010010045100002ULL, 0x9008049100010010ULL,
    0x041110401402422cULL, 0x100a013108180408ULL, 0x0084840121100000ULL, 0x021895480101c800ULL,
    0x8854408822808204ULL, 0x0810242460840100ULL, 0x8480424481070000ULL, 0x9102020a02000000ULL,
    0x2044040420002040ULL, 0x00021911284000a0ULL, 0x80c0004414244002ULL, 0x0040028088099000ULL,
    0x00102044e0128401ULL, 0x4805000208180500ULL, 0x0042011004044008ULL, 0x0440802802004402ULL,
    0x2021002820081040ULL, 0x1101210300884000ULL, 0x4000488402021014ULL, 0x2420428104208400ULL,
    0xa30a485040098800ULL, 0x4001044210040810ULL, 0x0004011002020401ULL, 0x01410800040040d0ULL,
    0x3001080441004000ULL, 0x0980808001082000ULL, 0x0802828005080890ULL, 0x0001015051044800ULL,
    0x0004022004082040ULL, 0x4802011008200210ULL, 0x101a004104102100ULL, 0xd4020080200a0200ULL,
    0x0040008020020020ULL, 0x8060240900002081ULL, 0x5268010100004830ULL, 0x8a14240041548050ULL,
    0x10082c4c8440a000ULL, 0x0002a82402001024ULL, 0x000100402880b008ULL, 0x0010082018040100ULL,
    0x0103084104000040ULL, 0x00400808a1000020ULL, 0x0120c81200490080ULL, 0x8201092421000080ULL,
    0x0441240120080c02ULL, 0xc00211008230320cULL, 0x0604005a08040010ULL, 0x0820008084110414ULL,
    0x4004c20435040000ULL, 0x4322902001210001ULL, 0x4840841408820404ULL, 0x0004504409042000ULL,
    0xa106220200e00808ULL, 0x0000054608410845ULL, 0xd011060884008801ULL, 0x00000c00812a0800ULL,
    0x0000d10010220220ULL, 0x0101418821081084ULL, 0x0000200304480880ULL, 0x2021080888840a40ULL
};

// One entry per subset of each square's mask. Rook: 4 corners with 12 mask squares, 24 other edge
// squares with 11 and 36 inner squares with 10 give 16384 + 49152 + 36864 = 102400. Bishop: 4 x 64
// + 44 x 32 + 12 x 128 + 4 x 512 = 5248.
constexpr int VOCISCORREVOLI = 102400 + 5248;  // rook tables, then bishop tables
// Then the knight's and king's sets, one per square, and an empty entry.
constexpr unsigned BASECAVALLO = VOCISCORREVOLI;
constexpr unsigned BASERE = BASECAVALLO + NUMEROCASE;
constexpr unsigned BASEVUOTA = BASERE + NUMEROCASE;
constexpr int VOCIMAGICHE = BASEVUOTA + 1;

}  // namespace

Magia MagieTorre[NUMEROCASE];
Magia MagieAlfiere[NUMEROCASE];
Insieme AttacchiMagici[VOCIMAGICHE];

namespace {

// An empty mask reads entry `base` whatever is taken.
constexpr Magia Fissa(unsigned base) { return {0, 0, 63, base}; }

// Descriptors for sets that do not depend on the occupied squares. They are compile-time
// constants, but the entries they point to are written only by the initialiser of MagiePronte.
struct MagieFisse {
    Magia cavallo[NUMEROCASE];
    Magia re[NUMEROCASE];
    Magia vuota[NUMEROCASE];
};

constexpr MagieFisse CostruisciMagieFisse() {
    MagieFisse m{};
    for (int s = 0; s < NUMEROCASE; s++) {
        m.cavallo[s] = Fissa(BASECAVALLO + s);
        m.re[s] = Fissa(BASERE + s);
        m.vuota[s] = Fissa(BASEVUOTA);
    }
    return m;
}

constexpr MagieFisse Fisse = CostruisciMagieFisse();

}  // namespace

// The order of the two halves is free, since AttacchiTipo joins them with OR. The rook and bishop
// pointers lead to arrays filled at start-up, so the table itself can be constant.
const Magia* const MagieDelTipo[NUMEROPEZZI][2] = {
    {MagieAlfiere, MagieTorre},    // PZDONNA
    {Fisse.vuota, Fisse.vuota},    // PZPEDONE: not read
    {MagieAlfiere, Fisse.vuota},   // PZALFIERE
    {Fisse.vuota, MagieTorre},     // PZTORRE
    {Fisse.cavallo, Fisse.vuota},  // PZCAVALLO
    {Fisse.re, Fisse.vuota},       // PZRE
};
// The rows above are placed by position, so a renumbering of the kinds must stop the build here.
static_assert(PZDONNA == 0 && PZPEDONE == 1 && PZALFIERE == 2 && PZTORRE == 3 && PZCAVALLO == 4 &&
              PZRE == 5);

namespace {

// The reference answer for a slider: the union of four cut rays. A blocker's own square is
// included whatever its colour, so callers must remove their own pieces themselves.
template <int D0, int D1, int D2, int D3>
Insieme RaggiDa(int s, Insieme occupate) {
    return Raggio<D0>(s, occupate) | Raggio<D1>(s, occupate) | Raggio<D2>(s, occupate) |
           Raggio<D3>(s, occupate);
}

// The ray without its last square, the one at the edge.
Insieme SenzaUltima(Insieme raggio, bool crescente) {
    // An empty ray has no last square, and the bit count of zero would lead to a shift by -1 or
    // 64.
    if (raggio == 0) return 0;
    // The edge square is left out because a piece there has nothing behind it to hide: the attack
    // set is the same with or without it. This halves the table for each ray shortened.
    return raggio & ~(crescente ? Bit(63 - std::countl_zero(raggio)) : Bit(std::countr_zero(raggio)));
}

// Fills the descriptors and entries of one slider for all squares, starting at `base`, and returns
// the first free entry, so that a second call can continue from there.
template <int D0, int D1, int D2, int D3>
unsigned CostruisciMagie(Magia* magie, const Insieme* numeri, unsigned base) {
    const int direzioni[4] = {D0, D1, D2, D3};
    for (int s = 0; s < NUMEROCASE; s++) {
        Magia& m = magie[s];
        m.maschera = 0;
        for (int d : direzioni)
            m.maschera |= SenzaUltima(Attacchi.raggio[d][s], DeltaCasa_Donna[d] > 0);
        m.numero = numeri[s];
        // Leaves as many top bits of the product as the mask has squares. A rook on a8 has 6 + 6 =
        // 12, so the shift is 52 and the index runs from 0 to 4095.
        m.spostamento = 64 - std::popcount(m.maschera);
        m.base = base;
        // Every subset of the mask, by the carry-rippler.
        Insieme sotto = 0;
        do {
            // Two subsets may share an entry only if their attack sets are equal; otherwise the
            // later one overwrites the earlier. Nothing is checked here, so a changed number must
            // go through VerificaAttacchiScorrevoli.
            AttacchiMagici[base + ((sotto * m.numero) >> m.spostamento)] =
                RaggiDa<D0, D1, D2, D3>(s, sotto);
            // For a mask of binary 1010 the values are 0000, 0010, 1000, 1010 and then 0000 again.
            // The test stands at the end so that the empty subset is stored too.
            sotto = (sotto - m.maschera) & m.maschera;
        } while (sotto != 0);
        base += 1u << (64 - m.spostamento);
    }
    return base;
}

// Runs as a static initialiser, so static initialisers in other source files cannot count on the
// tables. The inner call goes first: rooks take entries from 0 and its result, 102400, is where
// the bishops start.
const bool MagiePronte = [] {
    const unsigned fine = CostruisciMagie<0, 2, 4, 6>(
        MagieAlfiere, NumeriAlfiere, CostruisciMagie<1, 3, 5, 7>(MagieTorre, NumeriTorre, 0));
    for (int s = 0; s < NUMEROCASE; s++) {
        AttacchiMagici[BASECAVALLO + s] = Attacchi.cavallo[s];
        AttacchiMagici[BASERE + s] = Attacchi.re[s];
    }
    AttacchiMagici[BASEVUOTA] = 0;
    // Knight, king and empty entries sit at fixed places after the sliders, so the sliders must
    // end exactly at this constant.
    return fine == VOCISCORREVOLI;
}();

}  // namespace

// Stops at the first mismatch. The subsets run over the mask of one slider at a time, and each is
// tried with and without extra pieces off the mask.
bool VerificaAttacchiScorrevoli() {
    if (!MagiePronte) return false;
    for (int s = 0; s < NUMEROCASE; s++) {
        for (const bool torre : {true, false}) {
            const Magia& m = torre ? MagieTorre[s] : MagieAlfiere[s];
            Insieme sotto = 0;
            do {
                // Squares off the mask must not change the answer either.
                for (const Insieme fuori : {Insieme{0}, Insieme{~m.maschera & 0x5A3C99E7C3A5665AULL}}) {
                    const Insieme occupate = sotto | fuori;
                    const Insieme atteso = torre ? RaggiDa<1, 3, 5, 7>(s, occupate)
                                                 : RaggiDa<0, 2, 4, 6>(s, occupate);
                    if ((torre ? Ortogonali(s, occupate) : Diagonali(s, occupate)) != atteso)
                        return false;
                    // Both halves are needed on the same occupancy because the queen joins them;
                    // knight and king must give their plain sets whatever is occupied.
                    const Insieme diagonali = RaggiDa<0, 2, 4, 6>(s, occupate);
                    const Insieme ortogonali = RaggiDa<1, 3, 5, 7>(s, occupate);
                    if (AttacchiTipo(PZDONNA, s, occupate) != (diagonali | ortogonali) ||
                        AttacchiTipo(PZTORRE, s, occupate) != ortogonali ||
                        AttacchiTipo(PZALFIERE, s, occupate) != diagonali ||
                        AttacchiTipo(PZCAVALLO, s, occupate) != Attacchi.cavallo[s] ||
                        AttacchiTipo(PZRE, s, occupate) != Attacchi.re[s])
                        return false;
                }
                sotto = (sotto - m.maschera) & m.maschera;
            } while (sotto != 0);
        }
    }
    return true;
}
