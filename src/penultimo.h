// The ply two above the leaves, its moves stored as the walk reaches them.
//
// The walk there mostly ends in a cut after a few moves, so most of the
// records the generator (GeneraPly) would build are never tried. This gives
// the walk the same records in the same order without building the rest.
//
// The generated list holds the best move (the first generated of the highest
// value) in slot 1, the last one generated in the best's place and the others
// from slot 2 in generation order; an illegal move's slot takes the list's
// last. So the walk takes the best first, then the rest from the front after
// a legal move and from the back after an illegal one. The best is found from
// the attack sets alone; each piece's moves are stored when one side of the
// walk reaches the piece, in the order of the piece list as it stood when the
// ply was entered (the counts below reorder the lists as they go).
#pragma once

#include <bit>
#include <cstring>

#include "fogliaaiuti.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "lato.h"
#include "varesterne.h"

// What ListaPigra::Apri answers besides TRUE (the parent move refused) and
// FALSE (ready): a case left to the full generation.
constexpr int LISTAPIENA = 1;

template <int Colore>
class ListaPigra {
    using L = Lato<Colore>;
    static constexpr int nemico = 1 - Colore;
    // The slot of the best move's record when it is made from the attack sets
    // (the generated records never reach it).
    static constexpr int SLOTMIGLIORE = DIMLISTAMOSSE - 1;

    // A place in generation order: the piece, then the slot of its record.
    struct Posto {
        int pezzo;
        int indice;
    };
    static bool Minore(Posto a, Posto b) {
        return a.pezzo < b.pezzo || (a.pezzo == b.pezzo && a.indice < b.indice);
    }

    structMossa* lista = nullptr;
    int n = 0;  // records stored, from slot 1
    int livello = 0;
    int valorePadre = 0;
    int enPassant = -1;
    Insieme propri = 0;
    Insieme occupate = 0;
    int valori[8] = {};
    // The piece list as it stood at the start, and each piece's records,
    // slots inizio to fine - 1, once stored (bit i of `generati`).
    int nPezzi = 0;
    int voci[16] = {};
    int inizio[16] = {};
    int fine[16] = {};
    unsigned generati = 0;
    // The best: its piece, the slot it is tried from, and its slot among its
    // piece's records once they are stored.
    int pezzoMigliore = -1;
    int indiceMigliore = 0;
    int postoMigliore = 0;
    bool ultimoNoto = false;
    Posto ultimo{};
    // The front: the last slot taken (0 before any), its piece (-1 before
    // any) and that piece's end; up to `limite` the next slot needs no check.
    int davanti = 0;
    int pezzoDavanti = -1;
    int fineDavanti = 0;
    int limite = 0;
    Posto dietro{};  // the last place taken from the back (the last generated at first)

