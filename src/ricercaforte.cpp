// The strong search over the program's generation, makes and evaluation.
//
// A node at ply k is the position after the move padri[k]; generating its
// list at ply k (GeneraPly) is also the legality test of that move: the
// generation is refused when the side that moved left its king capturable or
// castled out of or through an attack. So every node generates first, and a
// refused one tells its caller to skip the move.
#include "ricercaforte.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "attacchi.h"
#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "mossaprogramma.h"
#include "storiaparita.h"
#include "xxx.h"

namespace {

constexpr int ILLEGALE = INT_MIN + 1;  // a node whose parent move is illegal
constexpr int INF = VALOREMATTOFORTE + 1;
constexpr int SOGLIAMATTO = VALOREMATTOFORTE - 1000;
constexpr int ULTIMOPLY = MAXLEV - 1;  // a node here is valued, never expanded

constexpr int VALOREPEZZO[8] = {VALOREBASEDONNA, VALOREBASEPEDONE, VALOREBASEALFIERE, VALOREBASETORRE,
                                VALOREBASECAVALLO, 0, 0, 0};

// Keys: one random word per piece code and square, castling right, en-passant
// file and side.
constexpr std::uint64_t Mescola(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}
struct Chiavi {
    std::uint64_t pezzo[16][NUMEROCASE];
    std::uint64_t arrocco[4];
    std::uint64_t colonnaEp[8];
    std::uint64_t nero;
    constexpr Chiavi() : pezzo{}, arrocco{}, colonnaEp{}, nero{} {
        std::uint64_t n = 1;
        for (auto& riga : pezzo)
            for (auto& k : riga) k = Mescola(n++);
        for (auto& k : arrocco) k = Mescola(n++);
        for (auto& k : colonnaEp) k = Mescola(n++);
        nero = Mescola(n++);
    }
};
constexpr Chiavi CHIAVI{};

// The four castlings: lost bit, king's and rook's home squares and codes. A
// right counts while its bit is clear and both pieces stand at home, as the
// FEN text writes it.
struct Diritto {
    int bit, casaRe, codiceRe, casaTorre, codiceTorre;
};
constexpr Diritto DIRITTI[4] = {{ARRBIANCOCORTO, e1, REBIANCO, h1, TORREBIANCO},
                                {ARRBIANCOLUNGO, e1, REBIANCO, a1, TORREBIANCO},
                                {ARRNEROCORTO, e8, RENERO, h8, TORRENERO},
                                {ARRNEROLUNGO, e8, RENERO, a8, TORRENERO}};

// The transposition table.
enum : std::uint8_t { ESATTO = 1, MINIMO = 2, MASSIMO = 3 };
struct VoceTabella {
    std::uint64_t chiave = 0;
    std::int32_t valore = 0;
    std::uint16_t mossa = 0;
    std::int8_t profondita = 0;
    std::uint8_t tipo = 0;
};
std::vector<VoceTabella> tabella;

std::uint16_t CodiceMossa(const structMossa& m) {
    return static_cast<std::uint16_t>(m.CasPart | (m.CasDest << 6) | (m.EstMossa == ESTPROMCAV ? 1 << 12 : 0));
}

// Mates are stored as distances from the node, read back from the root.
int PerTabella(int v, int k) { return v > SOGLIAMATTO ? v + k : v < -SOGLIAMATTO ? v - k : v; }
int DallaTabella(int v, int k) { return v > SOGLIAMATTO ? v - k : v < -SOGLIAMATTO ? v + k : v; }

class Ricerca {
public:
    explicit Ricerca(const LimitiForte& l) : limiti(l), inizio(std::chrono::steady_clock::now()) {}

    EsitoForte Esegui();

private:
    const LimitiForte& limiti;
    std::chrono::steady_clock::time_point inizio;
    unsigned long long nodi = 0;
    unsigned long long prossimoControllo = 1024;
    bool ferma = false;
    bool senzaLimiti = false;  // finishing the first iteration past a limit
    structMossa padri[MAXLEV + 1]{};
    std::uint64_t chiavi[MAXLEV + 1]{};
    int semimosse[MAXLEV + 1]{};
    structMossa killer[MAXLEV + 1][2]{};
    int storico[2][NUMEROCASE][NUMEROCASE]{};

