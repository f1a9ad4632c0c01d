// The game record.
#include "storiaparita.h"

#include <ctime>

#include "generapseudo.h"
#include "xxx.h"

// Keeps the game record as parallel arrays that share one index, ContMossePartita, which names the
// newest entry. A reset leaves one entry in each array, and each added move appends one to all of
// them before the material totals are computed into the newest slot. The readers then index the
// arrays directly, so an index passed in must lie between 0 and ContMossePartita.
static unsigned int OraCorrente() { return static_cast<unsigned int>(std::time(nullptr)); }

void StoriaResetPartita() {
    faseGioco = FSAPERTURA;
    ContMossePartita = 0;
    ArrMossePartita.assign(1, structMossa{});
    ArrStoriaInfoArrocco.assign(1, 0);
    ArrTempoMossa.assign(1, OraCorrente());
    ArrStoriaLivello.assign(1, 0);
    ArrStoriaCapitaleBia.assign(1, 0);
    ArrStoriaCapitaleNero.assign(1, 0);
    InizializzaValorePezzi(2);
    StoriaCalcolaCapitalelev1();
}

// The totals are taken from the piece lists as they stand at the call, so the move must already be
// on the board if they are to describe the position after it.
void StoriaAggiungiMossa(structMossa Mossa, int InfoArrocco, int level) {
    ContMossePartita++;
    ArrMossePartita.push_back(Mossa);
    ArrStoriaLivello.push_back(level);
    ArrStoriaInfoArrocco.push_back(InfoArrocco);
    ArrTempoMossa.push_back(OraCorrente());
    // Placeholders: StoriaCalcolaCapitalelev1 overwrites the slot at ContMossePartita, which
    // therefore has to exist by then.
    ArrStoriaCapitaleBia.push_back(0);
    ArrStoriaCapitaleNero.push_back(0);
    StoriaCalcolaCapitalelev1();
}

void StoriaCalcolaCapitalelev1() {
    // The search's capture values at ply 1 (a king counts 1). They take their
    // ply from lev, which is put back afterwards.
    const int levPrima = lev;
    lev = 1;
    int nero = 0;
    int bianco = 0;
    // UBPezziNeri is the last used index, not a count, so -1 gives an empty loop and a total of 0.
    for (int i = 0; i <= UBPezziNeri; i++) nero += fValPz[TipoVoce(ArrPezziNeri[i])]();
    for (int i = 0; i <= UBPezziBia; i++) bianco += fValPz[TipoVoce(ArrPezziBia[i])]();
    lev = levPrima;
    ArrStoriaCapitaleNero[ContMossePartita] = nero;
    ArrStoriaCapitaleBia[ContMossePartita] = bianco;
}

int FncStoriaCapitaleTotale() {
    return ArrStoriaCapitaleBia[ContMossePartita] + ArrStoriaCapitaleNero[ContMossePartita];
}

// Positive when Turno is ahead: with totals of 30 for white and 27 for black, BIANCO gets 3 and
// the other side -3.
int StoriaCapitaleNettolev1(int Turno) {
    if (Turno == BIANCO)
        return ArrStoriaCapitaleBia[ContMossePartita] - ArrStoriaCapitaleNero[ContMossePartita];
    return ArrStoriaCapitaleNero[ContMossePartita] - ArrStoriaCapitaleBia[ContMossePartita];
}

structMossa StoriaUltimaMossa() { return ArrMossePartita[ContMossePartita]; }

// Points into the array itself, so it should not be held across a reset or an added move.
const structMossa* StoriaMossa(int Index) { return &ArrMossePartita[Index]; }

int StoriaNrMosse() { return ContMossePartita; }

int StoriaStausArrocco() { return ArrStoriaInfoArrocco[ContMossePartita]; }

// Needs Cont of at least 1, as the time is measured from the previous entry's stamp; for move 1
// that is the moment of the reset.
unsigned int TempoMossaSec(int Cont) {
    const double d = std::difftime(static_cast<std::time_t>(ArrTempoMossa[Cont]),
                                   static_cast<std::time_t>(ArrTempoMossa[Cont - 1]));
    // A clock set back between two moves counts as no time at all.
    if (d <= 0) return 0;
    return static_cast<unsigned int>(d);
}

float RetMediaTmp(int Cont) {
    if (Cont <= 2) return static_cast<float>(TempoMossaSec(Cont));
    // Wide enough for move times of a clock jumped by decades.
    long long somma = 0;
    int conta = 0;
    // Steps by two to stay with the side that played Cont: 5 averages moves 5, 3 and 1, while 6
    // averages 6, 4 and 2.
    for (int i = Cont; i >= 1; i -= 2) {
        somma += TempoMossaSec(i);
        conta++;
    }
    return static_cast<float>(somma) / static_cast<float>(conta);
}

int RetLivelloMosssa(int Cont) { return ArrStoriaLivello[Cont]; }
