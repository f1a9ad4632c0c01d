// The order of a last ply's captures, replayed (see ordineprese.h).
#include "ordineprese.h"

#include "fogliaaiuti.h"

namespace {

// Where a target stands among a piece's moves in generation order: the
// squares generated before it, per square and target. A knight's directions
// come in their order, a queen's, rook's, bishop's or king's too, each to the
// edge, then the squares nearer along the target's own direction (all empty,
// so all targets). Knight steps and lines never share a target, so one table
// holds both.
struct TabelleOrdine {
    Insieme prima[NUMEROCASE][NUMEROCASE];
    constexpr TabelleOrdine() : prima{} {
        for (int s = 0; s < NUMEROCASE; s++) {
            Insieme primaD = 0;
            Insieme primaC = 0;
            for (int d = 0; d < 8; d++) {
                int r = s >> 3, c = s & 7;
                Insieme raggio = 0;
                for (;;) {
                    r += passi::Donna[d].riga;
                    c += passi::Donna[d].colonna;
                    if (r < 0 || r > 7 || c < 0 || c > 7) break;
                    prima[s][r * 8 + c] = primaD | raggio;
                    raggio |= Bit(r * 8 + c);
                }
                primaD |= raggio;
                const int rc = (s >> 3) + passi::Cavallo[d].riga;
                const int cc = (s & 7) + passi::Cavallo[d].colonna;
                if (rc >= 0 && rc < 8 && cc >= 0 && cc < 8) {
                    prima[s][rc * 8 + cc] = primaC;
                    primaC |= Bit(rc * 8 + cc);
                }
            }
        }
    }
};
constexpr TabelleOrdine Ordine{};

// The place of the target a among the moves of a knight, bishop, rook, queen
// or king on s whose targets are `bersagli` (castling comes after these).
[[gnu::always_inline]] inline int Rango(int s, Insieme bersagli, int a) {
    return ContaBit(bersagli & Ordine.prima[s][a]);
}

template <int Mosso>
int IndicePedone(const PezzoUltimoPly& p, int a, int enPassant) {
    using L = Lato<Mosso>;
    const bool promozione = p.promozione;
    const int passo = promozione ? 2 : 1;
    const int avanti = p.s + L::passo;
    if (a == avanti) return 0;
    int k = (p.bersagli & Bit(avanti)) ? passo : 0;
    if ((p.s >> 3) == L::rigaDoppioPasso) {
        if (a == avanti + L::passo) return k;
        if (p.bersagli & Bit(avanti + L::passo)) k++;
    }
    const int colonna = p.s & 7;
    if (colonna != L::colonnaSenzaPresa1) {
        const int presa1 = p.s + L::presa1;
        if (a == presa1) return k;
        if ((p.bersagli & Bit(presa1)) || (presa1 == enPassant && !promozione)) k += passo;
    }
    return k;
}

// Whether the move is among the illegal ones found.
bool Illegale(const GenerazioneUltimoPly& g, const structMossa& m) {
    if (m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS)) {
        for (int k = 0; k < g.nSpeciali; k++)
            if (g.speciali[k].EstMossa == m.EstMossa && g.speciali[k].CasPart == m.CasPart)
                return g.specialeIllegale[k];
        return false;
    }
    for (int i = 0; i < g.nPezzi; i++)
        if (g.pezzi[i].s == m.CasPart) return (g.pezzi[i].illegali & Bit(m.CasDest)) != 0;
    return false;
}

// Over 63 moves: the walk replayed on the generated list itself.
template <int Mosso>
void OrdinaPreseInFull(const GenerazioneUltimoPly& g) {
    const int ply = g.ply;
    const int n = g.n;
    // Saved and put back: the generator writes the ply's list and counters.
    const int nr = NrMosse[ply];
    const int z = Z[ply];
    GeneraPly(Mosso, ply, g.padre);
    structMossa* const lista = Mosse[ply];
    int zz = 0;
    int nn = n;
    while (zz < nn) {
        const structMossa& m = lista[++zz];
        PresaInFondo(m);
        if (Illegale(g, m)) {
            lista[zz] = lista[nn];
            nn--;
            zz--;
        }
    }
    NrMosse[ply] = nr;
    Z[ply] = z;
}

}  // namespace

