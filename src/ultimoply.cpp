// The ply before the leaves, generated and counted at once from the bit sets.
//
// The generator would store the ply's moves as records, the best first, and
// the search would then walk them. Here no record is made: the targets of each
// piece come from the attack sets, legality from the node's checks and pins,
// and the values from the leaf rules (foglia.h), taken in the order that
// raises the ply's best soonest (the best is a maximum). What the walk's order
// alone decides, the order of the captures, is replayed apart (ordineprese).
#include "ultimoply.h"

#include "foglia.h"
#include "fogliaaiuti.h"
#include "ordineprese.h"

namespace {

// The squares between a and b when they share a line, none otherwise.
inline Insieme Tra(int a, int b, Insieme occupate) {
    const Insieme diag = Diagonali(a, occupate);
    if (diag & Bit(b)) return diag & Diagonali(b, occupate);
    const Insieme orto = Ortogonali(a, occupate);
    if (orto & Bit(b)) return orto & Ortogonali(b, occupate);
    return 0;
}

// The whole line through the king's square re and s, without re.
inline Insieme Linea(int re, int s) {
    const Insieme diag = Diagonali(re, 0);
    if (diag & Bit(s)) return (diag & Diagonali(s, 0)) | Bit(s);
    return (Ortogonali(re, 0) & Ortogonali(s, 0)) | Bit(s);
}

// Per ply, the plain move (its from-square * 64 + its to-square) that last
// took the best to `bastante`: after the next move of the ply above it most
// often does so again, so it is valued before the other moves. The order of
// the moves never changes a best below `bastante`, so no result depends on
// it and it is no part of the engine's state (Globali).
unsigned short Confutazione[MAXLEV];

// The ply `ply` of the side Mosso, reached by `padre`, whose moves lead to
// leaves: generated (Genera), its illegal moves found (Legalita), its moves
// valued (Valuta), then the captures' order replayed (OrdinaPrese).
template <int Mosso>
class UltimoPly : GenerazioneUltimoPly {
    using L = Lato<Mosso>;
    using Pezzo = PezzoUltimoPly;
    static constexpr int lato = 1 - Mosso;  // the side to move at the leaves

    const int livello;
    const Insieme* const mio;
    const Insieme* const suo;
    const Insieme propri;
    const Insieme avversari;
    const Insieme occupate;
    int indiceRe = -1;        // the king's place in pezzi
    int illegaliPezzi = 0;    // illegal moves but castling and en passant
    AttacchiNodo nodo;        // what the other side attacks here
    int illegaliSpeciali = 0; // castlings and en passant captures found illegal by their leaf

    // What the valuing steps share, set by Valuta: the ply's best so far,
    // the node's positional balance, the most a move gains in the table,
    // the value of the parent move (also the castlings' and en passant's
    // records', which the legal counts make too), and the value of each kind
    // taken at the leaves.
    int migliore;
    int bilancioNodo;
    int margine;
    int valorePadre = 0;
    int valoriFoglia[NUMEROPEZZI];
    int bastante;  // a best this high ends the valuing
    bool senzaArrocco;  // the other side may castle after no move here
    // The records of the node above, borrowed and changed in place by
    // GeneraDa, and those changed there (bit i for pezzi[i]), put back at the end.
    BersagliPadre* inPrestito = nullptr;
    unsigned cambiatiInPrestito = 0;

  public:
    UltimoPly(int ply_, const structMossa& padre_)
        : GenerazioneUltimoPly(ply_, padre_), livello(ply_ + 1), mio(InsiemiPezzi[Mosso]),
          suo(InsiemiPezzi[lato]), propri(InsiemiColore[Mosso]), avversari(InsiemiColore[lato]),
          occupate(InsiemiColore[BIANCO] | InsiemiColore[NERO]) {}

    UltimoPly(const UltimoPly&) = delete;
    UltimoPly& operator=(const UltimoPly&) = delete;

    // The borrowed records back as they were: those changed, and those with
    // illegal targets marked.
    ~UltimoPly() {
        if (!inPrestito) return;
        for (unsigned b = cambiatiInPrestito | conIllegali; b; b &= b - 1) {
            const int i = std::countr_zero(b);
            pezzi[i] = inPrestito->originali[i];
        }
    }

    // Where Genera tells each piece's record (its place in pezzi), square and
    // zone, the squares whose change may change its targets: nowhere but for
    // the kept records (Prepara).
    struct SenzaZone {
        void operator()(int, int, Insieme) const {}
    };

