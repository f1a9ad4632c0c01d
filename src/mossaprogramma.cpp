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

    // All root moves sharing the best value, in list order.
    static int PosizMUV[DIMLISTAMOSSE];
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
    const int Indice = PosizMUV[RetRandom(NrMosseUgualeVal)];

    p_Mossa = &Mosse[1][Indice];
    ValoreUltimaMossaTevra = p_Mossa->ValoreNodo;
    GiocaMossaRadice(Indice);

    std::snprintf(CoordinateMossa, 6, "%s", DaMossaDaEseguireAStringa());
    if (TracciaAttiva()) std::fprintf(fp, "\n TEVRA muove: %s\n", CoordinateMossa);
    return TRUE;
}
