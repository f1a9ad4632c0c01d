// The engine's state: every structure back to its start.
#include "varesterne.h"

#include "generapseudo.h"
#include "utility.h"

void ReimpostaVariabili() {
    Globali.Posizione = StatoPosizione{};
    Globali.Pila = StatoPly{};
    Globali.Ricerca = StatoRicerca{};
    Globali.Valori = ValoriPerPly{};
    Globali.Gioco = StatoGioco{};
    Globali.Storia = StoriaPartita{};
    Canali = CanaliUscita{};
}

void ReimpostaStatoProcesso() {
    ReimpostaVariabili();
    ReimpostaGeneraPseudo();
    ImpostaSemeCasuale(1);  // the sequence of a generator never seeded
}
