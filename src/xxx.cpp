// Material values that shrink with the ply, and the piece-square evaluation.
#include "xxx.h"

// Fills plies 1 to level; entries beyond keep what they held. A level of 0 or less writes nothing,
// and so never reaches the division by level.
void InizializzaValorePezzi(int level) {
    if (level > MAXLEV - 1) level = MAXLEV - 1;  // the tables hold plies 1..29
    for (int i = 1; i <= level; i++) {
        // The single-precision 0.15 is part of the values: some entries come out
        // one lower than with the decimal 0.15.
        const float coeff = 0.15f;
        // Each ply takes off 0.15 of base / level, an integer division, so a base smaller than
        // level does not shrink at all. With base 1000 and level 10, q is 100; at ply 3, p is 200
        // and the product just over 30, so the result truncates to 969.
        auto valore = [&](int base) {
            const int q = base / level;
            const int p = q * (i - 1);
            return static_cast<int>(base - p * static_cast<double>(coeff));
        };
        ArrValoreDonna[i] = valore(VALOREBASEDONNA);
        ArrValoreAlfiere[i] = valore(VALOREBASEALFIERE);
        ArrValoreCavallo[i] = valore(VALOREBASECAVALLO);
        ArrValorePedone[i] = valore(VALOREBASEPEDONE);
        ArrValoreTorre[i] = valore(VALOREBASETORRE);
        ArrValorePedPromD[i] = valore(VALOREBASEPEDPROMD);
        ArrValorePedPromC[i] = valore(VALOREBASEPEDPROMC);
        // Reads the ArrValoreDonna entry of the same ply, so it must come after that one is set.
        // With 872 there at ply 3, the result is the base less 1744; at ply 1 it is the full base.
        ArrValoreMatto[i] = VALOREBASEMATTO - (i - 1) * ArrValoreDonna[i];
    }
}

// clang-format off
const int AperturaPedBianco[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    2,  1,  2,  7,  8,  0,  0,  0,
    1,  2,  2,  4,  4,  0,  0,  0,
    0, -2,  0, -4, -4,  1,  1,  1,
    0,  0,  0,  0,  0,  0,  0,  0,
};
// Not an exact mirror of the White table: the second column of the starting row has -1 against -2,
// and the row after it differs too. Deriving one from the other would change the evaluation.
const int AperturaPedNero[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    0, -1,  0, -4, -4,  1,  1,  1,
    1,  2,  3,  4,  4,  0,  0,  0,
    2,  2,  2,  7,  8,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
};
// Index 0 is on the far side for White: its pawns start in the seventh row here and gain as the
// index falls. The middle columns gain fastest, up to 20.
const int SpostaAvantiPedBianco[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    5, 10, 15, 20, 20, 15, 10,  5,
    4,  8, 12, 16, 16, 12,  8,  4,
    3,  6,  9, 12, 12,  7,  4,  2,
    2,  4,  6,  8,  8,  4,  2,  2,
    1,  2,  3,  4,  4,  0,  0,  0,
    0,  0,  0, -4, -4,  1,  1,  1,
    0,  0,  0,  0,  0,  0,  0,  0,
};
// Mirrors the White table except in the fifth row, whose last two entries are 5 and 3 against 4
// and 2.
const int SpostaAvantiPedNero[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0, -4, -4,  1,  1,  1,
    1,  2,  3,  4,  4,  0,  0,  0,
    2,  4,  6,  8,  8,  4,  2,  2,
    3,  6,  9, 12, 12,  7,  5,  3,
    4,  8, 12, 16, 16, 12,  8,  4,
    5, 10, 15, 20, 20, 15, 10,  5,
    0,  0,  0,  0,  0,  0,  0,  0,
};
// Only the advance counts on the rows a pawn can stand on: 2 points a row, the same in each
// column, from 0 at the start to 10 one step before promotion.
const int FinalePedBianco[NUMEROCASE] = {
    0,  8,  0,  0,  0,  0,  0,  0,
   10, 10, 10, 10, 10, 10, 10, 10,
    8,  8,  8,  8,  8,  8,  8,  8,
    6,  6,  6,  6,  6,  6,  6,  6,
    4,  4,  4,  4,  4,  4,  4,  4,
    2,  2,  2,  2,  2,  2,  2,  2,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
};
const int FinalePedNero[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    2,  2,  2,  2,  2,  2,  2,  2,
    4,  4,  4,  4,  4,  4,  4,  4,
    6,  6,  6,  6,  6,  6,  6,  6,
    8,  8,  8,  8,  8,  8,  8,  8,
   10, 10, 10, 10, 10, 10, 10, 10,
    0,  8,  0,  0,  0,  0,  0,  0,
};
// The negative entries lie on the home squares of the knights and bishops, so leaving them scores
// by itself: from the -10 square to a 5 square is a gain of 15.
const int AlCentroBianco[NUMEROCASE] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  5,  5,  5,  5,  0,  0,
    0,  5,  5, 10, 10,  5,  5,  0,
    0,  0,  5, 10, 10,  5,  0,  0,
    0,  0,  5,  5,  5,  5,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0, -5, -4,  0,  0, -4,-10,  0,
};
// An exact mirror of AlCentroBianco by rows; a change to one belongs in the other if the colours
// are to stay equal.
const int AlCentroNero[NUMEROCASE] = {
    0, -5, -4,  0,  0, -4,-10,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  5,  5,  5,  5,  0,  0,
    0,  0,  5, 10, 10,  5,  0,  0,
    0,  5,  5, 10, 10,  5,  5,  0,
    0,  0,  5,  5,  5,  5,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
};
// clang-format on