    double Secondi() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    }

    void Controlla() {
        if (senzaLimiti) return;
        if (limiti.nodi && nodi >= limiti.nodi) ferma = true;
        if (nodi < prossimoControllo) return;
        prossimoControllo = nodi + 1024;
        if (limiti.secondiDuri > 0 && Secondi() >= limiti.secondiDuri) ferma = true;
        if (limiti.abbandona && limiti.abbandona(nodi)) ferma = true;
    }

    std::uint64_t Chiave(int k, int colore) const {
        std::uint64_t h = colore == NERO ? CHIAVI.nero : 0;
        for (int i = 0; i <= UBPezziBia; i++) h ^= CHIAVI.pezzo[TipoVoce(ArrPezziBia[i])][CasaVoce(ArrPezziBia[i])];
        for (int i = 0; i <= UBPezziNeri; i++)
            h ^= CHIAVI.pezzo[8 | TipoVoce(ArrPezziNeri[i])][CasaVoce(ArrPezziNeri[i])];
        for (int d = 0; d < 4; d++) {
            const Diritto& r = DIRITTI[d];
            if (!(ArrInfoArrocco[k] & r.bit) && CodiceCella(Sc_P_C_CodP[r.casaRe]) == r.codiceRe &&
                Sc_P_C_CodP[r.casaRe] != CASVUOTO && Sc_P_C_CodP[r.casaTorre] != CASVUOTO &&
                CodiceCella(Sc_P_C_CodP[r.casaTorre]) == r.codiceTorre)
                h ^= CHIAVI.arrocco[d];
        }
        // En passant counts when a pawn of the side to move stands beside the double step.
        const structMossa& p = padri[k];
        if (TipoCella(p.CodPMosso) == PZPEDONE && (p.CasDest - p.CasPart == 16 || p.CasPart - p.CasDest == 16)) {
            const int pedone = colore == BIANCO ? PEDONEBIANCO : PEDONENERO;
            const int colonna = p.CasDest & 7;
            for (int lato : {-1, 1}) {
                if (colonna + lato < 0 || colonna + lato > 7) continue;
                const int cella = Sc_P_C_CodP[p.CasDest + lato];
                if (cella != CASVUOTO && CodiceCella(cella) == pedone) {
                    h ^= CHIAVI.colonnaEp[colonna];
                    break;
                }
            }
        }
        return h;
    }

    // The same position (side to move included) earlier on the path or in the
    // game since the last pawn move or capture.
    bool Ripetizione(int k) const {
        const std::vector<std::uint64_t>& storia = limiti.storia;
        for (int d = 2; d <= semimosse[k]; d += 2) {
            std::uint64_t c;
            if (k - d >= 1) {
                c = chiavi[k - d];
            } else {
                const long long j = static_cast<long long>(storia.size()) - 1 - (d - (k - 1));
                if (j < 0) break;
                c = storia[static_cast<std::size_t>(j)];
            }
            if (c == chiavi[k]) return true;
        }
        return false;
    }

    // No side can mate: kings alone, or with one minor piece between them.
    static bool MaterialeInsufficiente() {
        int minori = 0;
        for (int i = 0; i <= UBPezziBia; i++) {
            const int t = TipoVoce(ArrPezziBia[i]);
            if (t == PZDONNA || t == PZTORRE || t == PZPEDONE) return false;
            if (t != PZRE) minori++;
        }
        for (int i = 0; i <= UBPezziNeri; i++) {
            const int t = TipoVoce(ArrPezziNeri[i]);
            if (t == PZDONNA || t == PZTORRE || t == PZPEDONE) return false;
            if (t != PZRE) minori++;
        }
        return minori <= 1;
    }

