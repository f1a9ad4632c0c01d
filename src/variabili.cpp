// The engine's state: every structure back to its start.
#include "varesterne.h"

#include <cstdlib>

#include "generapseudo.h"

void ReimpostaVariabili() {
    Motore.Posizione = StatoPosizione{};
    Motore.Pila = StatoPly{};
    Motore.Ricerca = StatoRicerca{};
    Motore.Valori = ValoriPerPly{};
    Motore.Gioco = StatoGioco{};
    Motore.Storia = StoriaPartita{};
    Canali = CanaliUscita{};
}

void ReimpostaStatoProcesso() {
    ReimpostaVariabili();
    ReimpostaGeneraPseudo();
    std::srand(1);  // the sequence of a generator never seeded
}