  public:
    // The ply `livello` of the side Colore, just reached by `padre`: TRUE when
    // its generation would refuse `padre` (NrMosse is the caller's), FALSE
    // when ready, LISTAPIENA for what is left to the generator: a castling
    // parent (refused squares), a pawn that may promote, or values at the ply
    // that do not rank every capture above castling above a plain move.
    int Apri(int livello_, const structMossa& padre) {
        if (padre.EstMossa & (ESTARRCORTO | ESTARRLUNGO)) return LISTAPIENA;
        const Insieme* mio = InsiemiPezzi[Colore];
        const Insieme* suo = InsiemiPezzi[nemico];
        constexpr Insieme promuovono = Colore == BIANCO ? TRAVERSA7 | TRAVERSA8 : TRAVERSA2 | TRAVERSA1;
        if (mio[PZPEDONE] & promuovono) return LISTAPIENA;
        livello = livello_;
        valori[PZDONNA] = ArrValoreDonna[livello];
        valori[PZPEDONE] = ArrValorePedone[livello];
        valori[PZALFIERE] = ArrValoreAlfiere[livello];
        valori[PZTORRE] = ArrValoreTorre[livello];
        valori[PZCAVALLO] = ArrValoreCavallo[livello];
        valori[PZRE] = 1;
        valori[PZVUOTO] = 0;
        valori[7] = 0;
        for (int k = PZDONNA; k <= PZCAVALLO; k++)
            if (valori[k] <= VALOREARROCCO) return LISTAPIENA;
        valorePadre = padre.ValoreNodo;

        propri = InsiemiColore[Colore];
        const Insieme avversari = InsiemiColore[nemico];
        occupate = propri | avversari;
        const Insieme attacchi = AttacchiPezzi(mio, occupate) | AttacchiPedoni<Colore>(mio[PZPEDONE]);
        if (attacchi & suo[PZRE]) return TRUE;

        nPezzi = L::Ub() + 1;
        std::memcpy(voci, L::Pezzi(), sizeof voci);
        enPassant = -1;
        if (padre.CodPMosso == PZPEDONE && padre.CasDest - padre.CasPart == -2 * L::passo)
            enPassant = padre.CasPart - L::passo;
        lista = Mosse[livello];
        n = 0;
        generati = 0;
        ultimoNoto = false;
        davanti = 0;
        pezzoDavanti = -1;
        fineDavanti = 0;
        limite = 0;
        postoMigliore = 0;

        // The best: a capture of the kind worth most (en passant a pawn's),
        // else a castling, else the first move; among equals the first generated.
        const Insieme prese = attacchi & avversari;
        const bool ep = enPassant >= 0 && (AttacchiPedoni<nemico>(Bit(enPassant)) & mio[PZPEDONE]);
        if (prese || ep) {
            int chiave = 0;
            Insieme vittime = 0;
            for (const int k : {PZDONNA, PZTORRE, PZALFIERE, PZCAVALLO, PZPEDONE}) {
                const Insieme v = prese & suo[k];
                if (!v || valori[k] < chiave) continue;
                if (valori[k] > chiave) vittime = 0;
                chiave = valori[k];
                vittime |= v;
            }
            bool conEp = false;
            if (ep && valori[PZPEDONE] >= chiave) {
                if (valori[PZPEDONE] > chiave) vittime = 0;
                conEp = true;
            }
            for (int i = 0; i < nPezzi; i++)
                if (MiglioreTra(i, vittime, conEp)) return FALSE;
        }
        if (const int liberi = ArrocchiLiberi<Colore>(ArrInfoArrocco[livello], occupate)) {
            for (int i = 0; i < nPezzi; i++) {
                const int tipo = TipoVoce(voci[i]);
                if (tipo < PZRE) continue;
                constexpr int r = L::casaInizioRiga;
                const int s = CasaVoce(voci[i]);
                lista[SLOTMIGLIORE] = liberi & ESTARRCORTO ? Record(s, r + 6, tipo, ESTARRCORTO, VALOREARROCCO)
                                                           : Record(s, r + 2, tipo, ESTARRLUNGO, VALOREARROCCO);
                pezzoMigliore = i;
                indiceMigliore = SLOTMIGLIORE;
                return FALSE;
            }
        }
        // All worth the same: the first generated, if any.
        pezzoMigliore = -1;
        for (int i = 0; i < nPezzi; i++) {
            Genera(i);
            if (fine[i] > inizio[i]) {
                pezzoMigliore = i;
                indiceMigliore = inizio[i];
                postoMigliore = inizio[i];
                break;
            }
        }
        return FALSE;
    }

    // The slot of the ply's list holding the move to try first, 0 for none.
    int Primo() const { return pezzoMigliore >= 0 ? indiceMigliore : 0; }

    // The slot of the next move after a legal one, 0 when none is left.
    [[gnu::always_inline]] int Avanti() {
        if (davanti + 1 < limite) return ++davanti;
        return AvantiOltre();
    }

    // The same after an illegal one, dropped: the list's last takes its place.
    int Indietro() {
        if (!ultimoNoto) Ultimo();
        Posto p = dietro;
        if (p.indice > inizio[p.pezzo]) {
            p.indice--;
        } else {
            do {
                if (--p.pezzo < 0) return 0;
                Genera(p.pezzo);
            } while (fine[p.pezzo] == inizio[p.pezzo]);
            p.indice = fine[p.pezzo] - 1;
        }
        if (!Minore({pezzoDavanti, davanti}, p)) return 0;
        dietro = p;
        if (p.pezzo == pezzoDavanti && p.indice < limite) limite = p.indice;
        return p.pezzo == pezzoMigliore && p.indice == postoMigliore ? IndiceUltimo() : p.indice;
    }

  private:
    // Avanti past what its quick step may take: the next piece, the last
    // generated, the back's places or the best's.
    [[gnu::noinline]] int AvantiOltre() {
        int pezzo = pezzoDavanti;
        int indice = davanti + 1;
        if (indice >= fineDavanti) {
            do {
                if (++pezzo >= nPezzi) return 0;
                Genera(pezzo);
            } while (fine[pezzo] == inizio[pezzo]);
            indice = inizio[pezzo];
            pezzoDavanti = pezzo;
            fineDavanti = fine[pezzo];
        }
        // Only a piece's last record may be the last generated.
        if (!ultimoNoto && indice + 1 >= fineDavanti) Ultimo();
        if (ultimoNoto && !Minore({pezzo, indice}, dietro)) return 0;
        davanti = indice;
        limite = ultimoNoto ? fineDavanti : fineDavanti - 1;
        if (ultimoNoto && dietro.pezzo == pezzo && dietro.indice < limite) limite = dietro.indice;
        if (pezzo == pezzoMigliore) {
            if (indice == postoMigliore) return IndiceUltimo();
            if (postoMigliore > indice && postoMigliore < limite) limite = postoMigliore;
        }
        return indice;
    }