    static bool PezziOltreIPedoni(int colore) {
        const int* pezzi = colore == BIANCO ? ArrPezziBia : ArrPezziNeri;
        const int ub = colore == BIANCO ? UBPezziBia : UBPezziNeri;
        for (int i = 0; i <= ub; i++) {
            const int t = TipoVoce(pezzi[i]);
            if (t != PZPEDONE && t != PZRE) return true;
        }
        return false;
    }

    int Valuta(int k, int colore) const {
        int v = BilancioPly[k];
        for (int i = 0; i <= UBPezziBia; i++) v += VALOREPEZZO[TipoVoce(ArrPezziBia[i])];
        for (int i = 0; i <= UBPezziNeri; i++) v -= VALOREPEZZO[TipoVoce(ArrPezziNeri[i])];
        if (colore == NERO) v = -v;
        if (limiti.rumore > 0) {
            const std::uint64_t h = Mescola(chiavi[k] ^ (static_cast<std::uint64_t>(limiti.sale) << 32));
            v += static_cast<int>(h % static_cast<std::uint64_t>(2 * limiti.rumore + 1)) - limiti.rumore;
        }
        return v;
    }

    static bool Presa(const structMossa& m) {
        return m.CodPCatt != PZVUOTO || m.EstMossa == ESTENPASS || (m.EstMossa & (ESTPROMDONNA | ESTPROMCAV));
    }

    // Ordering: the table's move, captures and promotions by victim then
    // least attacker, the killers, then the history of cut-offs.
    void Ordina(int k, int colore, std::uint16_t mossaTabella, int* punti, bool soloPrese) const {
        for (int i = 1; i <= NrMosse[k]; i++) {
            const structMossa& m = Mosse[k][i];
            int p;
            if (mossaTabella && CodiceMossa(m) == mossaTabella) {
                p = 1 << 30;
            } else if (Presa(m)) {
                const int vittima = m.EstMossa == ESTENPASS ? VALOREBASEPEDONE : VALOREPEZZO[TipoCella(m.CodPCatt)];
                const int promo = m.EstMossa == ESTPROMDONNA ? VALOREBASEDONNA : 0;
                p = (1 << 24) + (vittima + promo) * 8 - VALOREPEZZO[TipoCella(m.CodPMosso)] / 128 -
                    (TipoCella(m.CodPMosso) == PZRE ? 64 : 0);
            } else if (soloPrese) {
                p = INT_MIN;
            } else if (m == killer[k][0]) {
                p = (1 << 23) + 1;
            } else if (m == killer[k][1]) {
                p = 1 << 23;
            } else {
                p = std::min(storico[colore][m.CasPart][m.CasDest], (1 << 22));
            }
            punti[i] = p;
        }
    }

    // The next move in order from slot i on: swapped into slot i.
    static bool Prossima(int k, int i, int* punti) {
        int migliore = i;
        for (int j = i + 1; j <= NrMosse[k]; j++)
            if (punti[j] > punti[migliore]) migliore = j;
        if (punti[migliore] == INT_MIN) return false;
        std::swap(Mosse[k][i], Mosse[k][migliore]);
        std::swap(punti[i], punti[migliore]);
        return true;
    }

    void Fai(int k, int colore, const structMossa& m) {
        EseguiMossaPly(colore, m, k);
        padri[k + 1] = m;
        semimosse[k + 1] = (TipoCella(m.CodPMosso) == PZPEDONE || m.CodPCatt != PZVUOTO) ? 0 : semimosse[k] + 1;
    }

    int Quiete(int k, int colore, int alfa, int beta);
    int Nodo(int k, int colore, int profondita, int alfa, int beta);
    // After the generation at ply k: the legal-node work shared by the root.
    int Espandi(int k, int colore, int profondita, int alfa, int beta);

public:
    int RadiceVisita(int colore, int profondita, int alfa, int beta, const structMossa& m) {
        Fai(1, colore, m);
        const int r = Nodo(2, 1 - colore, profondita - 1, -beta, -alfa);
        TornaIndietroMossaPly(colore, m);
        return r == ILLEGALE ? ILLEGALE : -r;
    }
};

