// The trace file routines.
#include "filedebug.h"

#include <climits>

#include "interfacciamento.h"
#include "storiaparita.h"

void FileDebugElencoMosse(int ply) {
    if (fp == nullptr) return;
    std::fprintf(fp, "\n");
    std::fprintf(fp, " NrMosseLegali[lev=%d]= %d    ", ply, NrMosse[ply]);
    for (int i = 1; i <= NrMosse[ply]; i++) {
        const structMossa& m = Mosse[ply][i];
        if (m.EstMossa != 0) std::fprintf(fp, "%s", DaEstAStrEst(m.EstMossa));
        std::fprintf(fp, "%s %d   ", DaMossaAStringa(m, MODECODCOORD), m.ValoreNodo);
    }
    std::fprintf(fp, "\n\n");
}

void FileDebugElencoMosseLegali() { FileDebugElencoMosse(lev); }

void VisualizzaScacchiera() {
    if (fp == nullptr) return;
    // Letters on the left, each piece's index in its list on the right.
    for (int riga = 0; riga < CASEPERRIGA; riga++) {
        const int traversa = CASEPERRIGA - riga;
        std::fprintf(fp, "\n%d ", traversa);
        for (int col = 0; col < CASEPERRIGA; col++) {
            const int cella = Sc_P_C_CodP[riga * CASEPERRIGA + col];
            if (cella == CASVUOTO) std::fprintf(fp, " .");
            else std::fprintf(fp, " %c", DaPezzoColoreACodPVB(CodiceCella(cella)));
        }
        std::fprintf(fp, "\t\t");
        std::fprintf(fp, "%d ", traversa);
        for (int col = 0; col < CASEPERRIGA; col++) {
            const int cella = Sc_P_C_CodP[riga * CASEPERRIGA + col];
            if (cella == CASVUOTO) std::fprintf(fp, " .");
            else std::fprintf(fp, " %d", IndiceCella(cella));
        }
    }
    std::fprintf(fp, "\n\n   a b c d e f g h\t\t   a b c d e f g h\n");
    VisualizzaArrPezziBia();
    VisualizzaArrPezziNeri();
}

// Entries hold the kind without the colour, so both lists print lower-case letters.
void VisualizzaArrPezziBia() {
    if (fp == nullptr) return;
    std::fprintf(fp, "UBPezziBia = %d\t", UBPezziBia);
    std::fprintf(fp, "  ArrPezziBia[i]  Casa  Pezzo  \n");
    for (int i = 0; i <= UBPezziBia; i++)
        std::fprintf(fp, "[%d] %d %c\t", i, CasaVoce(ArrPezziBia[i]),
                     DaPezzoColoreACodPVB(TipoVoce(ArrPezziBia[i])));
    std::fprintf(fp, "\n");
}

void VisualizzaArrPezziNeri() {
    if (fp == nullptr) return;
    std::fprintf(fp, "UBPezziNeri = %d\t", UBPezziNeri);
    std::fprintf(fp, "  ArrPezziNeri[i]  Casa  Pezzo   \n");
    for (int i = 0; i <= UBPezziNeri; i++)
        std::fprintf(fp, "[%d] %d %c\t", i, CasaVoce(ArrPezziNeri[i]),
                     DaPezzoColoreACodPVB(TipoVoce(ArrPezziNeri[i])));
    std::fprintf(fp, "\n");
}

void FileDebugStoriaPartita(int ColoreProgramma) {
    if (fp == nullptr) return;
    const int N = StoriaNrMosse();
    std::fprintf(fp, "Storia partita   ");
    // Only the program's own moves carry a depth and a value; with no colour
    // assigned (VUOTO) every move does.
    for (int i = 1; i <= N; i++) {
        const structMossa* m = StoriaMossa(i);
        const char* testo = DaMossaAStringa(*m, MODECODCOORD);
        if (i % 2 == ColoreProgramma) std::fprintf(fp, "%d.%s  ", i, testo);
        else std::fprintf(fp, "%d.%s %d %d ", i, testo, RetLivelloMosssa(i), m->ValoreNodo);
    }
    std::fprintf(fp, "\nCapitale Schierato in Campo\n");
    for (int i = 1; i <= N; i++)
        std::fprintf(fp, "%d    ", ArrStoriaCapitaleBia[i] + ArrStoriaCapitaleNero[i]);
    std::fprintf(fp, "\n\tTempiMosse");
    for (int i = 1; i <= N; i++) std::fprintf(fp, "%d   ", static_cast<int>(TempoMossaSec(i)));
    std::fprintf(fp, "\n\tTempoMedioTEVRA millsec");
    // The product is taken in single precision, as the mean itself is; after a
    // clock jump of weeks it would not fit the int it is written as: clamped.
    for (int i = ColoreProgramma + 1; i <= N; i += 2) {
        const float ms = RetMediaTmp(i) * 1000.0f;
        std::fprintf(fp, "%d   ", ms >= 2147483648.0f ? INT_MAX : static_cast<int>(ms));
    }
    std::fprintf(fp, "\n\tStausArrocco = %d\n ", StoriaStausArrocco());
}