    [[gnu::always_inline]] structMossa Record(int da, int a, int tipo, int est, int extra) const {
        const int catt = TipoCella(Sc_P_C_CodP[a]);
        return {da, a, tipo, catt, est, extra + valori[catt] - valorePadre};
    }

    // The first move of piece i onto `vittime`, or en passant when `conEp`,
    // made the best; false for none.
    bool MiglioreTra(int i, Insieme vittime, bool conEp) {
        const int s = CasaVoce(voci[i]);
        const int tipo = TipoVoce(voci[i]);
        Insieme t = 0;
        auto raggi = [&](int primo, int passo) {
            for (int d = primo; d < 8; d += passo)
                if (const Insieme r = t & Attacchi.raggio[d][s]) return std::countr_zero(r);
            return -1;
        };
        auto passi = [&](const int* delta, const int* direzioni) {
            for (int d = 0; d < 8; d++)
                if ((direzioni[s] & (1 << d)) && (t & Bit(s + delta[d]))) return s + delta[d];
            return -1;
        };
        int a = -1;
        int est = 0;
        int extra = 0;
        switch (tipo) {
            case PZDONNA:
                t = (Diagonali(s, occupate) | Ortogonali(s, occupate)) & vittime;
                if (t) a = raggi(0, 1);
                break;
            case PZALFIERE:
                t = Diagonali(s, occupate) & vittime;
                if (t) a = raggi(0, 2);
                break;
            case PZTORRE:
                t = Ortogonali(s, occupate) & vittime;
                if (t) a = raggi(1, 2);
                break;
            case PZCAVALLO:
                t = Attacchi.cavallo[s] & vittime;
                if (t) a = passi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo);
                break;
            case PZPEDONE: {
                // Its diagonals in the generator's order.
                const int colonna = s & 7;
                const int diagonali[2] = {colonna != L::colonnaSenzaPresa1 ? s + L::presa1 : -1,
                                          colonna != L::colonnaSenzaPresa2 ? s + L::presa2 : -1};
                for (const int d : diagonali) {
                    if (d < 0) continue;
                    if (vittime & Bit(d)) {
                        a = d;
                        break;
                    }
                    if (conEp && d == enPassant) {
                        a = d;
                        est = ESTENPASS;
                        extra = valori[PZPEDONE];
                        break;
                    }
                }
                break;
            }
            default:
                t = Attacchi.re[s] & vittime;
                if (t) a = passi(DeltaCasa_Re, DirezioniPossibili_Re);
                break;
        }
        if (a < 0) return false;
        lista[SLOTMIGLIORE] = Record(s, a, tipo, est, extra);
        pezzoMigliore = i;
        indiceMigliore = SLOTMIGLIORE;
        return true;
    }

    int IndiceUltimo() {
        if (!ultimoNoto) Ultimo();
        return ultimo.indice;
    }

    // The last move generated: the last of the last piece that has one.
    void Ultimo() {
        int i = nPezzi - 1;
        for (;; i--) {
            Genera(i);
            if (fine[i] > inizio[i]) break;
        }
        ultimo = {i, fine[i] - 1};
        dietro = ultimo;
        ultimoNoto = true;
    }

    // The records of a piece as the generator's Salva stores them, the
    // running slot kept in a register.
    struct Scrittura {
        structMossa* lista;
        const int* valori;
        int valorePadre;
        int n;

        [[gnu::always_inline]] void Salva(int da, int a, int tipo, int est, int extra) {
            const int catt = TipoCella(Sc_P_C_CodP[a]);
            lista[++n] = {da, a, tipo, catt, est, extra + valori[catt] - valorePadre};
        }

        // The targets `t` along queen direction D, the nearest first.
        template <int D>
        [[gnu::always_inline]] void Raggio(int s, int tipo, Insieme t) {
            Insieme r = t & Attacchi.raggio[D][s];
            if constexpr (DeltaCasa_Donna[D] < 0) {
                while (r) {
                    const int a = 63 - std::countl_zero(r);
                    Salva(s, a, tipo, 0, 0);
                    r ^= Bit(a);
                }
            } else {
                for (; r; r &= r - 1) Salva(s, std::countr_zero(r), tipo, 0, 0);
            }
        }

        [[gnu::always_inline]] void Passi(int s, int tipo, Insieme t, const int* delta, const int* direzioni) {
            const int possibili = direzioni[s];
            for (int d = 0; d < 8; d++)
                if ((possibili & (1 << d)) && (t & Bit(s + delta[d]))) Salva(s, s + delta[d], tipo, 0, 0);
        }
    };

    // A pawn's diagonal target: a capture, or en passant.
    [[gnu::always_inline]] void PresaPedone(Scrittura& w, int s, int a) const {
        if ((Sc_P_C_CodP[a] & MASCHERACOLORE) == L::avversari)
            w.Salva(s, a, PZPEDONE, 0, 0);
        else if (a == enPassant)
            w.Salva(s, a, PZPEDONE, ESTENPASS, valori[PZPEDONE]);
    }

    // The records of piece i, in the generator's order for its kind (no
    // refusal is left to find).
    [[gnu::noinline]] void Genera(int i) {
        if (generati & (1u << i)) return;
        generati |= 1u << i;
        Scrittura w{lista, valori, valorePadre, n};
        inizio[i] = n + 1;
        const int s = CasaVoce(voci[i]);
        const int tipo = TipoVoce(voci[i]);
        switch (tipo) {
            case PZDONNA: {
                const Insieme t = (Diagonali(s, occupate) | Ortogonali(s, occupate)) & ~propri;
                w.template Raggio<0>(s, tipo, t);
                w.template Raggio<1>(s, tipo, t);
                w.template Raggio<2>(s, tipo, t);
                w.template Raggio<3>(s, tipo, t);
                w.template Raggio<4>(s, tipo, t);
                w.template Raggio<5>(s, tipo, t);
                w.template Raggio<6>(s, tipo, t);
                w.template Raggio<7>(s, tipo, t);
                break;
            }
            case PZPEDONE: {
                if (Sc_P_C_CodP[s + L::passo] == CASVUOTO) {
                    w.Salva(s, s + L::passo, tipo, 0, 0);
                    if ((s >> 3) == L::rigaDoppioPasso && Sc_P_C_CodP[s + 2 * L::passo] == CASVUOTO)
                        w.Salva(s, s + 2 * L::passo, tipo, 0, 0);
                }
                const int colonna = s & 7;
                if (colonna != L::colonnaSenzaPresa1) PresaPedone(w, s, s + L::presa1);
                if (colonna != L::colonnaSenzaPresa2) PresaPedone(w, s, s + L::presa2);
                break;
            }
            case PZALFIERE: {
                const Insieme t = Diagonali(s, occupate) & ~propri;
                w.template Raggio<0>(s, tipo, t);
                w.template Raggio<2>(s, tipo, t);
                w.template Raggio<4>(s, tipo, t);
                w.template Raggio<6>(s, tipo, t);
                break;
            }
            case PZTORRE: {
                const Insieme t = Ortogonali(s, occupate) & ~propri;
                w.template Raggio<1>(s, tipo, t);
                w.template Raggio<3>(s, tipo, t);
                w.template Raggio<5>(s, tipo, t);
                w.template Raggio<7>(s, tipo, t);
                break;
            }
            case PZCAVALLO:
                w.Passi(s, tipo, Attacchi.cavallo[s] & ~propri, DeltaCasa_Cavallo, DirezioniPossibili_Cavallo);
                break;
            default: {
                w.Passi(s, tipo, Attacchi.re[s] & ~propri, DeltaCasa_Re, DirezioniPossibili_Re);
                const int liberi = ArrocchiLiberi<Colore>(ArrInfoArrocco[livello], occupate);
                constexpr int r = L::casaInizioRiga;
                if (liberi & ESTARRCORTO) w.Salva(s, r + 6, tipo, ESTARRCORTO, VALOREARROCCO);
                if (liberi & ESTARRLUNGO) w.Salva(s, r + 2, tipo, ESTARRLUNGO, VALOREARROCCO);
                break;
            }
        }
        fine[i] = w.n + 1;
        // The best made from the attack sets: its place among the records.
        if (i == pezzoMigliore && indiceMigliore == SLOTMIGLIORE) {
            const structMossa& b = lista[SLOTMIGLIORE];
            int j = inizio[i];
            while (lista[j].CasDest != b.CasDest || lista[j].EstMossa != b.EstMossa) j++;
            postoMigliore = j;
        }
        n = w.n;
    }
};