int Ricerca::Quiete(int k, int colore, int alfa, int beta) {
    if (GeneraPly(colore, k, padri[k]) == TRUE) return ILLEGALE;
    nodi++;
    Controlla();
    if (ferma) return 0;
    chiavi[k] = Chiave(k, colore);
    if (padri[k].CodPCatt != PZVUOTO && MaterialeInsufficiente()) return 0;
    const int fermo = Valuta(k, colore);
    if (fermo >= beta || k >= ULTIMOPLY) return fermo;
    alfa = std::max(alfa, fermo);
    int punti[DIMLISTAMOSSE];
    Ordina(k, colore, 0, punti, true);
    int migliore = fermo;
    for (int i = 1; i <= NrMosse[k] && Prossima(k, i, punti); i++) {
        const structMossa m = Mosse[k][i];
        Fai(k, colore, m);
        const int r = Quiete(k + 1, 1 - colore, -beta, -alfa);
        TornaIndietroMossaPly(colore, m);
        if (ferma) return 0;
        if (r == ILLEGALE) continue;
        const int v = -r;
        if (v > migliore) {
            migliore = v;
            if (v > alfa) alfa = v;
            if (v >= beta) break;
        }
    }
    return migliore;
}

int Ricerca::Nodo(int k, int colore, int profondita, int alfa, int beta) {
    if (profondita <= 0) return Quiete(k, colore, alfa, beta);
    if (GeneraPly(colore, k, padri[k]) == TRUE) return ILLEGALE;
    return Espandi(k, colore, profondita, alfa, beta);
}

int Ricerca::Espandi(int k, int colore, int profondita, int alfa, int beta) {
    nodi++;
    Controlla();
    if (ferma) return 0;
    chiavi[k] = Chiave(k, colore);
    if (semimosse[k] >= 100 || Ripetizione(k) || MaterialeInsufficiente()) return 0;
    if (k >= ULTIMOPLY) return Valuta(k, colore);

    // Mate distance: nothing here can beat a mate already found nearer the root.
    alfa = std::max(alfa, -(VALOREMATTOFORTE - (k - 1)));
    beta = std::min(beta, VALOREMATTOFORTE - k);
    if (alfa >= beta) return alfa;

    VoceTabella& voce = tabella[chiavi[k] % tabella.size()];
    std::uint16_t mossaTabella = 0;
    if (voce.chiave == chiavi[k]) {
        mossaTabella = voce.mossa;
        if (voce.profondita >= profondita) {
            const int v = DallaTabella(voce.valore, k);
            if (voce.tipo == ESATTO || (voce.tipo == MINIMO && v >= beta) || (voce.tipo == MASSIMO && v <= alfa))
                return v;
        }
    }

    const bool scacco = (colore == BIANCO ? ScaccoNeri() : ScaccoBianchi()) != FALSE;
    // The null move: when passing still holds beta at a reduced depth, the
    // node is cut. Not in check, nor with pawns and king alone (zugzwang).
    if (!scacco && profondita >= 3 && k > 1 && beta < SOGLIAMATTO && padri[k].CodPMosso != PZVUOTO &&
        PezziOltreIPedoni(colore) && Valuta(k, colore) >= beta) {
        padri[k + 1] = structMossa{0, 0, PZVUOTO, PZVUOTO, 0, 0};
        ArrInfoArrocco[k + 1] = ArrInfoArrocco[k];
        BilancioPly[k + 1] = BilancioPly[k];
        semimosse[k + 1] = 0;  // no repetition across a pass
        const int r = Nodo(k + 1, 1 - colore, profondita - 3, -beta, -beta + 1);
        if (ferma) return 0;
        if (r != ILLEGALE && -r >= beta) return beta;
    }

    const int alfaIniziale = alfa;
    int punti[DIMLISTAMOSSE];
    Ordina(k, colore, mossaTabella, punti, false);
    int migliore = -INF;
    structMossa mossaMigliore{};
    int legali = 0;
    for (int i = 1; i <= NrMosse[k] && Prossima(k, i, punti); i++) {
        const structMossa m = Mosse[k][i];
        const bool tranquilla = punti[i] < (1 << 23);  // no capture, promotion, table move or killer
        Fai(k, colore, m);
        int r;
        if (legali == 0) {
            r = Nodo(k + 1, 1 - colore, profondita - 1, -beta, -alfa);
        } else {
            // The rest with a null window, late quiet moves a ply shallower
            // first; searched again in full when they beat alfa.
            const int riduzione = (tranquilla && !scacco && profondita >= 3 && legali >= 3) ? 1 : 0;
            r = Nodo(k + 1, 1 - colore, profondita - 1 - riduzione, -alfa - 1, -alfa);
            if (r != ILLEGALE && !ferma && -r > alfa && (riduzione || -r < beta))
                r = Nodo(k + 1, 1 - colore, profondita - 1, -beta, -alfa);
        }
        TornaIndietroMossaPly(colore, m);
        if (ferma) return 0;
        if (r == ILLEGALE) continue;
        legali++;
        const int v = -r;
        if (v > migliore) {
            migliore = v;
            mossaMigliore = m;
            if (v > alfa) alfa = v;
            if (v >= beta) {
                if (!Presa(m)) {
                    if (!(killer[k][0] == m)) {
                        killer[k][1] = killer[k][0];
                        killer[k][0] = m;
                    }
                    storico[colore][m.CasPart][m.CasDest] += profondita * profondita;
                }
                break;
            }
        }
    }
    if (legali == 0) {
        return scacco ? -(VALOREMATTOFORTE - (k - 1)) : 0;
    }
    voce.chiave = chiavi[k];
    voce.valore = PerTabella(migliore, k);
    voce.mossa = CodiceMossa(mossaMigliore);
    voce.profondita = static_cast<std::int8_t>(profondita);
    voce.tipo = migliore >= beta ? MINIMO : migliore > alfaIniziale ? ESATTO : MASSIMO;
    return migliore;
}

