// The search: a non-recursive alpha-beta walk over the ply stack.
//
// The loop has three ways on: down (make the next move of the ply), a leaf
// scored, and a ply finished (its value backed up to the move that led to it).
// Each step moves lev, levm1 and Turno together.
#include "ricerca.h"

#include <cstdio>
#include <limits>

#include "eseguimossaannullamossa.h"
#include "filedebug.h"
#include "foglia.h"
#include "ultimoply.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "penultimo.h"
#include "storiaparita.h"
#include "xxx.h"

namespace {

void OrdinaPerTurno() {
    if (Turno == NERO)
        OrdinaNeri();
    else
        OrdinaBianchi();
}

// Drops the current move of ply k: the last of the list takes its place.
void ScartaMossa(int k) {
    Mosse[k][Z[k]] = Mosse[k][NrMosse[k]];
    NrMosse[k]--;
    Z[k]--;
}

// Brings the piece on the ply's ordering square to index 0 of its list, when
// one of the side (its colour bits `propri`) stands there: the square's cell
// names its index.
void OrdinaLista(int* ArrPezzi, int propri, int CasaPForte) {
    const int cellaForte = Sc_P_C_CodP[CasaPForte];
    if ((cellaForte & MASCHERACOLORE) != propri) return;
    const int irPezzo = IndiceCella(cellaForte);
    const int CasaPI_0 = CasaVoce(ArrPezzi[0]);
    Sc_P_C_CodP[CasaPForte] = CambiaIndice(cellaForte, 0);
    Sc_P_C_CodP[CasaPI_0] = CambiaIndice(Sc_P_C_CodP[CasaPI_0], irPezzo);
    const int tempPezzo = ArrPezzi[0];
    ArrPezzi[0] = ArrPezzi[irPezzo];
    ArrPezzi[irPezzo] = tempPezzo;
}

// The walk down the ply stack. The current ply and its side to move live in
// registers here (what lev and Turno say between searches; levm1 is always
// ply - 1); every step below moves the two together.
struct Cammino {
    int ply;
    int turno;
    unsigned long long mosse;
    // The targets of the other side's pieces at the ply before the last but
    // one, worked out once for the counts after all its moves from its second
    // on (many nodes are cut after their first); a generation there starts a
    // new node.
    BersagliPadre bersagli{};
    int contiNodo = 0;  // the node's moves counted so far, up to 2
    // The ply before the last but one, its moves stored as its walk needs them.
    ListaPigra<BIANCO> pigraBianca{};
    ListaPigra<NERO> pigraNera{};

    BersagliPadre* Bersagli() {
        if (contiNodo == 2) return &bersagli;
        if (contiNodo++ == 0) return nullptr;
        PreparaBersagliPadre(turno ^ 1, ply + 1, bersagli);
        return &bersagli;
    }

    // Makes the next move of the ply and goes one ply down. `Lato`, when
    // given, is the side to move (turno), known where the walk is compiled.
    template <int Lato = -1>
    [[gnu::always_inline]] const structMossa& Scendi() {
        const structMossa& m = Mosse[ply][++Z[ply]];
        if constexpr (Lato < 0)
            EseguiMossaPly(turno, m, ply);
        else
            mossa::Esegui<Lato>(m, ply);
        mosse++;
        ply++;
        turno ^= 1;
        return m;
    }

    // Goes one ply up and takes back the move that led down (`Lato`, when
    // given, the side that made it).
    template <int Lato = -1>
    [[gnu::always_inline]] void Risali() {
        ply--;
        turno ^= 1;
        if constexpr (Lato < 0)
            TornaIndietroMossaPly(turno, Mosse[ply][Z[ply]]);
        else
            mossa::TornaIndietro<Lato>(Mosse[ply][Z[ply]]);
    }

    // The move just made left its king capturable: back up, take it back, drop it.
    template <int Lato = -1>
    void Taglia() {
        Risali<Lato>();
        ScartaMossa(ply);
    }

