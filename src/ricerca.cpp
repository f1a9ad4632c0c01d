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
    // on (many nodes are cut after their first; PlyPenultimo moves this to
    // the first where none can be); a generation there starts a new node.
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

    // Ply `ply`, its move taken back, is left empty and the move of the ply
    // above that led to it dropped (Battuta): ply - 1 next. `Lato`, when
    // given, is the side that made that move.
    template <int Lato = -1>
    [[gnu::always_inline]] void Lascia() {
        ArrValMax[ply] = -INFINITO;
        Z[ply] = 0;
        NrMosse[ply] = 0;
        Taglia<Lato>();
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

    // Every move of ply c = p + 1 (> 1) has been tried, `lato` to move there:
    // its value goes to the move `m` of ply p that led to it (slot Z[p]) and
    // to the best of ply p, `massimo`, kept in ArrValMax[p] too; with no move
    // at all, mate or stalemate does. True on mate: m is copied to slot 1,
    // where ply p's list now ends.
    [[gnu::always_inline]] static bool Riporta(int lato, int p, structMossa& m, int& massimo) {
        const int c = p + 1;
        bool matto = false;
        if (NrMosse[c] > 0) {
            const int valore = -ArrValMax[c];
            if (valore > massimo) {
                massimo = valore;
                ArrValMax[p] = valore;
                ArrOrdPezzCasPart[p] = m.CasPart;
            }
            m.ValoreNodo = valore;
        } else if ((lato == NERO ? ScaccoBianchi() : ScaccoNeri()) != FALSE) {
            // Mate: nothing else at ply p needs searching.
            massimo = ArrValoreMatto[p];
            ArrValMax[p] = massimo;
            Mosse[p][1] = m;
            Mosse[p][1].ValoreNodo = massimo;
            NrMosse[p] = 1;
            Z[p] = 1;
            ArrOrdPezzCasPart[p] = Mosse[p][1].CasPart;
            matto = true;
        } else {
            const int ValStallo = ValoreStallo[p];
            if (massimo < ValStallo) {
                massimo = ValStallo;
                ArrValMax[p] = ValStallo;
            }
            m.ValoreNodo = ValStallo;
        }
        ArrValMax[c] = -INFINITO;
        return matto;
    }

    // Whether the move of ply p - 1 that led to ply p can be dropped: from
    // that ply's second move on, below ply 1.
    static bool Tagliabile(int p) { return p > 1 && Z[p - 1] > 1; }

    // It is dropped when ply p's best, `massimo`, leaves it at or below
    // `sopra`, the best of its ply so far.
    static bool Battuta(bool tagliabile, int massimo, int sopra) { return tagliabile && -massimo <= sopra; }

    // Every move of the ply (> 1) has been tried: Riporta, and the parent
    // ply's move dropped when Battuta says so, which leaves ply - 2 (true).
    // `Lato`, when given, is the side to move on this ply.
    template <int Lato = -1>
    [[gnu::always_inline]] bool ChiudiPly() {
        constexpr int padre = Lato < 0 ? -1 : 1 - Lato;
        const int p = ply - 1;
        Riporta(Lato < 0 ? turno : Lato, p, Mosse[p][Z[p]], ArrValMax[p]);
        if (Battuta(Tagliabile(p), ArrValMax[p], ArrValMax[p - 1])) {
            Risali<padre>();
            Lascia<Lato>();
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
        int Avanti() { return lista.Avanti(); }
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
        constexpr int figlio = 1 - Lato;
        // The walk's state stays in locals (the count it calls could change
        // any global as far as the compiler knows); the ply's fields, ply and
        // turno, stay at this ply.
        const int q = ply;
        structMossa* const lista = Mosse[q];
        const bool tagliabile = Tagliabile(q);
        const int sopra = ArrValMax[q - 1];
        // At or below the best of the ply above, a value of the ply counted
        // next drops the move of the ply above and sets this ply's ordering
        // square the same whatever it is (Battuta, where this ply's best is
        // still below minus that best): the counts need not tell such values
        // apart.
        const int pavimento = tagliabile ? sopra : -INFINITO;
        int massimo = ArrValMax[q];
        // With no cut to come from the ply above every move of the node is
        // counted: the targets serve from its first.
        if (!tagliabile && contiNodo == 0) contiNodo = 1;
        unsigned long long fatte = mosse;
        bool legale = false;
        while (indice > 0) {
            if (fatte >= prossimoControllo) {
                prossimoControllo = fatte + passo;
                if (ControlloRicerca(fatte)) {
                    mosse = fatte;
                    return false;
                }
            }
            BersagliPadre* prima = Bersagli();
            Z[q] = indice;
            structMossa& m = lista[indice];
            mossa::Esegui<Lato>(m, q);
            fatte++;
            // Its best value matters only while it is below minus this ply's
            // best: from there on this ply's best and ordering square stay
            // as they are, and the value of this ply's move is read no more
            // (below ply 1; the root's values are the result).
            const int bastante = q > 1 ? -massimo : INFINITO;
            unsigned long long contate = 0;
            if (ContaUltimoPly(figlio, q + 1, m, contate, bastante, prima, pavimento) != FALSE) {
                mossa::TornaIndietro<Lato>(m);
                indice = fonte.Indietro();
                continue;
            }
            fatte += contate;
            // The count leaves nothing to walk on the ply it counted.
            Z[q + 1] = 0;
            legale = true;
            const bool matto = Riporta(figlio, q, m, massimo);
            if (Battuta(tagliabile, massimo, sopra)) {
                mossa::TornaIndietro<Lato>(m);
                mosse = fatte;
                Lascia<figlio>();
                return true;
            }
            mossa::TornaIndietro<Lato>(m);
            // A mate copied the move to slot 1, where the ply's list now ends.
            if (matto) break;
            indice = fonte.Avanti();
        }
        mosse = fatte;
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
        // The ply's count is set once it is walked (Fine, a mate or a cut).
        ListaPigraPly<Lato> fonte{lista, q};
        return PlyPenultimo<Lato>(fonte, lista.Primo(), prossimoControllo, passo) ? FATTA : ABBANDONATA;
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
