// Attack tests: does a side attack the other side's king?
#include "attacchi.h"

#include "generapseudo.h"
#include "lato.h"

namespace {

// Does the piece of kind `tipo` on s attack the king coded `reBersaglio`?
template <int Colore>
bool Attacca(int s, int tipo) {
    // CodiceCella drops the list index and keeps kind and colour, so one comparison recognises the
    // enemy king without knowing its square.
    constexpr int reBersaglio = Colore == BIANCO ? RENERO : REBIANCO;
    auto passi = [&](const int* delta, const int* direzioni) {
        const int possibili = direzioni[s];
        // The mask bit is tested first: when it is clear the step has no target on the board, and
        // the && keeps that cell from being read.
        for (int d = 0; d < 8; d++)
            if ((possibili & (1 << d)) && CodiceCella(Sc_P_C_CodP[s + delta[d]]) == reBersaglio)
                return true;
        return false;
    };
    auto scorri = [&](const int* delta, const int* direzioni, int nDirezioni) {
        for (int d = 0; d < nDirezioni; d++) {
            const int bit = 1 << d;
            // The mask is read again on each square reached, so the slide ends at the board's
            // edge: a rook three squares from it takes at most three steps.
            for (int a = s; direzioni[a] & bit;) {
                a += delta[d];
                const int cella = Sc_P_C_CodP[a];
                // Tested before the blocker, because the king's cell is not empty either and would
                // end the slide unseen.
                if (CodiceCella(cella) == reBersaglio) return true;
                if (cella != CASVUOTO) break;
            }
        }
        return false;
    };
    switch (tipo) {
        case PZDONNA: return scorri(DeltaCasa_Donna, DirezioniPossibili_Donna, 8);
        case PZALFIERE: return scorri(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4);
        case PZTORRE: return scorri(DeltaCasa_Torre, DirezioniPossibili_Torre, 4);
        case PZCAVALLO: return passi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo);
        case PZPEDONE: {
            using L = Lato<Colore>;
            // The low three bits are the column. Without the column tests a capture from an edge
            // file would wrap round to the opposite edge.
            const int colonna = s & 7;
            return (colonna != L::colonnaSenzaPresa1 &&
                    CodiceCella(Sc_P_C_CodP[s + L::presa1]) == reBersaglio) ||
                   (colonna != L::colonnaSenzaPresa2 &&
                    CodiceCella(Sc_P_C_CodP[s + L::presa2]) == reBersaglio);
        }
        default: return false;  // a king never counts as giving check
    }
}

// The named tests may be called on any square: a pawn on its own last row,
// where none can stand, attacks nothing (its targets would be off the board).
template <int Colore, int Tipo>
int ScaccoDalleVariabili() {
    // The shift by three gives the row: a8 is square 0, so squares 0 to 7 all give row 0, where
    // white pawns arrive.
    if (Tipo == PZPEDONE && (CasaPartenza >> 3) == Lato<Colore>::rigaArrivo) return FALSE;
    return Attacca<Colore>(CasaPartenza, Tipo) ? TRUE : FALSE;
}

// Walks the side's piece list and stops at the first attacker. CasaPartenza and PzPezzoMosso are
// overwritten on the way: they end up naming the attacker or, when there is none, the last entry
// walked.
template <int Colore>
int Scacco() {
    const int* pezzi = Lato<Colore>::Pezzi();
    const int ub = Lato<Colore>::Ub();
    for (int i = 0; i <= ub; i++) {
        CasaPartenza = CasaVoce(pezzi[i]);
        PzPezzoMosso = TipoVoce(pezzi[i]);
        if (Attacca<Colore>(CasaPartenza, PzPezzoMosso)) return TRUE;
    }
    return FALSE;
}

}  // namespace

int ScaccoDonnaBianco() { return ScaccoDalleVariabili<BIANCO, PZDONNA>(); }
int ScaccoAlfiereBianco() { return ScaccoDalleVariabili<BIANCO, PZALFIERE>(); }
int ScaccoTorreBianco() { return ScaccoDalleVariabili<BIANCO, PZTORRE>(); }
int ScaccoCavalloBianco() { return ScaccoDalleVariabili<BIANCO, PZCAVALLO>(); }
int ScaccoPedoneBianco() { return ScaccoDalleVariabili<BIANCO, PZPEDONE>(); }
int ScaccoDonnaNero() { return ScaccoDalleVariabili<NERO, PZDONNA>(); }
int ScaccoAlfiereNero() { return ScaccoDalleVariabili<NERO, PZALFIERE>(); }
int ScaccoTorreNero() { return ScaccoDalleVariabili<NERO, PZTORRE>(); }
int ScaccoCavalloNero() { return ScaccoDalleVariabili<NERO, PZCAVALLO>(); }
int ScaccoPedoneNero() { return ScaccoDalleVariabili<NERO, PZPEDONE>(); }
int ScaccoReRetFalse() { return FALSE; }

// The order must follow the kind codes, not the definitions above: the rook's code is 3, so its
// test stands fourth. The king's slot holds a real function, so a call by kind needs no special
// case.
const FncPezzo fscb[NUMEROPEZZI] = {ScaccoDonnaBianco,   ScaccoPedoneBianco,  ScaccoAlfiereBianco,
                                    ScaccoTorreBianco,   ScaccoCavalloBianco, ScaccoReRetFalse};
const FncPezzo fscn[NUMEROPEZZI] = {ScaccoDonnaNero, ScaccoPedoneNero,  ScaccoAlfiereNero,
                                    ScaccoTorreNero, ScaccoCavalloNero, ScaccoReRetFalse};

int ScaccoBianchi() { return Scacco<BIANCO>(); }
int ScaccoNeri() { return Scacco<NERO>(); }