    void Ordina() {
        if (turno == NERO)
            OrdinaLista(ArrPezziNeri, CASCOLORENERO, ArrOrdPezzCasPart[ply]);
        else
            OrdinaLista(ArrPezziBia, CASCOLOREBIANCO, ArrOrdPezzCasPart[ply]);
    }

    // The moves of the ply lead to leaves: all counted without being made
    // (what making them and taking them back would change is done all the same).
    void Foglie() { mosse += ContaFoglie(turno, ply); }

    // Every move of the ply (> 1) has been tried: its value goes to the move of
    // the parent ply that led here, or, with no move at all, mate or stalemate does.
    // True when the parent ply's move was dropped, which leaves ply - 2.
    // `Lato`, when given, is the side to move on this ply.
    template <int Lato = -1>
    [[gnu::always_inline]] bool ChiudiPly() {
        constexpr int padre = Lato < 0 ? -1 : 1 - Lato;
        const int c = ply;
        const int p = c - 1;
        if (NrMosse[c] > 0) {
            if (-ArrValMax[c] > ArrValMax[p]) {
                ArrValMax[p] = -ArrValMax[c];
                ArrOrdPezzCasPart[p] = Mosse[p][Z[p]].CasPart;
            }
            Mosse[p][Z[p]].ValoreNodo = -ArrValMax[c];
        } else if ((turno == NERO ? ScaccoBianchi() : ScaccoNeri()) != FALSE) {
            // Mate: nothing else at the parent ply needs searching.
            ArrValMax[p] = ArrValoreMatto[p];
            Mosse[p][1] = Mosse[p][Z[p]];
            Mosse[p][1].ValoreNodo = ArrValoreMatto[p];
            NrMosse[p] = 1;
            Z[p] = 1;
            ArrOrdPezzCasPart[p] = Mosse[p][1].CasPart;
        } else {
            const int ValStallo = ValoreStallo[p];
            if (ArrValMax[p] < ValStallo) ArrValMax[p] = ValStallo;
            Mosse[p][Z[p]].ValoreNodo = ValStallo;
        }
        ArrValMax[c] = -INFINITO;

        // The move of ply g that led to p cannot beat the best of its ply: drop it.
        const int g = p - 1;
        if (p > 1 && Z[g] > 1 && -ArrValMax[p] <= ArrValMax[g]) {
            ArrValMax[p] = -INFINITO;
            Risali<padre>();
            Z[p] = 0;
            NrMosse[p] = 0;
            Taglia<Lato>();
            return true;
        }
        Risali<padre>();
        return false;
    }

    // The generated list of the ply before the last but one, in slot order:
    // an illegal move's slot takes the list's last record, tried next.
    struct ListaGenerata {
        int q;
        int Prossima() const { return Z[q] < NrMosse[q] ? Z[q] + 1 : 0; }
        int Avanti() const { return Prossima(); }
        int Indietro() {
            ScartaMossa(q);
            return Prossima();
        }
        void Fine(bool) const {}
    };

    // Its moves from a ListaPigra instead, in the same order.
    template <int Lato>
    struct ListaPigraPly {
        ListaPigra<Lato>& lista;
        int q;
        // A mate copied the move to slot 1, where the ply's list now ends.
        int Avanti() { return NrMosse[q] == 1 ? 0 : lista.Avanti(); }
        int Indietro() { return lista.Indietro(); }
        // All tried: whether one was legal is what closing the ply reads.
        void Fine(bool legale) const {
            NrMosse[q] = legale ? 1 : 0;
            Z[q] = NrMosse[q];
        }
    };