EsitoForte Ricerca::Esegui() {
    EsitoForte esito;
    const int colore = TurnoPartita;
    Turno = colore;
    ImpostaFaseEProfondita();
    for (int i = 0; i <= MAXLEV; i++) padri[i] = {};
    padri[1] = StoriaUltimaMossa();
    ArrInfoArrocco[1] = StoriaStausArrocco();
    lev = 1;
    levm1 = 0;
    CostruisciInsiemi();
    PreparaBilancioPosizionale(1);
    semimosse[1] = limiti.semimosse;
    GeneraPly(colore, 1, padri[1]);
    chiavi[1] = Chiave(1, colore);

    // The root list, kept here: the plies below reuse the stack's.
    std::vector<MossaValutata> radice;
    for (int i = 1; i <= NrMosse[1]; i++) radice.push_back({Mosse[1][i], 0});
    // Captures first for the first iteration.
    std::stable_sort(radice.begin(), radice.end(),
                     [](const MossaValutata& a, const MossaValutata& b) { return Presa(a.mossa) > Presa(b.mossa); });

    const int massima = std::clamp(limiti.profondita > 0 ? limiti.profondita : ULTIMOPLY - 1, 1, ULTIMOPLY - 1);
    for (int profondita = 1; profondita <= massima; profondita++) {
        std::vector<MossaValutata> valutate;
        int alfa = -INF;
        for (const MossaValutata& mv : radice) {
            const int v = limiti.radiceEsatta ? RadiceVisita(colore, profondita, -INF, INF, mv.mossa)
                                              : RadiceVisita(colore, profondita, alfa, INF, mv.mossa);
            if (ferma) break;
            if (v == ILLEGALE) continue;
            valutate.push_back({mv.mossa, v});
            if (v > alfa) alfa = v;
        }
        if (ferma && profondita > 1) break;
        // The first iteration also lists the legal moves: finished even past a limit.
        if (ferma) {
            ferma = false;
            senzaLimiti = true;
            for (std::size_t i = valutate.size(); i < radice.size(); i++) {
                const int v = RadiceVisita(colore, 1, -INF, INF, radice[i].mossa);
                if (v != ILLEGALE) valutate.push_back({radice[i].mossa, v});
            }
            senzaLimiti = false;
            ferma = true;
        }
        std::stable_sort(valutate.begin(), valutate.end(),
                         [](const MossaValutata& a, const MossaValutata& b) { return a.valore > b.valore; });
        radice = valutate;
        esito.radice = valutate;
        esito.profondita = profondita;
        if (radice.empty() || ferma) break;
        const int v = radice.front().valore;
        // A mate found within the depth searched is there to stay.
        if ((v > SOGLIAMATTO || v < -SOGLIAMATTO) && VALOREMATTOFORTE - (v < 0 ? -v : v) < profondita) break;
        if (limiti.secondiMorbidi > 0 && Secondi() >= limiti.secondiMorbidi) break;
        if (radice.size() == 1 && limiti.secondiMorbidi > 0) break;  // a forced move takes no time
    }
    esito.nrMosse = static_cast<int>(esito.radice.size());
    esito.nodi = nodi;
    esito.interrotta = ferma;
    if (esito.nrMosse > 0) {
        esito.mossa = esito.radice.front().mossa;
        esito.valore = esito.radice.front().valore;
        const int v = esito.valore;
        if (v > SOGLIAMATTO) esito.mattoInPly = VALOREMATTOFORTE - v;
        if (v < -SOGLIAMATTO) esito.mattoInPly = -(VALOREMATTOFORTE + v);
    }
    return esito;
}

}  // namespace