int ValorePosZero(int) { return 0; }
// These readers do no range check: Casa must lie in 0 to NUMEROCASE - 1.
int ValorePosPedoneBiancoApertura(int Casa) { return AperturaPedBianco[Casa]; }
int ValorePosPedoneBiancoMedGioc(int Casa) { return SpostaAvantiPedBianco[Casa]; }
int ValorePosPedoneBiancoFinale(int Casa) { return FinalePedBianco[Casa]; }
int ValorePosAlfiereBianco(int Casa) { return AlCentroBianco[Casa]; }
int ValorePosCavalloBianco(int Casa) { return AlCentroBianco[Casa]; }
int ValorePosPedoneNeroApertura(int Casa) { return AperturaPedNero[Casa]; }
int ValorePosPedoneNeroMedGioc(int Casa) { return SpostaAvantiPedNero[Casa]; }
int ValorePosPedoneNeroFinale(int Casa) { return FinalePedNero[Casa]; }
int ValorePosAlfiereNero(int Casa) { return AlCentroNero[Casa]; }
int ValorePosCavalloNero(int Casa) { return AlCentroNero[Casa]; }

// Indexed by piece kind: queen, pawn, bishop, rook, knight, king.
const FncValorePos fvpba[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneBiancoApertura,
                                         ValorePosAlfiereBianco, ValorePosZero,
                                         ValorePosCavalloBianco, ValorePosZero};
const FncValorePos fvpna[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneNeroApertura,
                                         ValorePosAlfiereNero, ValorePosZero,
                                         ValorePosCavalloNero, ValorePosZero};
// Differs from the opening only in the pawn's function; bishops and knights keep the same tables.
const FncValorePos fvpbm[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneBiancoMedGioc,
                                         ValorePosAlfiereBianco, ValorePosZero,
                                         ValorePosCavalloBianco, ValorePosZero};
const FncValorePos fvpnm[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneNeroMedGioc,
                                         ValorePosAlfiereNero, ValorePosZero,
                                         ValorePosCavalloNero, ValorePosZero};
// In the last phase pawns alone score; bishops and knights drop to zero wherever they stand.
const FncValorePos fvpbf[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneBiancoFinale,
                                         ValorePosZero, ValorePosZero,
                                         ValorePosZero, ValorePosZero};
const FncValorePos fvpnf[NUMEROPEZZI] = {ValorePosZero, ValorePosPedoneNeroFinale,
                                         ValorePosZero, ValorePosZero,
                                         ValorePosZero, ValorePosZero};

namespace {

// Calls each function once for each square, so later lookups are plain array reads. Both colours
// are stored from their owner's side, positive being good for the owner; the sign is applied in
// BilancioPosizionale.
TabellaPosizionale CostruisciTabella(const FncValorePos* bianchi, const FncValorePos* neri) {
    TabellaPosizionale t{};
    for (int tipo = 0; tipo < NUMEROPEZZI; tipo++)
        for (int casa = 0; casa < NUMEROCASE; casa++) {
            t.Valore[BIANCO][tipo][casa] = bianchi[tipo](casa);
            t.Valore[NERO][tipo][casa] = neri[tipo](casa);
        }
    return t;
}

}  // namespace

// Indexed directly by faseGioco, so the order here has to follow the numbers of the phases.
const TabellaPosizionale TabellePosizionali[3] = {CostruisciTabella(fvpba, fvpna),
                                                   CostruisciTabella(fvpbm, fvpnm),
                                                   CostruisciTabella(fvpbf, fvpnf)};

namespace {
// An unknown phase scores nothing.
const TabellaPosizionale TabellaNulla{};
}  // namespace

