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
// `direzione` keeps only the direction (or knight step) of each target,
// enough to order one piece's captures (at most one in each direction).
struct TabelleOrdine {
    Insieme prima[NUMEROCASE][NUMEROCASE];
    unsigned char direzione[NUMEROCASE][NUMEROCASE];
    constexpr TabelleOrdine() : prima{}, direzione{} {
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
                    direzione[s][r * 8 + c] = static_cast<unsigned char>(d);
                    raggio |= Bit(r * 8 + c);
                }
                primaD |= raggio;
                const int rc = (s >> 3) + passi::Cavallo[d].riga;
                const int cc = (s & 7) + passi::Cavallo[d].colonna;
                if (rc >= 0 && rc < 8 && cc >= 0 && cc < 8) {
                    prima[s][rc * 8 + cc] = primaC;
                    direzione[s][rc * 8 + cc] = static_cast<unsigned char>(d);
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

// The moves of the side Mosso's piece `voce` when it takes nothing and does
// not castle or promote: its targets, worked out again.
template <int Mosso>
int MosseQuiete(int voce, Insieme propri, Insieme occupate) {
    using L = Lato<Mosso>;
    const int s = CasaVoce(voce);
    switch (TipoVoce(voce)) {
        case PZDONNA: return ContaBit((Diagonali(s, occupate) | Ortogonali(s, occupate)) & ~propri);
        case PZTORRE: return ContaBit(Ortogonali(s, occupate) & ~propri);
        case PZALFIERE: return ContaBit(Diagonali(s, occupate) & ~propri);
        case PZCAVALLO: return ContaBit(Attacchi.cavallo[s] & ~propri);
        case PZRE: return ContaBit(Attacchi.re[s] & ~propri);
        default: {
            const Insieme avanti = Avanti<Mosso>(Bit(s)) & ~occupate;
            const bool doppio = (s >> 3) == L::rigaDoppioPasso && (Avanti<Mosso>(avanti) & ~occupate);
            return (avanti != 0) + doppio;
        }
    }
}

// Of the pieces `presi` of the other side, those worth the most: the best
// move is the first capture of one of them when no promotion or en passant
// is generated (castling is worth less). The values at a ply keep the order
// of their bases, a bishop worth a knight.
template <int Mosso>
Insieme PresiMigliori(Insieme presi) {
    static_assert(VALOREBASEDONNA > VALOREBASETORRE && VALOREBASETORRE > VALOREBASEALFIERE &&
                  VALOREBASEALFIERE == VALOREBASECAVALLO && VALOREBASECAVALLO > VALOREBASEPEDONE);
    const Insieme* const suo = InsiemiPezzi[1 - Mosso];
    Insieme migliori = presi & suo[PZDONNA];
    if (!migliori) migliori = presi & suo[PZTORRE];
    if (!migliori) migliori = presi & (suo[PZALFIERE] | suo[PZCAVALLO]);
    if (!migliori) migliori = presi & suo[PZPEDONE];
    return migliori;
}

// Two pieces taken, with no promotion or en passant: the walk tries the best
// first (slot 1), whatever the illegal moves do after it. When no other
// capture takes the best's piece, all the others take the other piece, which
// ends last after it in any order. Two pieces worth the same, each taken once:
// the one taken by the first capture generated first. False, with nothing
// changed, in any other case.
template <int Mosso>
bool DuePresi(const GenerazioneUltimoPly& u, Insieme presi) {
    using L = Lato<Mosso>;
    const Insieme secondo = presi & (presi - 1);
    if (secondo & (secondo - 1)) return false;
    const PezzoUltimoPly* const pezzi = u.pezzi;
    const Insieme migliori = PresiMigliori<Mosso>(presi);
    int* const nemici = L::PezziNemici();
    const int ub = L::UbNemico();
    if (migliori != presi) {
        bool visto = false;
        for (unsigned pp = u.conPrese; pp; pp &= pp - 1) {
            if (!(pezzi[std::countr_zero(pp)].bersagli & migliori)) continue;
            if (visto) return false;
            visto = true;
        }
        InFondo(std::countr_zero(migliori), nemici, ub);
        InFondo(std::countr_zero(presi ^ migliori), nemici, ub);
        return true;
    }
    // The captures' keys: the piece's place in its list, then the direction
    // (a pawn's reversed, see RipetiSemplice).
    Insieme visti = 0;
    int chiavePrimo = 0;    // of the capture of the lower square
    int chiaveSecondo = 0;  // of the other
    for (unsigned pp = u.conPrese; pp; pp &= pp - 1) {
        const PezzoUltimoPly& p = pezzi[std::countr_zero(pp)];
        const Insieme x = p.bersagli & presi;
        if (!x) continue;
        if (x & visti) return false;
        visti |= x;
        const int posto = IndiceCella(Sc_P_C_CodP[p.s]) * 8;
        const int inverti = p.tipo == PZPEDONE ? 7 : 0;
        if (x & ~secondo) chiavePrimo = posto + (Ordine.direzione[p.s][std::countr_zero(presi)] ^ inverti);
        if (x & secondo) chiaveSecondo = posto + (Ordine.direzione[p.s][std::countr_zero(secondo)] ^ inverti);
    }
    const int a = std::countr_zero(presi);
    const int b = std::countr_zero(secondo);
    InFondo(chiavePrimo < chiaveSecondo ? a : b, nemici, ub);
    InFondo(chiavePrimo < chiaveSecondo ? b : a, nemici, ub);
    return true;
}

// The walk when no castling, en passant or promotion is generated and the k
// moves generated before the last one (k the illegal moves) take nothing:
// the walk goes through the list's slots in order, but for the last k, which
// are pulled from the end after illegal moves (each illegal move pulls one),
// so the captures come in the list's order: the best first, then the others
// as generated with the last one generated in the best's place. That order
// needs no move's place, only the captures' order among themselves: their
// pieces' places in the piece list, then a piece's directions (a pawn's
// capture towards presa1 first), and which capture is the last move
// generated. False, with nothing changed, when it does not apply.
template <int Mosso>
[[gnu::noinline]] bool RipetiSemplice(const GenerazioneUltimoPly& u) {
    using L = Lato<Mosso>;
    const PezzoUltimoPly* const pezzi = u.pezzi;
    const Insieme avversari = InsiemiColore[1 - Mosso];
    const Insieme migliori = PresiMigliori<Mosso>(u.presi);
    // The captures by key, 8 times the piece's place plus the direction (a
    // pawn's reversed: its capture towards presa1 first), in two words, with
    // what each takes.
    Insieme chiavi[2] = {0, 0};
    unsigned char vittima[128];
    unsigned conPrese = 0;  // the places of the pieces that take
    signed char chi[16];    // and their records
    int chiaveMigliore = 128;
    for (unsigned pp = u.conPrese; pp; pp &= pp - 1) {
        const int i = std::countr_zero(pp);
        const PezzoUltimoPly& p = pezzi[i];
        const int s = p.s;
        const int posto = IndiceCella(Sc_P_C_CodP[s]);
        conPrese |= 1u << posto;
        chi[posto] = static_cast<signed char>(i);
        const int inverti = p.tipo == PZPEDONE ? 7 : 0;
        unsigned direzioni = 0;
        for (Insieme b = p.bersagli & avversari; b; b &= b - 1) {
            const int a = std::countr_zero(b);
            const int chiave = posto * 8 + (Ordine.direzione[s][a] ^ inverti);
            direzioni |= 1u << (chiave & 7);
            vittima[chiave] = static_cast<unsigned char>(a);
            if ((migliori & Bit(a)) && chiave < chiaveMigliore) chiaveMigliore = chiave;
        }
        chiavi[posto >> 3] |= Insieme{direzioni} << (8 * (posto & 7));
    }
    if (chiaveMigliore == 128) return false;
    chiavi[chiaveMigliore >> 6] &= ~Bit(chiaveMigliore & 63);
    // The captures after the best: with two or more, whether the last
    // generated move is one of them (the last) decides their order.
    Insieme dopo0 = chiavi[0];
    Insieme dopo1 = chiavi[1];
    if (chiaveMigliore < 64)
        dopo0 &= ~Insieme{1} << chiaveMigliore;
    else
        dopo0 = 0, dopo1 &= ~Insieme{1} << (chiaveMigliore - 64);
    const bool dueDopo = (dopo0 & (dopo0 - 1)) || (dopo1 & (dopo1 - 1)) || (dopo0 && dopo1);
    bool ultimoPresa = false;
    if (u.nIllegali > 0 || dueDopo) {
        // From the list's end, the last move generated and the k before it
        // (counted for a piece that takes nothing from its targets).
        const Insieme propri = InsiemiColore[Mosso];
        const Insieme occupate = propri | avversari;
        const int* const lista = L::Pezzi();
        int resta = u.nIllegali + 1;
        bool primo = true;
        for (int j = L::Ub();; j--) {
            if (j < 0) return false;
            int mosse;
            if (conPrese & (1u << j)) {
                const PezzoUltimoPly& p = pezzi[chi[j]];
                mosse = p.mosse;
                for (Insieme b = p.bersagli & avversari; b; b &= b - 1) {
                    const int a = std::countr_zero(b);
                    const int rango = p.tipo == PZPEDONE ? IndicePedone<Mosso>(p, a, u.enPassant)
                                                         : Rango(p.s, p.bersagli, a);
                    if (primo && rango == mosse - 1)
                        ultimoPresa = true;
                    else if (rango >= mosse - resta)
                        return false;
                }
            } else {
                mosse = MosseQuiete<Mosso>(lista[j], propri, occupate);
                if (mosse == 0) continue;
            }
            if (mosse >= resta) break;
            resta -= mosse;
            primo = false;
        }
    }
    int* const nemici = L::PezziNemici();
    const int ub = L::UbNemico();
    InFondo(vittima[chiaveMigliore], nemici, ub);
    int ultima = -1;  // the last capture generated, when it is the last move
    if (ultimoPresa && dueDopo) {
        ultima = dopo1 ? 127 - std::countl_zero(dopo1) : 63 - std::countl_zero(dopo0);
        chiavi[ultima >> 6] &= ~Bit(ultima & 63);
    }
    for (int w = 0; w < 2; w++) {
        for (Insieme b = chiavi[w]; b; b &= b - 1) {
            const int chiave = w * 64 + std::countr_zero(b);
            if (chiave > chiaveMigliore && ultima >= 0) {
                InFondo(vittima[ultima], nemici, ub);
                ultima = -1;
            }
            InFondo(vittima[chiave], nemici, ub);
        }
    }
    return true;
}

// Each capture leaves the taken piece last in its list, in the order the
// walk reaches them: the best move first, the last one generated in its
// place, an illegal move's place taken by the list's last move. Out of line,
// as RipetiSemplice: few plies need either, and inlined in ContaUltimo they
// cost its hot paths more than the calls do.
template <int Mosso>
[[gnu::noinline]] void RipetiPieno(const GenerazioneUltimoPly& u) {
    using L = Lato<Mosso>;
    const PezzoUltimoPly* const pezzi = u.pezzi;
    const int nPezzi = u.nPezzi;
    const int n = u.n;
    const int ply = u.ply;
    const int nSpeciali = u.nSpeciali;
    const structMossa* const speciali = u.speciali;
    const int* const valori = u.valori;
    const Insieme avversari = InsiemiColore[1 - Mosso];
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
            for (Insieme b = p.bersagli & avversari; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                nota(base + Rango(p.s, p.bersagli, a), valori[TipoCella(Sc_P_C_CodP[a])], a, false);
            }
            if (p.illegali) {
                // All its places but the legal moves' (few, in check or pinned).
                Insieme posti = ((Insieme{1} << p.mosse) - 1) << base;
                for (Insieme b = p.bersagli & ~p.illegali; b; b &= b - 1)
                    posti &= ~Bit(base + Rango(p.s, p.bersagli, std::countr_zero(b)));
                I |= posti;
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
            InFondo(casaPresa[generato(cur)], L::PezziNemici(), L::UbNemico());
            resto &= ~Bit(cur);
            if (!resto) break;
        }
        if (z == nr) break;
        if (Is & Bit(cur)) {
            // Pulled from the end, each illegal move that takes nothing pulls
            // the next: the first capture or legal move from the end stops them
            // (a capture not yet walked always does).
            const Insieme fermi = (Cs | ~Is) & ((Insieme{2} << nr) - 1) & (~Insieme{1} << z);
            if (!fermi) break;
            cur = 63 - std::countl_zero(fermi);
            nr = cur - 1;
        } else {
            z++;
            cur = z;
        }
    }
}

}  // namespace

