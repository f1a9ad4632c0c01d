// What the fuzz targets of the engine share: the start of each input, the
// "k-th legal move" word, and the checks made before every command.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "generapseudo.h"
#include "interfacciamento.h"
#include "storiaparita.h"
#include "utility.h"
#include "strumenti.h"
#include "varesterne.h"

namespace fuzz {

// A move token reaches the loop as the word "#xx" (xx: the token in hex). The
// intake, once its legality search has listed the legal moves of the side to
// move, hands the word here and matches the (xx mod n)-th of them instead: no
// search of our own and no copy of the game per token.
inline const char* ParolaMossaK(const char* parola) {
    static std::string testo;
    unsigned k = 0;
    if (std::strlen(parola) != 3 || parola[0] != '#' || std::sscanf(parola + 1, "%2x", &k) != 1 ||
        NrMosse[1] <= 0)
        return parola;
    const int i = 1 + static_cast<int>(k % static_cast<unsigned>(NrMosse[1]));
    testo = DaMossaAStringa(Mosse[1][i], MODECOORD);
    return testo.c_str();
}

// The process as it starts (ReimpostaStatoProcesso), but for the move lists:
// the program itself never clears them (a new game leaves them as they are),
// and clearing 300 KB per input is the one cost that does not shrink with it.
inline void ReimpostaTranneListe() {
    struct Parti {
        StatoPosizione a;
        StatoPly b;
        StatoRicerca c;
        ValoriPerPly d;
        StatoGioco e;
        StoriaPartita f;
    };
    static_assert(sizeof(StatoMotore) == sizeof(Parti), "a part of the engine's state this reset misses");
    static_assert(offsetof(StatoPly, Mosse) == 0 && std::is_trivially_copyable_v<StatoPly>,
                  "the move lists lead the ply stack");
    static const StatoPly inizio{};
    constexpr std::size_t liste = sizeof inizio.Mosse;
    std::memcpy(reinterpret_cast<char*>(&Globali.Pila) + liste,
                reinterpret_cast<const char*>(&inizio) + liste, sizeof(StatoPly) - liste);
    Globali.Posizione = StatoPosizione{};
    Globali.Ricerca = StatoRicerca{};
    Globali.Valori = ValoriPerPly{};
    Globali.Gioco = StatoGioco{};
    Globali.Storia = StoriaPartita{};
    Canali = CanaliUscita{};
    ReimpostaGeneraPseudo();
    ImpostaSemeCasuale(1);
}

inline void Controlla() {
    std::string errore;
    // Kings are never captured in play: both stay on the board. The castling
    // word of the game keeps no right whose king or rook has left home.
    if (!VerificaInvarianti(StoriaStausArrocco(), &errore) || !VerificaRe(&errore)) {
        std::fprintf(stderr, "invariant broken: %s\n", errore.c_str());
        std::abort();
    }
    const bool turnoOk = TurnoPartita == BIANCO || TurnoPartita == NERO;
    const bool coloreOk = ColoreProgramma == BIANCO || ColoreProgramma == NERO || ColoreProgramma == VUOTO;
    const bool storiaOk = ContMossePartita >= 0 &&
                          static_cast<size_t>(ContMossePartita) + 1 == ArrMossePartita.size();
    if (!turnoOk || !coloreOk || !storiaOk) {
        std::fprintf(stderr, "state broken: turn %d colour %d record %d/%zu\n", TurnoPartita,
                     ColoreProgramma, ContMossePartita, ArrMossePartita.size());
        std::abort();
    }
}


}  // namespace fuzz
