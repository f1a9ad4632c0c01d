// The opponent's move: a typed word matched against the legal moves.
#include "mossaavversario.h"

#include <cstdio>
#include <cstring>

#include "filedebug.h"
#include "interfacciamento.h"
#include "partita.h"
#include "varesterne.h"

namespace {

// The longest word that can name a move.
constexpr std::size_t LUNGHEZZAMAXPAROLA = 255;

}  // namespace

const char* (*ParolaDaMosseLegali)(const char* parola) = nullptr;

int SeLegaleEseguiMossaAvversario(const char* Input) {
    // The legality search runs for every word, even one that cannot match: it
    // shifts the ordering squares and may reorder the piece lists, and later
    // choices of the program depend on both.
    ElencaMosseLegali();

    if (NrMosse[1] == 0 && FileUscita != nullptr)
        std::fprintf(FileUscita, "nessuna mossa legale per la posizione del giocatore avversario\n");

    if (TracciaAttiva()) {
        std::fprintf(fp, "Elenco mosse legali per l'avversario\n");
        FileDebugElencoMosse(1);
    }

    if (ParolaDaMosseLegali != nullptr) Input = ParolaDaMosseLegali(Input);

    // Squares are validated: anything but a file a-h and a rank 1-8 names no square.
    const std::size_t lunghezza = std::strlen(Input);
    int Da = -1;
    int A = -1;
    if (lunghezza >= 4 && lunghezza <= LUNGHEZZAMAXPAROLA) {
        Da = DaCoordinateACasa(Input[0], Input[1]);
        A = DaCoordinateACasa(Input[2], Input[3]);
    }
    const char promozione = lunghezza >= 5 ? Input[4] : '\0';
    if (Da < 0 || A < 0) return FALSE;

    for (int iMossa = 1; iMossa <= NrMosse[1]; iMossa++) {
        const structMossa& m = Mosse[1][iMossa];
        if (m.CasPart != Da || m.CasDest != A) continue;
        if (m.EstMossa == ESTPROMCAV) {
            if (fp != nullptr) std::fprintf(fp, "\navversario muove: %s\n", Input);
            if (promozione != 'n') continue;
        } else if (m.EstMossa == ESTPROMDONNA) {
            // Only 'q' or no letter ask for the queen; any other letter names
            // no move the program knows.
            if (promozione != 'q' && promozione != '\0') continue;
        }

        GiocaMossaRadice(iMossa);
        if (ForceMode == FALSE && ColoreProgramma == VUOTO) ColoreProgramma = TurnoPartita;
        return TRUE;
    }
    return FALSE;
}

int SeLegaleEseguiSottopromozione(const char* Input) {
    if (std::strlen(Input) != 5 || (Input[4] != 'r' && Input[4] != 'b')) return FALSE;
    const int Da = DaCoordinateACasa(Input[0], Input[1]);
    const int A = DaCoordinateACasa(Input[2], Input[3]);
    if (Da < 0 || A < 0) return FALSE;
    ElencaMosseLegali();
    for (int iMossa = 1; iMossa <= NrMosse[1]; iMossa++) {
        structMossa& m = Mosse[1][iMossa];
        if (m.CasPart != Da || m.CasDest != A || m.EstMossa != ESTPROMDONNA) continue;
        // The legal queen promotion on these squares, turned into the piece
        // asked for; its running value counts that piece instead of a queen.
        const bool torre = Input[4] == 'r';
        const int guadagno = (torre ? ArrValoreTorre[1] : ArrValoreAlfiere[1]) - ArrValorePedone[1];
        m.ValoreNodo -= ArrValorePedPromD[1] - guadagno;
        m.EstMossa = torre ? ESTPROMTORRE : ESTPROMALFIERE;
        GiocaMossaRadice(iMossa);
        if (ForceMode == FALSE && ColoreProgramma == VUOTO) ColoreProgramma = TurnoPartita;
        return TRUE;
    }
    return FALSE;
}