EsitoForte RicercaForte(const LimitiForte& limiti) {
    const std::size_t voci = std::max<std::size_t>(1, limiti.hashMB) * 1024 * 1024 / sizeof(VoceTabella);
    if (tabella.size() != voci) tabella.assign(voci, VoceTabella{});
    const auto salvato = std::make_unique<StatoMotore>(Globali);
    structMossa* const padreSalvato = p_MossaPadre;
    auto ricerca = std::make_unique<Ricerca>(limiti);
    EsitoForte esito = ricerca->Esegui();
    Globali = *salvato;
    CostruisciInsiemi();
    p_MossaPadre = padreSalvato;
    return esito;
}

void SvuotaTabellaForte() { std::fill(tabella.begin(), tabella.end(), VoceTabella{}); }

std::uint64_t ChiaveDaCampiFEN(const std::string& campi) {
    std::uint64_t h = 0;
    std::size_t i = 0;
    int casa = 0;
    const std::string lettere = "QPBRNK";
    for (; i < campi.size() && campi[i] != ' '; i++) {
        const char c = campi[i];
        if (c == '/') continue;
        if (c >= '1' && c <= '8') {
            casa += c - '0';
            continue;
        }
        const bool bianco = c >= 'A' && c <= 'Z';
        const std::size_t tipo = lettere.find(static_cast<char>(bianco ? c : c - 'a' + 'A'));
        if (tipo != std::string::npos && casa < NUMEROCASE)
            h ^= CHIAVI.pezzo[(bianco ? 0 : 8) | static_cast<int>(tipo)][casa];
        casa++;
    }
    const auto campo = [&](std::size_t& da) {
        while (da < campi.size() && campi[da] == ' ') da++;
        const std::size_t fine = std::min(campi.find(' ', da), campi.size());
        std::string s = campi.substr(da, fine - da);
        da = fine;
        return s;
    };
    if (campo(i) == "b") h ^= CHIAVI.nero;
    for (char c : campo(i)) {
        const std::size_t d = std::string("KQkq").find(c);
        if (d != std::string::npos) h ^= CHIAVI.arrocco[d];
    }
    const std::string ep = campo(i);
    if (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h') h ^= CHIAVI.colonnaEp[ep[0] - 'a'];
    return h;
}