    // The targets of every piece, kind by kind; TRUE when the generator would
    // refuse the parent move (a king capturable, or a castling king's squares reached).
    // Without `ConPezzi` only the count, the refusal and the king's record
    // are made (what LegaliSenzaPezzi reads).
    template <bool ConPezzi = true, class Zone = SenzaZone>
    int Genera(Zone nota = {}) {
        Insieme attacchi = 0;
        Insieme spinte = 0;
        const int arcPadre = padre.EstMossa & 3;
        if (padre.CodPMosso == PZPEDONE && padre.CasDest - padre.CasPart == -2 * L::passo)
            enPassant = padre.CasPart - L::passo;
        // A piece other than a pawn: its zone is all it attacks.
        auto aggiungi = [&](int s, int tipo, Insieme zona) __attribute__((always_inline)) {
            const Insieme t = zona & ~propri;
            if (!ConPezzi && tipo != PZRE) {
                attacchi |= t;
                n += ContaBit(t);
                return;
            }
            Pezzo& p = pezzi[nPezzi++];
            p.s = s;
            p.tipo = tipo;
            p.bersagli = t;
            p.illegali = 0;
            p.promozione = false;
            p.mosse = ContaBit(t);
            conPrese |= unsigned{(t & avversari) != 0} << (nPezzi - 1);
            attacchi |= t;
            n += p.mosse;
            nota(nPezzi - 1, s, zona);
        };
        for (Insieme b = mio[PZDONNA]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZDONNA, Diagonali(s, occupate) | Ortogonali(s, occupate));
        }
        for (Insieme b = mio[PZTORRE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZTORRE, Ortogonali(s, occupate));
        }
        for (Insieme b = mio[PZALFIERE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZALFIERE, Diagonali(s, occupate));
        }
        for (Insieme b = mio[PZCAVALLO]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZCAVALLO, Attacchi.cavallo[s]);
        }
        for (Insieme b = mio[PZRE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            indiceRe = nPezzi;
            aggiungi(s, PZRE, Attacchi.re[s]);
            const int liberi = ArrocchiLiberi<Mosso>(ArrInfoArrocco[ply], occupate);
            arrocchi |= liberi;
            n += (liberi & ESTARRCORTO) + (liberi >> 1);  // ESTARRCORTO 1, ESTARRLUNGO 2
        }
        if constexpr (!ConPezzi) {
            // The pawns' moves counted set by set: each push, double step and
            // capture of a diagonal is one square of its set, every move of a
            // promoting pawn two.
            const Insieme pedoni = mio[PZPEDONE];
            const Insieme rigaDoppio = Insieme{0xFF} << (8 * L::rigaDoppioPasso);
            const Insieme rigaArrivo = Insieme{0xFF} << (8 * L::rigaArrivo);
            spinte = Avanti<Mosso>(pedoni) & ~occupate;
            const Insieme doppi = Avanti<Mosso>(Avanti<Mosso>(pedoni & rigaDoppio) & spinte) & ~occupate;
            const Insieme prese1 = AttacchiPedoniVerso<Mosso, 0>(pedoni) & avversari;
            const Insieme prese2 = AttacchiPedoniVerso<Mosso, 1>(pedoni) & avversari;
            attacchi |= prese1 | prese2;
            n += ContaBit(spinte) + ContaBit(doppi) + ContaBit(prese1) + ContaBit(prese2);
            if ((spinte | prese1 | prese2) & rigaArrivo) [[unlikely]]
                n += ContaBit(spinte & rigaArrivo) + ContaBit(prese1 & rigaArrivo) +
                     ContaBit(prese2 & rigaArrivo);
        }
        for (Insieme b = ConPezzi ? mio[PZPEDONE] : 0; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            Pezzo& p = pezzi[nPezzi++];
            p.s = s;
            p.tipo = PZPEDONE;
            p.illegali = 0;
            const Insieme avanti = Avanti<Mosso>(Bit(s)) & ~occupate;
            spinte |= avanti;
            const Insieme doppio =
                (s >> 3) == L::rigaDoppioPasso ? Avanti<Mosso>(avanti) & ~occupate : 0;
            const Insieme diagonali = AttacchiPedoni<Mosso>(Bit(s));
            const Insieme prese = diagonali & avversari;
            attacchi |= prese;
            p.bersagli = avanti | doppio | prese;
            p.promozione = (s >> 3) == L::rigaSettima;
            promozioni |= p.promozione;
            const bool presa = prese != 0;
            conPrese |= unsigned{presa || p.promozione} << (nPezzi - 1);
            // At most one push, one double step and two captures.
            const int mosse = (avanti != 0) + (doppio != 0) + presa + ((prese & (prese - 1)) != 0);
            p.mosse = mosse << p.promozione;
            n += p.mosse;
            // Its zone: the squares of its pushes, taken or not, and its diagonals.
            const Insieme passo = Avanti<Mosso>(Bit(s));
            nota(nPezzi - 1, s,
                 passo | diagonali | ((s >> 3) == L::rigaDoppioPasso ? Avanti<Mosso>(passo) : 0));
        }
        if (enPassant >= 0) n += ContaBit(AttacchiPedoni<lato>(Bit(enPassant)) & mio[PZPEDONE]);
        presi = attacchi & avversari;
        if (attacchi & suo[PZRE]) return TRUE;
        if (arcPadre != 0) [[unlikely]]
            if (ArroccoPadreRifiutato<Mosso>(arcPadre, attacchi | spinte, mio[PZPEDONE])) return TRUE;
        return FALSE;
    }