// Starts on the zero table, so it can be read before the first PreparaBilancioPosizionale.
const TabellaPosizionale* TabellaDellaFase = &TabellaNulla;
// The balance from White's side, whoever is to move, stored by ply.
int BilancioPly[MAXLEV + 1];
// By colour, the most one move can improve that colour's balance in the current phase.
int GuadagnoMassimo[2];
// By colour and kind, the squares worth more than a threshold, as bit sets. For a threshold x from
// basso - 1 to alto, the set is maschera[x - basso + 1]: with basso -10 and x 4, that is
// maschera[15].
CaseSopra Sopra[2][NUMEROPEZZI];

// Sets up the phase's table and the ply's balance from the current piece lists. Both faseGioco and
// the lists must be up to date before the call, and ply must lie in 0 to MAXLEV.
void PreparaBilancioPosizionale(int ply) {
    TabellaDellaFase = (faseGioco >= FSAPERTURA && faseGioco <= FSFINALE)
                           ? &TabellePosizionali[faseGioco]
                           : &TabellaNulla;
    // Must stay ahead of the early return below: the pieces move while the phase, and so the
    // table, stays the same.
    BilancioPly[ply] = BilancioPosizionale();
    // What follows depends on the table alone.
    static const TabellaPosizionale* calcolata = nullptr;
    // Comparing addresses is enough, since each phase has one table that never changes. The null
    // start makes the first call compute.
    if (TabellaDellaFase == calcolata) return;
    calcolata = TabellaDellaFase;
    const auto& v = TabellaDellaFase->Valore;
    for (int c = 0; c < 2; c++) {
        int alto = 0, basso = 0, altoNemico = 0;
        for (int k = 0; k < NUMEROPEZZI; k++) {
            for (int s = 0; s < NUMEROCASE; s++) {
                if (v[c][k][s] > alto) alto = v[c][k][s];
                if (v[c][k][s] < basso) basso = v[c][k][s];
                if (v[1 - c][k][s] > altoNemico) altoNemico = v[1 - c][k][s];
            }
        }
        // The moved piece can go from the lowest value to the highest, even changing kind by
        // promotion, and a capture removes at most the enemy's highest. In the opening this is 10
        // + 10 + 10 = 30; in the middle game 20 + 10 + 20 = 50.
        GuadagnoMassimo[c] = alto - basso + altoNemico;
        for (int k = 0; k < NUMEROPEZZI; k++) {
            // Starts from a real entry and not from 0, because the masks are counted from the
            // kind's own minimum.
            int massimo = v[c][k][0], minimo = v[c][k][0];
            for (int s = 1; s < NUMEROCASE; s++) {
                if (v[c][k][s] > massimo) massimo = v[c][k][s];
                if (v[c][k][s] < minimo) minimo = v[c][k][s];
            }
            CaseSopra& sopra = Sopra[c][k];
            sopra.basso = minimo;
            sopra.alto = massimo;
            // The first mask holds all squares and the last, for the threshold massimo, none. A
            // kind that scores zero everywhere gets just these two. Entries past the last are not
            // cleared and may still hold another phase's masks, so a reader must stay within alto
            // - basso + 1.
            for (int i = 0; i < 66 && minimo + i - 1 <= massimo; i++) {
                std::uint64_t m = 0;
                for (int s = 0; s < NUMEROCASE; s++)
                    if (v[c][k][s] > minimo + i - 1) m |= std::uint64_t{1} << s;
                sopra.maschera[i] = m;
            }
        }
    }
}

// Summed afresh from the piece lists, White less Black. A White knight on square 27 (10) against a
// Black one on square 6 (-10) gives 20. The phase is tested first because it is used as an index.
int BilancioPosizionale() {
    if (faseGioco < FSAPERTURA || faseGioco > FSFINALE) return 0;
    const TabellaPosizionale& t = TabellePosizionali[faseGioco];
    int ValorePosizioneBianco = 0;
    int ValorePosizioneNero = 0;
    // UBPezziBia is the last used index, not a count, hence the <=; at -1 the list is empty and
    // adds nothing.
    for (int iPezzo = 0; iPezzo <= UBPezziBia; iPezzo++) {
        const int e = ArrPezziBia[iPezzo];
        ValorePosizioneBianco += t.Valore[BIANCO][TipoVoce(e)][CasaVoce(e)];
    }
    for (int iPezzo = 0; iPezzo <= UBPezziNeri; iPezzo++) {
        const int e = ArrPezziNeri[iPezzo];
        ValorePosizioneNero += t.Valore[NERO][TipoVoce(e)][CasaVoce(e)];
    }
    return ValorePosizioneBianco - ValorePosizioneNero;
}

// The same balance seen by the side to move: 20 for White becomes -20 when Black is to move.
// Material is not included.
int ValutaPosizione() {
    const int bilancio = BilancioPosizionale();
    return Turno == BIANCO ? bilancio : -bilancio;
}