    // Every move of the ply before the last but one (this ply) from `fonte`,
    // the first in slot `indice`: each made, the ply it leads to generated
    // and counted at once, its value backed up, and the move taken back, in
    // one tight loop. Ends with the ply exhausted (true), its parent's move
    // dropped (true, two plies up), or the search abandoned (false).
    template <int Lato, class Fonte>
    [[gnu::always_inline]] bool PlyPenultimo(Fonte& fonte, int indice, unsigned long long& prossimoControllo,
                                             unsigned long long passo) {
        const int q = ply;
        // At or below the best of the ply above (from its second move on), a
        // value of the ply counted next drops the move of the ply above and
        // sets this ply's ordering square the same whatever it is (ChiudiPly,
        // where this ply's best is still below minus that best): the counts
        // need not tell such values apart.
        const int pavimento = q > 1 && Z[q - 1] > 1 ? ArrValMax[q - 1] : -INFINITO;
        bool legale = false;
        while (indice > 0) {
            if (mosse >= prossimoControllo) {
                prossimoControllo = mosse + passo;
                if (ControlloRicerca(mosse)) return false;
            }
            BersagliPadre* prima = Bersagli();
            Z[q] = indice - 1;
            const structMossa& m = Scendi<Lato>();
            // Its best value matters only while it is below minus this ply's
            // best: from there on this ply's best and ordering square stay
            // as they are, and the value of this ply's move is read no more
            // (below ply 1; the root's values are the result).
            const int bastante = q > 1 ? -ArrValMax[q] : INFINITO;
            unsigned long long contate = 0;
            if (ContaUltimoPly(1 - Lato, ply, m, contate, bastante, prima, pavimento) != FALSE) {
                Risali<Lato>();
                indice = fonte.Indietro();
                continue;
            }
            mosse += contate;
            // The count leaves nothing to walk on the ply it counted.
            Z[ply] = 0;
            legale = true;
            if (ChiudiPly<1 - Lato>()) return true;
            indice = fonte.Avanti();
        }
        fonte.Fine(legale);
        return true;
    }

    // The ply walked over its generated list.
    template <int Lato>
    [[gnu::noinline]] bool PlyGenerato(unsigned long long& prossimoControllo, unsigned long long passo) {
        ListaGenerata fonte{ply};
        return PlyPenultimo<Lato>(fonte, fonte.Prossima(), prossimoControllo, passo);
    }

    // What PlyPigro tells the walk.
    enum Esito { GENERA, RIFIUTATA, FATTA, ABBANDONATA };

    // The ply just reached by `padre` (Lato to move), its moves taken from a
    // ListaPigra in the order the walk over the generated list would take
    // them; each record is made where the ListaPigra stored it (Z points
    // there). GENERA leaves the ply to the generator and the loop above;
    // RIFIUTATA, the generation would refuse `padre`; FATTA, the ply is done
    // (its counters say whether it had a legal move) or its parent's move
    // dropped (two plies up); ABBANDONATA, the search is abandoned.
    template <int Lato>
    [[gnu::noinline]] Esito PlyPigro(const structMossa& padre, unsigned long long& prossimoControllo,
                                     unsigned long long passo) {
        const int q = ply;
        ListaPigra<Lato>& lista = [this]() -> ListaPigra<Lato>& {
            if constexpr (Lato == NERO)
                return pigraNera;
            else
                return pigraBianca;
        }();
        const int apertura = lista.Apri(q, padre);
        if (apertura == LISTAPIENA) return GENERA;
        if (apertura != FALSE) {
            NrMosse[q] = 0;
            return RIFIUTATA;
        }
        const int indice = lista.Primo();
        // With no move at all closing the ply finds mate or stalemate. While
        // walked the count stands above any list's, so that a mate's copy
        // (ChiudiPly, which sets it to 1) shows.
        NrMosse[q] = indice > 0 ? DIMLISTAMOSSE : 0;
        ListaPigraPly<Lato> fonte{lista, q};
        return PlyPenultimo<Lato>(fonte, indice, prossimoControllo, passo) ? FATTA : ABBANDONATA;
    }
};

}  // namespace

bool (*ControlloRicerca)(unsigned long long mosseFatte) = nullptr;
bool RicercaAbbandonata = false;
bool PenultimoPigro = true;
void (*FiltroRadice)() = nullptr;

void CutOff() {
    lev--;
    levm1 = lev - 1;
    Turno ^= 1;
    if (Turno == NERO)
        TornaIndietroNero();
    else
        TornaIndietroBianco();
    ScartaMossa(lev);
}

void OrdinaBianchi() { OrdinaLista(ArrPezziBia, CASCOLOREBIANCO, ArrOrdPezzCasPart[lev]); }