    // Genera's result from `prima`, the pieces' records before the parent
    // move: only a piece whose zone (a slider's or leaper's attacks, a
    // pawn's pushes and diagonals) holds one of the move's squares has its
    // targets worked out again; the piece the move took keeps its place
    // with no move. Castling and en passant, which move a second piece,
    // generate in full. Inline by rule, as Valuta is apart by rule: left to
    // the compiler, a few lines more in the replay (inlined here too) were
    // enough to move it out of line, at 1.5 % of the bench's instructions.
    [[gnu::always_inline]] int GeneraDa(BersagliPadre& prima) {
        if (padre.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS)) [[unlikely]]
            return Genera();
        if (padre.CodPMosso == PZPEDONE && padre.CasDest - padre.CasPart == -2 * L::passo)
            enPassant = padre.CasPart - L::passo;
        const int da = padre.CasPart;
        const int presa = padre.CasDest;
        inPrestito = &prima;
        pezzi = prima.pezzi;
        nPezzi = prima.nPezzi;
        n = prima.n;
        conPrese = prima.conPrese;
        indiceRe = prima.indiceRe;
        unsigned cambiati = prima.zona[da] | prima.zona[presa];
        cambiatiInPrestito = cambiati;
        if (const int preso = prima.su[presa]; preso >= 0) {
            cambiatiInPrestito |= 1u << preso;
            Pezzo& p = pezzi[preso];
            n -= p.mosse;
            p.bersagli = 0;
            p.mosse = 0;
            p.promozione = false;
            conPrese &= ~(1u << preso);
            cambiati &= ~(1u << preso);
        }
        for (; cambiati; cambiati &= cambiati - 1) {
            const int i = std::countr_zero(cambiati);
            Pezzo& p = pezzi[i];
            const int s = p.s;
            n -= p.mosse;
            if (p.tipo != PZPEDONE) {
                p.bersagli = AttacchiTipo(p.tipo, s, occupate) & ~propri;
                p.mosse = ContaBit(p.bersagli);
            } else {
                const Insieme avanti = Avanti<Mosso>(Bit(s)) & ~occupate;
                const Insieme doppio =
                    (s >> 3) == L::rigaDoppioPasso ? Avanti<Mosso>(avanti) & ~occupate : 0;
                const Insieme prese = AttacchiPedoni<Mosso>(Bit(s)) & avversari;
                p.bersagli = avanti | doppio | prese;
                const int mosse =
                    (avanti != 0) + (doppio != 0) + (prese != 0) + ((prese & (prese - 1)) != 0);
                p.mosse = mosse << p.promozione;
            }
            n += p.mosse;
            const bool conPresa = (p.bersagli & avversari) != 0 || p.promozione;
            conPrese = (conPrese & ~(1u << i)) | (unsigned{conPresa} << i);
        }
        // What the pieces take, read off those that take something (a pawn's
        // pushes are empty squares, and a promoting pawn's pushes too).
        Insieme raggiunte = 0;
        for (unsigned b = conPrese; b; b &= b - 1) raggiunte |= pezzi[std::countr_zero(b)].bersagli;
        if (indiceRe >= 0) {
            const int liberi = ArrocchiLiberi<Mosso>(ArrInfoArrocco[ply], occupate);
            arrocchi |= liberi;
            n += (liberi & ESTARRCORTO) + (liberi >> 1);  // ESTARRCORTO 1, ESTARRLUNGO 2
        }
        promozioni = (mio[PZPEDONE] & (Insieme{0xFF} << (8 * L::rigaSettima))) != 0;
        if (enPassant >= 0) n += ContaBit(AttacchiPedoni<lato>(Bit(enPassant)) & mio[PZPEDONE]);
        presi = raggiunte & avversari;
        return (raggiunte & suo[PZRE]) ? TRUE : FALSE;
    }

    // Genera's zones noted in the kept records: per square, the pieces whose zone holds it.
    struct ZoneIn {
        BersagliPadre& b;
        void operator()(int i, int s, Insieme zona) const {
            b.su[s] = static_cast<signed char>(i);
            for (; zona; zona &= zona - 1) b.zona[std::countr_zero(zona)] |= 1u << i;
        }
    };

    // What GeneraDa starts from: the pieces' records as Genera makes them
    // (castling and en passant left out, no parent move), made in place, with
    // each square's pieces.
    void Prepara(BersagliPadre& b) {
        for (int s = 0; s < NUMEROCASE; s++) {
            b.zona[s] = 0;
            b.su[s] = -1;
        }
        pezzi = b.pezzi;
        Genera(ZoneIn{b});
        b.nPezzi = nPezzi;
        b.conPrese = conPrese;
        b.indiceRe = indiceRe;
        b.n = n - ((arrocchi & ESTARRCORTO) + (arrocchi >> 1));  // ESTARRCORTO 1, ESTARRLUNGO 2
        for (int i = 0; i < nPezzi; i++) b.originali[i] = b.pezzi[i];
    }

    // The pseudo-legal moves generated.
    int Pseudolegali() const { return n; }

    // The illegal targets of each piece: the king's steps onto attacked
    // squares; out of check only the pinned pieces' moves off their line; in
    // check every move but a capture of the one checker or a step between.
    void Legalita() {
        const LegalitaNodo<Mosso> legalita = LegalitaRe();
        if (legalita.re < 0) return;
        // Out of check and with no pin, every other move is legal.
        if (!legalita.scacchi && !legalita.inchiodati) return;
        LegalitaPezzi(legalita);
    }

    // Legalita's first step: the other side's attacks, the checks and pins,
    // and the king's illegal steps.
    LegalitaNodo<Mosso> LegalitaRe() {
        nodo.template Prepara<lato>();
        LegalitaNodo<Mosso> legalita;
        legalita.Prepara(nodo.Tutte());
        if (legalita.re >= 0 && indiceRe >= 0) {
            // The king's steps onto what the other side attacks, its sliders
            // seeing through the king's square.
            Pezzo& k = pezzi[indiceRe];
            k.illegali = k.bersagli & (nodo.fissi | nodo.pedoni |
                                       nodo.Scorrevoli(k.s, k.s, occupate ^ Bit(k.s), false));
            if (k.illegali) {
                illegaliPezzi += ContaBit(k.illegali);
                conIllegali |= 1u << indiceRe;
            }
        }
        return legalita;
    }

    // Legalita's second step, in check or with a pin: every other piece's.
    // Out of line: most counts never call it, and they inline better so.
    [[gnu::noinline]] void LegalitaPezzi(const LegalitaNodo<Mosso>& legalita) {
        Insieme ammessi = ~Insieme{0};
        if (legalita.scacchi) {
            const Insieme c = legalita.scacchi;
            ammessi = (c & (c - 1)) ? 0 : c | Tra(legalita.re, std::countr_zero(c), occupate);
        }
        for (int i = 0; i < nPezzi; i++) {
            Pezzo& p = pezzi[i];
            if (i == indiceRe) continue;
            Insieme consentiti = ammessi;
            if (legalita.inchiodati & Bit(p.s)) consentiti &= Linea(legalita.re, p.s);
            p.illegali = p.bersagli & ~consentiti;
            if (p.illegali) {
                illegaliPezzi += ContaBit(p.illegali) << p.promozione;
                conIllegali |= 1u << i;
            }
        }
    }

    // The value of each legal move as the search's leaf loop gives it, the
    // best raised into ArrValMax[ply]; the counters left as that loop leaves
    // them. The moves are taken in the order that raises the best soonest, so
    // that most are dropped by a bound alone. Once the best reaches
    // `bastante` the valuing stops (the best is then a lower bound); a best
    // up to `pavimento` need not be told apart, so the valuing starts there.
    // One function of its own, its steps inlined in it (see GeneraDa).
    [[gnu::noinline]] void Valuta(int bastante_, int pavimento) {
        bastante = bastante_;
        migliore = Massimo(ArrValMax[ply], pavimento);
        bilancioNodo = BilancioPly[ply];
        margine = GuadagnoMassimo[Mosso] - (lato == BIANCO ? bilancioNodo : -bilancioNodo);
        valorePadre = padre.ValoreNodo;
        valoriFoglia[PZDONNA] = ArrValoreDonna[livello];
        valoriFoglia[PZPEDONE] = ArrValorePedone[livello];
        valoriFoglia[PZALFIERE] = ArrValoreAlfiere[livello];
        valoriFoglia[PZTORRE] = ArrValoreTorre[livello];
        valoriFoglia[PZCAVALLO] = ArrValoreCavallo[livello];
        valoriFoglia[PZRE] = 0;
        // A right lost stays lost.
        constexpr int arrocchiLato = Lato<lato>::bitCorto | Lato<lato>::bitLungo;
        senzaArrocco = (ArrInfoArrocco[ply] & arrocchiLato) == arrocchiLato;

        ValutaConfutazione();
        // The steps' bounds that leave them nothing to value are tested
        // here: most often one holds, and the call is saved.
        if (migliore < bastante && (presi || promozioni)) ValutaPreseEPromozioni();
        // Castling and en passant are valued for their legality too.
        ValutaSpeciali();
        if (migliore < bastante && -valorePadre + margine > migliore) ValutaQuiete();

        nIllegali = illegaliSpeciali + illegaliPezzi;
        ArrValMax[ply] = migliore;
        NrMosse[ply] = n - nIllegali;
        Z[ply] = n - nIllegali;
    }

    // The OrdinaPrese step: see ordineprese.h.
    void OrdinaPrese() const { RipetiOrdinePrese<Mosso>(*this); }

  private:
    // A legal move that is neither castling nor en passant, whose gain in the
    // positional table is `guadagno`: its leaf valued, unless a bound shows it
    // cannot raise the ply's best.
    [[gnu::always_inline]] void ValutaMossa(const structMossa& m, int guadagno) {
        const int a = m.CasDest;
        const int da = m.CasPart;
        const int presa = m.CodPCatt;
        const int bilancio = bilancioNodo + (Mosso == BIANCO ? guadagno : -guadagno);
        const int limite = m.ValoreNodo - (lato == BIANCO ? bilancio : -bilancio);
        if (limite <= migliore) return;
        // The other side's captures after the move but of the moved piece:
        // their best is a lower bound of its best reply.
        const Insieme* m2 = InsiemiPezzi[lato];
        const Insieme dopo = (propri ^ Bit(da)) | Bit(a);
        const Insieme attacchiFoglia = nodo.PezziDopo<lato>(da, a, presa, (avversari & ~Bit(a)) | dopo);
        const Insieme catture = (attacchiFoglia | nodo.PedoniDopo<lato>(a, presa)) & dopo;
        int minimo = PresaMigliore(catture & ~Bit(a), mio, livello);
        // The moved piece taken where it lands.
        if (catture & Bit(a)) minimo = Massimo(minimo, valoriFoglia[PezzoArrivato(m)]);
        if (limite - minimo <= migliore) return;
        if (!(m2[PZPEDONE] & (lato == BIANCO ? TRAVERSA7 : TRAVERSA2))) {
            // With a capture at hand, the other side's best is its best
            // capture (en passant and castling are worth less), unless one of
            // its pawns may promote.
            if (minimo > 0) {
                valmax = minimo - limite;
                migliore = limite - minimo;
                return;
            }
            // Without one, and with no castling nor en passant, its best is
            // a move worth nothing, or none: the move is worth its bound.
            if (senzaArrocco && !(m.CodPMosso == PZPEDONE && a - da == -2 * Lato<lato>::passo)) {
                valmax = -limite;
                migliore = limite;
                return;
            }
        }
        // The leaf in full, from the attacks just worked out.
        Insieme mossi[NUMEROPEZZI];
        for (int k = 0; k < NUMEROPEZZI; k++) mossi[k] = mio[k];
        mossi[m.CodPMosso] ^= Bit(da);
        Foglia<lato>(attacchiFoglia, presa == PZPEDONE ? m2[PZPEDONE] ^ Bit(a) : m2[PZPEDONE], m2[PZRE] != 0,
                     Bersagli{mossi, Bit(a), PezzoArrivato(m)}, avversari & ~Bit(a), dopo,
                     StatoArroccoDopo<Mosso>(ArrInfoArrocco[ply], da, a), livello, m);
        NotaFoglia<lato>(m, livello, bilancio, migliore);
    }

    // Captures and promotions, the most valuable first: each is valued until
    // one's value cannot raise the best even with the most a move gains.
    // Without a promotion a capture is worth what it takes, so the kinds
    // taken, the most valuable first, give that order without a sorted list
    // (among captures worth the same, any order reaches the same best).
    // Only with a best below `bastante` and something to take or promote.
    void ValutaPreseEPromozioni() {
        if (promozioni) [[unlikely]] {
            ValutaPreseConPromozioni();
            return;
        }
        const auto& posizionali = *TabellaDellaFase;
        // The values of the kinds at a ply keep the order of their bases.
        static_assert(VALOREBASEDONNA > VALOREBASETORRE && VALOREBASETORRE > VALOREBASEALFIERE &&
                      VALOREBASEALFIERE == VALOREBASECAVALLO && VALOREBASECAVALLO > VALOREBASEPEDONE);
        static constexpr int tipi[] = {PZDONNA, PZTORRE, PZALFIERE, PZCAVALLO, PZPEDONE};
        // The kinds taken, as the bits of a mask in that order: which kinds
        // are there changes node by node, and a test per kind mispredicts.
        unsigned presenti = 0;
        for (int k = 0; k < 5; k++) presenti |= unsigned{(presi & suo[tipi[k]]) != 0} << k;
        for (; presenti; presenti &= presenti - 1) {
            const int presa = tipi[std::countr_zero(presenti)];
            const Insieme vittime = presi & suo[presa];
            const int valore = valori[presa] - valorePadre;
            for (unsigned pp = conPrese; pp; pp &= pp - 1) {
                const Pezzo& p = pezzi[std::countr_zero(pp)];
                for (Insieme b = p.bersagli & ~p.illegali & vittime; b; b &= b - 1) {
                    if (valore + margine <= migliore) return;
                    const structMossa m{p.s, std::countr_zero(b), p.tipo, presa, 0, valore};
                    ValutaMossa(m, GuadagnoSemplice<Mosso>(posizionali, m, presa));
                    if (migliore >= bastante) return;
                }
            }
        }
    }

    // The same with a pawn about to promote: promotions and captures in one sorted list.
    void ValutaPreseConPromozioni() {
        structMossa prese[DIMLISTAMOSSE];
        int nPrese = 0;
        auto aggiungi = [&](const structMossa& m) {
            int k = nPrese++;
            while (k > 0 && prese[k - 1].ValoreNodo < m.ValoreNodo) {
                prese[k] = prese[k - 1];
                k--;
            }
            prese[k] = m;
        };
        for (unsigned pp = conPrese; pp; pp &= pp - 1) {
            const Pezzo& p = pezzi[std::countr_zero(pp)];
            const bool promozione = p.promozione;
            Insieme b = p.bersagli & ~p.illegali & (promozione ? ~Insieme{0} : avversari);
            for (; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                const int presa = TipoCella(Sc_P_C_CodP[a]);
                if (promozione) {
                    aggiungi({p.s, a, PZPEDONE, presa, ESTPROMCAV,
                              ArrValorePedPromC[ply] + valori[presa] - valorePadre});
                    aggiungi({p.s, a, PZPEDONE, presa, ESTPROMDONNA,
                              ArrValorePedPromD[ply] + valori[presa] - valorePadre});
                } else {
                    aggiungi({p.s, a, p.tipo, presa, 0, valori[presa] - valorePadre});
                }
            }
        }
        const auto& posizionali = *TabellaDellaFase;
        for (int k = 0; k < nPrese && migliore < bastante; k++) {
            const structMossa& m = prese[k];
            if (m.ValoreNodo + margine <= migliore) break;
            ValutaMossa(m, GuadagnoSemplice<Mosso>(posizionali, m, m.CodPCatt));
        }
    }

  public:
    // How many of the moves generated are legal (Genera has not refused
    // the parent): castling and en passant by their leaf, the others by
    // Legalita. Nothing is valued and no list is touched.
    int Legali() {
        Legalita();
        return n - illegaliPezzi - SpecialiIllegali();
    }

    // The same after Genera<false>, when out of check and with no pin only
    // the king's steps, castling and en passant can be illegal; false (and
    // nothing counted) otherwise.
    bool LegaliSenzaPezzi(int& legali) {
        const LegalitaNodo<Mosso> legalita = LegalitaRe();
        if (legalita.re >= 0 && (legalita.scacchi || legalita.inchiodati)) return false;
        legali = n - illegaliPezzi - SpecialiIllegali();
        return true;
    }

  private:
    // How many castlings and en passant captures their leaf refuses.
    int SpecialiIllegali() {
        RaccogliSpeciali();
        int illegali = 0;
        for (int k = 0; k < nSpeciali; k++) {
            int bilancio;
            illegali += FogliaDopo<lato>(livello, speciali[k], bilancio) != FALSE;
        }
        return illegali;
    }

    // The castlings and en passant captures generated, as records.
    void RaccogliSpeciali() {
        if (arrocchi) {
            conSpeciali |= 1u << indiceRe;
            constexpr int r = L::casaInizioRiga;
            const int s = pezzi[indiceRe].s;
            if (arrocchi & ESTARRCORTO)
                speciali[nSpeciali++] = {s, r + 6, PZRE, PZVUOTO, ESTARRCORTO, VALOREARROCCO - valorePadre};
            if (arrocchi & ESTARRLUNGO)
                speciali[nSpeciali++] = {s, r + 2, PZRE, PZVUOTO, ESTARRLUNGO, VALOREARROCCO - valorePadre};
        }
        if (enPassant >= 0) {
            for (Insieme b = AttacchiPedoni<lato>(Bit(enPassant)) & mio[PZPEDONE]; b; b &= b - 1) {
                const int s = std::countr_zero(b);
                speciali[nSpeciali++] = {s, enPassant, PZPEDONE, PZVUOTO, ESTENPASS,
                                         ArrValorePedone[ply] - valorePadre};
                for (int i = 0; i < nPezzi; i++)
                    if (pezzi[i].s == s) conSpeciali |= 1u << i;
            }
        }
    }

    // Castling and en passant: their leaf in full, which also says whether
    // they are legal.
    void ValutaSpeciali() {
        RaccogliSpeciali();
        for (int k = 0; k < nSpeciali; k++) {
            const structMossa& m = speciali[k];
            int bilancio;
            specialeIllegale[k] = FogliaDopo<lato>(livello, m, bilancio) != FALSE;
            if (specialeIllegale[k]) {
                illegaliSpeciali++;
                continue;
            }
            NotaFoglia<lato>(m, livello, bilancio, migliore);
        }
    }

    // The two most valuable pieces of this side in `colpiti`, on different
    // squares: the first's value and square, the second's value.
    void DueMigliori(Insieme colpiti, int& primo, int& secondo, int& casaPrimo) const {
        primo = 0;
        secondo = 0;
        casaPrimo = -1;
        if (!colpiti) return;
        for (const int k : {PZDONNA, PZTORRE, PZALFIERE, PZCAVALLO, PZPEDONE}) {
            Insieme q = colpiti & mio[k];
            if (!q) continue;
            if (casaPrimo < 0) {
                primo = valoriFoglia[k];
                casaPrimo = std::countr_zero(q);
                q &= q - 1;
            }
            if (q) {
                secondo = valoriFoglia[k];
                break;
            }
        }
    }

    // The targets of p's legal plain moves (a promoting pawn has none).
    Insieme Piane(const Pezzo& p) const {
        return p.promozione ? 0 : p.bersagli & ~p.illegali & ~occupate;
    }

    // The plain move that took the best to `bastante` after an earlier move
    // of the ply above (Confutazione), valued before all others when it is a
    // legal plain move here: most counts end at `bastante`, often by it.
    [[gnu::always_inline]] void ValutaConfutazione() {
        // Its piece's record is found through the node above's (GeneraDa).
        if (!inPrestito) return;
        if (-valorePadre + margine <= migliore) return;
        const int da = Confutazione[ply] >> 6;
        const int a = Confutazione[ply] & 63;
        const int i = inPrestito->su[da];
        if (i < 0) return;
        const Pezzo& p = pezzi[i];
        if (!(Piane(p) & Bit(a))) return;
        const int* tabella = TabellaDellaFase->Valore[Mosso][p.tipo];
        ValutaMossa({da, a, p.tipo, PZVUOTO, 0, -valorePadre}, tabella[a] - tabella[da]);
    }

    // Plain moves, all worth the same material, when some positional gain
    // may let one raise the best (Valuta tests it) and the best is below
    // `bastante`: only the targets whose gain in the table passes a threshold.
    void ValutaQuiete() {
        const auto& posizionali = TabellaDellaFase->Valore;
        // A plain move's bound is this plus its gain in the table, less what
        // the other side surely takes in reply: a piece of this side that its
        // knights, pawns or king attack (other than the one moving), or the
        // moved piece on a square it attacks at all.
        const int base = -valorePadre + (Mosso == BIANCO ? bilancioNodo : -bilancioNodo);
        const Insieme attaccate = nodo.Tutte();
        // Taken by a knight, pawn or king whatever the move.
        const Insieme colpitiFissi = (nodo.fissi | nodo.pedoni) & propri & ~mio[PZRE];
        int primo, secondo, casaPrimo;
        DueMigliori(colpitiFissi, primo, secondo, casaPrimo);
        // Taken by a slider unless the move lands on one of its lines.
        Insieme colpitiScorrevoli = 0;
        Insieme linee = 0;
        for (int i = 0; i < nodo.n; i++) {
            const Insieme colpiti = nodo.attacco[i] & propri & ~mio[PZRE];
            colpitiScorrevoli |= colpiti;
            linee |= colpiti ? nodo.attacco[i] : 0;
        }
        int primoTutti, secondoTutti, casaPrimoTutti;
        DueMigliori(colpitiFissi | colpitiScorrevoli, primoTutti, secondoTutti, casaPrimoTutti);
        for (int i = 0; i < nPezzi; i++) {
            const Pezzo& p = pezzi[i];
            Insieme b = Piane(p);
            if (!b) continue;
            const int* tabella = posizionali[Mosso][p.tipo];
            const int sicura = p.s == casaPrimo ? secondo : primo;
            const int sicuraFuori = p.s == casaPrimoTutti ? secondoTutti : primoTutti;
            // Only a target above this can raise the best (in 64 bits: the
            // best starts at -INFINITO).
            const long long soglia = static_cast<long long>(migliore) - base + tabella[p.s];
            const long long sogliaLibera = soglia + sicura;
            const CaseSopra& sopra = Sopra[Mosso][p.tipo];
            if (sopra.alto <= sogliaLibera) continue;
            const int presoSeAttaccato = valoriFoglia[p.tipo];
            if (sicura == sicuraFuori || !(b & linee)) {
                // No slider's line matters (the two values agree, or no
                // target is on a line): two thresholds, not four.
                b = (b & ~attaccate & sopra.Di(soglia + sicuraFuori, tabella)) |
                    (b & attaccate & sopra.Di(soglia + Massimo(sicuraFuori, presoSeAttaccato), tabella));
            } else {
                b = (b & ~attaccate & linee & sopra.Di(sogliaLibera, tabella)) |
                    (b & ~attaccate & ~linee & sopra.Di(soglia + sicuraFuori, tabella)) |
                    (b & attaccate & linee & sopra.Di(soglia + Massimo(sicura, presoSeAttaccato), tabella)) |
                    (b & attaccate & ~linee & sopra.Di(soglia + Massimo(sicuraFuori, presoSeAttaccato), tabella));
            }
            // A quiet move's gain is its piece's step in the table (nothing
            // taken, no promotion): GuadagnoSemplice's, read off the row at hand.
            for (; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                ValutaMossa({p.s, a, p.tipo, PZVUOTO, 0, -valorePadre}, tabella[a] - tabella[p.s]);
                if (migliore >= bastante) {
                    Confutazione[ply] = static_cast<unsigned short>(p.s * 64 + a);
                    return;
                }
            }
        }
    }
};

