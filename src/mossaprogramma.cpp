// The program's move.
#include "mossaprogramma.h"

#include <cstdio>
#include <ctime>

#include "filedebug.h"
#include "partita.h"
#include "ricerca.h"
#include "storiaparita.h"
#include "utility.h"
#include "varesterne.h"
#include "xxx.h"

int LimiteProfondita = 0;

void ImpostaFaseEProfondita() {
    if (StoriaNrMosse() > 11) faseGioco = FSMEDIOG;
    const int capitale = FncStoriaCapitaleTotale();
    if (capitale < 35000) faseGioco = FSFINALE;

    if (capitale < 19000)
        MaxLevel = 8;
    else if (capitale < 35000)
        MaxLevel = 7;
    else
        MaxLevel = StoriaNrMosse() < 2 ? 5 : 6;

    if (TracciaAttiva()) std::fprintf(fp, "\n\nCapitale = %d", capitale);

#ifdef TEVRA_FUZZ_PROFONDITA_MAX
    // Fuzz builds only: shallow searches, so that inputs run by the hundred a second.
    if (MaxLevel > TEVRA_FUZZ_PROFONDITA_MAX) MaxLevel = TEVRA_FUZZ_PROFONDITA_MAX;
#endif
    if (LimiteProfondita > 0 && MaxLevel > LimiteProfondita) MaxLevel = LimiteProfondita;
    level = MaxLevel;
    InizializzaValorePezzi(level);
}

namespace {

// The slots of all root moves that share the best value, in list order, in
// PosizMUV[1..n]; returns n.
int MiglioriRadice(int* PosizMUV) {
    int NrMosseUgualeVal = 0;
    valmax = -INFINITO;
    for (int iMossa = 1; iMossa <= NrMosse[1]; iMossa++) {
        const int v = Mosse[1][iMossa].ValoreNodo;
        if (v < valmax) continue;
        if (v == valmax) {
            NrMosseUgualeVal++;
            PosizMUV[NrMosseUgualeVal] = iMossa;
        } else {
            valmax = v;
            NrMosseUgualeVal = 1;
            PosizMUV[1] = iMossa;
        }
    }
    return NrMosseUgualeVal;
}

void GiocaComeProgramma(int Indice, char* CoordinateMossa) {
    p_Mossa = &Mosse[1][Indice];
    ValoreUltimaMossaTevra = p_Mossa->ValoreNodo;
    GiocaMossaRadice(Indice);

    std::snprintf(CoordinateMossa, 6, "%s", DaMossaDaEseguireAStringa());
    if (TracciaAttiva()) std::fprintf(fp, "\n TEVRA muove: %s\n", CoordinateMossa);
}

}  // namespace

int GeneraEdEseguiMossaProgramma(char* CoordinateMossa) {
    Turno = TurnoPartita;
    ImpostaFaseEProfondita();

    // Processor time on Linux; Windows' clock() counts wall time from the
    // start. Only the trace switch's report shows it.
    const std::clock_t istante1 = std::clock();
    RicorsioneManager();
    const std::clock_t istante2 = std::clock();
    if (fdp != 0 && FileUscita != nullptr)
        std::fprintf(FileUscita, "   tempo per esplorare %d ply = %ld\n", level,
                     static_cast<long>(istante2 - istante1));

    if (NrMosse[1] == 0) return FALSE;
    return GiocaMossaScelta(TRUE, CoordinateMossa);
}

EsitoRicerca CercaMossaProgramma(int profondita) {
    Turno = TurnoPartita;
    ImpostaFaseEProfondita();
    if (profondita > 0) {
        level = profondita > MAXLEV - 1 ? MAXLEV - 1 : profondita;
#ifdef TEVRA_FUZZ_PROFONDITA_MAX
        // Fuzz builds: a depth asked for is capped like the schedule's.
        if (level > TEVRA_FUZZ_PROFONDITA_MAX) level = TEVRA_FUZZ_PROFONDITA_MAX;
#endif
        InizializzaValorePezzi(level);
    }
    // The search shifts every value by the parent's running value and counts
    // material from the root: both are put back for the position's value.
    const int padre = StoriaUltimaMossa().ValoreNodo;
    const unsigned long long prima = ContaMosseRicerca;
    RicorsioneManager();

    EsitoRicerca e;
    e.abbandonata = RicercaAbbandonata;
    e.profondita = level;
    e.mosse = ContaMosseRicerca - prima;
    if (e.abbandonata) return e;
    e.nrMosse = NrMosse[1];
    if (e.nrMosse == 0) return e;
    static int PosizMUV[DIMLISTAMOSSE];
    MiglioriRadice(PosizMUV);
    e.migliore = PosizMUV[1];
    const int v = Mosse[1][e.migliore].ValoreNodo;
    e.valoreRadice = v;
    const long long assoluto = v < 0 ? -static_cast<long long>(v) : v;
    if (assoluto > VALOREBASEMATTO / 2) {
        // The mate table of this search says at which ply the mate falls.
        int ply = 1;
        for (int i = 1; i <= level; i++)
            if (ArrValoreMatto[i] == assoluto) {
                ply = i;
                break;
            }
        e.mattoInPly = v > 0 ? ply : -ply;
    } else if (v == ValoreStallo[1]) {
        // A stalemate in the line: a draw, whatever the material.
        e.valorePosizione = 0;
    } else {
        e.valorePosizione = v + padre + StoriaCapitaleNettolev1(Turno);
    }
    return e;
}

int GiocaMossaScelta(int aCaso, char* CoordinateMossa) {
    if (NrMosse[1] == 0) return FALSE;
    // All root moves sharing the best value, in list order.
    static int PosizMUV[DIMLISTAMOSSE];
    const int NrMosseUgualeVal = MiglioriRadice(PosizMUV);
    const int Indice = PosizMUV[aCaso != FALSE ? RetRandom(NrMosseUgualeVal) : 1];
    GiocaComeProgramma(Indice, CoordinateMossa);
    return TRUE;
}