void OrdinaNeri() { OrdinaLista(ArrPezziNeri, CASCOLORENERO, ArrOrdPezzCasPart[lev]); }

void RicorsioneManager() {
    if (TracciaAttiva()) std::fprintf(fp, "\n\nStart Ricerca level =%d\n", level);
    const int levelm2 = level - 2;
    // A move made reaches ply 2 at least: 0 leaves every ply to the generator.
    const int plyPigro = PenultimoPigro ? levelm2 : 0;
    const int Val = StoriaCapitaleNettolev1(Turno) + ValoreUltimaMossaTevra;
    for (int i = 0; i < MAXLEV; i++) {
        Z[i] = 0;
        ArrValMax[i] = -INFINITO;
        // The square found two plies deeper last time serves this ply now.
        if (i <= MAXLEV - 3) ArrOrdPezzCasPart[i] = ArrOrdPezzCasPart[i + 2];
        ValoreStallo[i] = (i % 2 == 0) ? Val : -Val;
    }
    Mosse[0][0] = StoriaUltimaMossa();
    ArrInfoArrocco[1] = StoriaStausArrocco();
    lev = 1;
    levm1 = 0;
    // What the makes keep up to date through the walk: the bit sets the leaf
    // reads, and the positional balance in the phase of this search.
    CostruisciInsiemi();
    PreparaBilancioPosizionale(1);
    OrdinaPerTurno();
    GeneraPly(Turno, 1, Mosse[0][0]);
    if (FiltroRadice != nullptr) FiltroRadice();

    // The check is one compare per move made outside the leaf loop; without a
    // checker the threshold is never reached.
    constexpr unsigned long long PASSOCONTROLLO = 1024;
    unsigned long long prossimoControllo =
        ControlloRicerca != nullptr ? PASSOCONTROLLO : std::numeric_limits<unsigned long long>::max();
    RicercaAbbandonata = false;

    Cammino c{1, Turno, 0};
    for (;;) {
        if (Z[c.ply] < NrMosse[c.ply] && c.ply + 1 >= level) {
            c.Foglie();
            continue;
        }
        // Every leaf is counted by Foglia above, whatever the depth: a move is
        // made only when its ply + 1 < level, so the ply it leads to is never a
        // leaf and is always generated in full.
        if (Z[c.ply] < NrMosse[c.ply]) {
            if (c.ply + 2 >= level) {
                // The ply before the leaves is generated and counted at once.
                const bool finito = c.turno == NERO ? c.PlyGenerato<NERO>(prossimoControllo, PASSOCONTROLLO)
                                                    : c.PlyGenerato<BIANCO>(prossimoControllo, PASSOCONTROLLO);
                if (!finito) {
                    RicercaAbbandonata = true;
                    break;
                }
                continue;
            }
            if (c.mosse >= prossimoControllo) {
                prossimoControllo = c.mosse + PASSOCONTROLLO;
                if (ControlloRicerca(c.mosse)) {
                    RicercaAbbandonata = true;
                    break;
                }
            }
            const structMossa& m = c.Scendi();
            if (c.ply <= levelm2) c.Ordina();
            c.contiNodo = 0;
            if (c.ply == plyPigro) {
                const Cammino::Esito esito = c.turno == NERO
                                                 ? c.PlyPigro<NERO>(m, prossimoControllo, PASSOCONTROLLO)
                                                 : c.PlyPigro<BIANCO>(m, prossimoControllo, PASSOCONTROLLO);
                if (esito == Cammino::ABBANDONATA) {
                    RicercaAbbandonata = true;
                    break;
                }
                if (esito == Cammino::RIFIUTATA) c.Taglia();
                if (esito != Cammino::GENERA) continue;
            }
            if (GeneraPly(c.turno, c.ply, m) != FALSE) c.Taglia();
            continue;
        }
        Z[c.ply] = 0;
        if (c.ply <= 1) break;
        c.ChiudiPly();
    }
    lev = c.ply;
    levm1 = lev - 1;
    Turno = c.turno;
    ContaMosseRicerca += c.mosse;
}