template <int Mosso>
int ContaUltimo(int ply, const structMossa& padre, int bastante, int pavimento,
                unsigned long long& contate, BersagliPadre* prima) {
    UltimoPly<Mosso> u(ply, padre);
    if ((prima ? u.GeneraDa(*prima) : u.Genera()) != FALSE) {
        NrMosse[ply] = 0;
        return TRUE;
    }
    contate = static_cast<unsigned long long>(u.Pseudolegali());
    u.Legalita();
    u.Valuta(bastante, pavimento);
    u.OrdinaPrese();
    return FALSE;
}

template <int Mosso>
int ContaLegali(int ply, const structMossa& padre) {
    {
        // Most often no record of a piece is needed.
        UltimoPly<Mosso> u(ply, padre);
        if (u.template Genera<false>() != FALSE) return -1;
        int legali;
        if (u.LegaliSenzaPezzi(legali)) return legali;
    }
    UltimoPly<Mosso> u(ply, padre);
    u.Genera();
    return u.Legali();
}

}  // namespace

int ContaLegaliUltimoPly(int colore, int ply, const structMossa& padre) {
    return colore == NERO ? ContaLegali<NERO>(ply, padre) : ContaLegali<BIANCO>(ply, padre);
}

int ContaUltimoPly(int colore, int ply, const structMossa& padre, unsigned long long& contate,
                   int bastante, BersagliPadre* prima, int pavimento) {
    return colore == NERO ? ContaUltimo<NERO>(ply, padre, bastante, pavimento, contate, prima)
                          : ContaUltimo<BIANCO>(ply, padre, bastante, pavimento, contate, prima);
}

void PreparaBersagliPadre(int colore, int ply, BersagliPadre& b) {
    // The records do not depend on the move that led here.
    static const structMossa nessuna{0, 0, PZVUOTO, PZVUOTO, 0, 0};
    if (colore == NERO) {
        UltimoPly<NERO> u(ply, nessuna);
        u.Prepara(b);
    } else {
        UltimoPly<BIANCO> u(ply, nessuna);
        u.Prepara(b);
    }
}
