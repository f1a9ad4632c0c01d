// Material values by ply and the positional evaluation.
#pragma once

#include <cstdint>

#include "varesterne.h"

constexpr int VALOREBASEDONNA = 8192;
constexpr int VALOREBASETORRE = 4096;
constexpr int VALOREBASEALFIERE = 2432;
constexpr int VALOREBASECAVALLO = 2432;
constexpr int VALOREBASEPEDONE = 1024;
constexpr int VALOREBASEPEDPROMD = VALOREBASEDONNA - VALOREBASEPEDONE;
constexpr int VALOREBASEPEDPROMC = VALOREBASECAVALLO - VALOREBASEPEDONE;
constexpr int VALOREBASEMATTO = 805306368;

// Builds plies 1..level of the per-ply value tables.
void InizializzaValorePezzi(int level);

using FncValorePos = int (*)(int Casa);

extern const int AperturaPedBianco[NUMEROCASE];
extern const int AperturaPedNero[NUMEROCASE];
extern const int SpostaAvantiPedBianco[NUMEROCASE];
extern const int SpostaAvantiPedNero[NUMEROCASE];
extern const int FinalePedBianco[NUMEROCASE];
extern const int FinalePedNero[NUMEROCASE];
extern const int AlCentroBianco[NUMEROCASE];
extern const int AlCentroNero[NUMEROCASE];

int ValorePosZero(int Casa);
int ValorePosPedoneBiancoApertura(int Casa);
int ValorePosPedoneBiancoMedGioc(int Casa);
int ValorePosPedoneBiancoFinale(int Casa);
int ValorePosAlfiereBianco(int Casa);
int ValorePosCavalloBianco(int Casa);
int ValorePosPedoneNeroApertura(int Casa);
int ValorePosPedoneNeroMedGioc(int Casa);
int ValorePosPedoneNeroFinale(int Casa);
int ValorePosAlfiereNero(int Casa);
int ValorePosCavalloNero(int Casa);

extern const FncValorePos fvpba[NUMEROPEZZI];
extern const FncValorePos fvpna[NUMEROPEZZI];
extern const FncValorePos fvpbm[NUMEROPEZZI];
extern const FncValorePos fvpnm[NUMEROPEZZI];
extern const FncValorePos fvpbf[NUMEROPEZZI];
extern const FncValorePos fvpnf[NUMEROPEZZI];

// The value functions above gathered per phase (FSAPERTURA..FSFINALE), colour,
// kind and square, so that a piece costs one load: built from the dispatch
// tables, 0 for the kinds past the king.
struct TabellaPosizionale {
    int Valore[2][8][NUMEROCASE];
};
extern const TabellaPosizionale TabellePosizionali[3];

// White's positional sum less black's, in phase faseGioco (0 for an unknown phase).
int BilancioPosizionale();

// The same balance kept ply by ply through a search: the making of a move at
// ply k writes entry k + 1 from entry k, with the table of the phase chosen by
// PreparaBilancioPosizionale, which also sets entry `ply` from the lists.
extern const TabellaPosizionale* TabellaDellaFase;
extern int BilancioPly[MAXLEV + 1];
void PreparaBilancioPosizionale(int ply);
// The most a plain move or a promotion of each side can gain in the balance's
// table (its highest entry less its lowest, plus the other side's highest, for
// the piece it may take), set with the table.
extern int GuadagnoMassimo[2];
// Per side and kind, the squares whose entry in the balance's table is above
// a value v, set with the table: one lookup for a whole set of targets.
struct CaseSopra {
    int basso;  // the lowest entry
    int alto;   // the highest entry
    // [0] every square, [i] those above basso + i - 1, [alto - basso + 1] none.
    std::uint64_t maschera[66];
    std::uint64_t Di(long long v, const int* tabella) const {
        const long long ultimo = alto - basso + 1;
        if (ultimo >= 66) [[unlikely]] {
            std::uint64_t m = 0;  // a table wider than the masks
            for (int s = 0; s < NUMEROCASE; s++)
                if (tabella[s] > v) m |= std::uint64_t{1} << s;
            return m;
        }
        long long i = v - basso + 1;
        i = i < 0 ? 0 : i;
        i = i > ultimo ? ultimo : i;
        return maschera[i];
    }
};
extern CaseSopra Sopra[2][NUMEROPEZZI];

// Positional balance of the position from the side in Turno, in phase faseGioco.
int ValutaPosizione();