// The shortest way that applies: nothing or one piece taken, two
// (DuePresi), the captures in their own order (RipetiSemplice), or the walk.
template <int Mosso>
void RipetiOrdinePrese(const GenerazioneUltimoPly& u) {
    using L = Lato<Mosso>;
    const int nSpeciali = u.nSpeciali;
    const structMossa* const speciali = u.speciali;
    Insieme presi = u.presi;
    bool enPassant = false;
    for (int k = 0; k < nSpeciali; k++)
        if (speciali[k].EstMossa == ESTENPASS) {
            presi |= Bit(CasaPresa(speciali[k]));
            enPassant = true;
        }
    if (!presi) return;
    if (!(presi & (presi - 1))) {
        // One piece taken, however often: it ends last all the same. Most
        // often it is last already, where InFondo changes nothing; a test
        // for that would be a branch taken either way at random.
        InFondo(std::countr_zero(presi), L::PezziNemici(), L::UbNemico());
        return;
    }
    if (!enPassant && !u.promozioni && DuePresi<Mosso>(u, presi)) return;
    // With many illegal moves (in check) the last ones seldom all take nothing.
    if (!nSpeciali && !u.promozioni && u.nIllegali <= 5 && RipetiSemplice<Mosso>(u)) return;
    RipetiPieno<Mosso>(u);
}

template void RipetiOrdinePrese<BIANCO>(const GenerazioneUltimoPly&);
template void RipetiOrdinePrese<NERO>(const GenerazioneUltimoPly&);