// Each capture leaves the taken piece last in its list, in the order the
// walk reaches them: the best move first, the last one generated in its
// place, an illegal move's place taken by the list's last move.
template <int Mosso>
void RipetiOrdinePrese(const GenerazioneUltimoPly& u) {
    using L = Lato<Mosso>;
    const PezzoUltimoPly* const pezzi = u.pezzi;
    const int nPezzi = u.nPezzi;
    const int n = u.n;
    const int ply = u.ply;
    const int nSpeciali = u.nSpeciali;
    const structMossa* const speciali = u.speciali;
    const int* const valori = u.valori;
    const Insieme avversari = InsiemiColore[1 - Mosso];
    Insieme presi = u.presi;
    for (int k = 0; k < nSpeciali; k++)
        if (speciali[k].EstMossa == ESTENPASS) presi |= Bit(CasaPresa(speciali[k]));
    if (!presi) return;
    if (!(presi & (presi - 1))) {
        // One piece taken, however often: it ends last all the same.
        PresaInFondoAllaLista(std::countr_zero(presi));
        return;
    }
    if (n > 63) [[unlikely]] {
        OrdinaPreseInFull<Mosso>(u);
        return;
    }
    // Each piece's first place: the pieces' moves follow the piece list, a
    // piece's place in it kept in its square's cell; castling counts among
    // the king's moves, en passant among its pawn's.
    int primo[16] = {};  // by place in the list: its moves, then its first move's place
    int posto[16];
    {
        for (int i = 0; i < nPezzi; i++) {
            posto[i] = IndiceCella(Sc_P_C_CodP[pezzi[i].s]);
            // A piece taken by the parent move stays without moves (GeneraDa).
            primo[posto[i]] += pezzi[i].mosse;
        }
        for (int k = 0; k < nSpeciali; k++) primo[IndiceCella(Sc_P_C_CodP[speciali[k].CasPart])]++;
        const int ub = L::Ub();
        int somma = 0;
        for (int i = 0; i <= ub; i++) {
            const int mosse = primo[i];
            primo[i] = somma;
            somma += mosse;
        }
    }
    // Captures (C) and illegal moves (I) by their place in generation order.
    Insieme C = 0;
    Insieme I = 0;
    int casaPresa[64];
    int valoreMigliore = 0;
    int migliore = 0;  // the first move when all are worth the same
    auto nota = [&](int g, int valore, int casa, bool illegale) {
        if (valore > valoreMigliore || (valore == valoreMigliore && g < migliore)) {
            valoreMigliore = valore;
            migliore = g;
        }
        if (casa >= 0) {
            C |= Bit(g);
            casaPresa[g] = casa;
        }
        if (illegale) I |= Bit(g);
    };
    // The pieces with a capture, an illegal move, castling or en passant.
    for (unsigned pp = u.conPrese | u.conIllegali | u.conSpeciali; pp; pp &= pp - 1) {
        const int i = std::countr_zero(pp);
        const PezzoUltimoPly& p = pezzi[i];
        const int base = primo[posto[i]];
        if (p.tipo != PZPEDONE) {
            for (Insieme b = (p.bersagli & avversari) | p.illegali; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                const bool presa = (avversari & Bit(a)) != 0;
                nota(base + Rango(p.s, p.bersagli, a),
                     presa ? valori[TipoCella(Sc_P_C_CodP[a])] : 0, presa ? a : -1,
                     (p.illegali & Bit(a)) != 0);
            }
            if (p.tipo == PZRE) {
                for (int k = 0; k < nSpeciali; k++) {
                    const structMossa& m = speciali[k];
                    if (m.EstMossa == ESTENPASS) continue;
                    const int g = base + p.mosse +
                                  (m.EstMossa == ESTARRLUNGO && (u.arrocchi & ESTARRCORTO) ? 1 : 0);
                    nota(g, VALOREARROCCO, -1, u.specialeIllegale[k]);
                }
            }
            continue;
        }
        const bool promozione = p.promozione;
        Insieme b = promozione ? p.bersagli : (p.bersagli & avversari) | p.illegali;
        for (; b; b &= b - 1) {
            const int a = std::countr_zero(b);
            const bool presa = (avversari & Bit(a)) != 0;
            const int valore = presa ? valori[TipoCella(Sc_P_C_CodP[a])] : 0;
            const int g = base + IndicePedone<Mosso>(p, a, u.enPassant);
            const bool illegale = (p.illegali & Bit(a)) != 0;
            if (promozione) {
                nota(g, ArrValorePedPromC[ply] + valore, presa ? a : -1, illegale);
                nota(g + 1, ArrValorePedPromD[ply] + valore, presa ? a : -1, illegale);
            } else {
                nota(g, valore, presa ? a : -1, illegale);
            }
        }
        for (int k = 0; k < nSpeciali; k++) {
            const structMossa& m = speciali[k];
            if (m.EstMossa != ESTENPASS || m.CasPart != p.s) continue;
            nota(base + IndicePedone<Mosso>(p, m.CasDest, u.enPassant), ArrValorePedone[ply], CasaPresa(m),
                 u.specialeIllegale[k]);
        }
    }
    // Generation place g to list slot: the best in slot 1, the last
    // generated in the best's slot, the others one after the other from 2.
    const int ultimo = n - 1;
    auto generato = [&](int slot) {
        if (slot == 1) return migliore;
        if (slot == migliore + 2 && migliore != ultimo) return ultimo;
        return slot - 2;
    };
    auto inSlot = [&](Insieme X) {
        Insieme r = (X & ~(Bit(migliore) | Bit(ultimo))) << 2;
        if (X & Bit(migliore)) r |= Bit(1);
        if (migliore != ultimo && (X & Bit(ultimo))) r |= Bit(migliore + 2);
        return r;
    };
    const Insieme Cs = inSlot(C);
    const Insieme Is = inSlot(I);
    // The walk: slot z holds the move first placed there (cur == z) or
    // one pulled from the end; slots past z are untouched up to nr.
    Insieme resto = Cs;
    int z = 1;
    int nr = n;
    int cur = 1;
    for (;;) {
        if (cur == z) {
            const Insieme eventi = (Cs | Is) & (~Insieme{0} << z) & ((Insieme{2} << nr) - 1);
            if (!eventi) break;
            z = std::countr_zero(eventi);
            cur = z;
        }
        if (Cs & Bit(cur)) {
            PresaInFondoAllaLista(casaPresa[generato(cur)]);
            resto &= ~Bit(cur);
            if (!resto) break;
        }
        if (z == nr) break;
        if (Is & Bit(cur)) {
            cur = nr;
            nr--;
        } else {
            z++;
            cur = z;
        }
    }
}

template void RipetiOrdinePrese<BIANCO>(const GenerazioneUltimoPly&);
template void RipetiOrdinePrese<NERO>(const GenerazioneUltimoPly&);
