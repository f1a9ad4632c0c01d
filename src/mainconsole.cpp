// Command loop, opponent move intake, new game, search and the program's move.
#include "mainconsole.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "eseguimossaannullamossa.h"
#include "filedebug.h"
#include "generapseudo.h"
#include "interfacciamento.h"
#include "storiaparita.h"
#include "utility.h"
#include "xxx.h"

namespace {

// Trace lines go to the trace file only while it is open; most only with the switch on.
bool TracciaAttiva() { return fdp != 0 && fp != nullptr; }

// ---------------------------------------------------------------------------
// Input: whole words in the console dialogue, whole lines in the xboard one.
// Nothing is cut into pieces, so the tail of a long line can never act as a
// command of its own. A NUL byte ends a word as it would end a C string.

class LettoreInput {
public:
    explicit LettoreInput(std::FILE* in) : in_(in) {}

    // Next whitespace-delimited word; false at the end of the input.
    bool Parola(std::string& parola) {
        parola.clear();
        int c = SaltaSpazi();
        if (c == EOF) return false;
        while (c != EOF && !Spazio(c)) {
            parola.push_back(static_cast<char>(c));
            c = Leggi();
        }
        if (c != EOF) Rimetti(c);
        TroncaAlNul(parola);
        return true;
    }

    // Next line without its line end; false at the end of the input.
    bool Riga(std::string& riga) {
        riga.clear();
        int c = Leggi();
        if (c == EOF) return false;
        while (c != EOF && c != '\n') {
            riga.push_back(static_cast<char>(c));
            c = Leggi();
        }
        TroncaAlNul(riga);
        return true;
    }

    // An integer at the start of the next word (optional sign, digits); when
    // the next word does not start with one, it stays in the input whole.
    bool Intero(int& valore) {
        int c = SaltaSpazi();
        if (c == EOF) return false;
        std::string letti(1, static_cast<char>(c));
        if (c == '+' || c == '-') {
            const int d = Leggi();
            if (d != EOF) Rimetti(d);
            if (d < '0' || d > '9') {
                Rimetti(c);
                return false;
            }
        } else if (c < '0' || c > '9') {
            Rimetti(c);
            return false;
        }
        int d = Leggi();
        while (d >= '0' && d <= '9') {
            letti.push_back(static_cast<char>(d));
            d = Leggi();
        }
        if (d != EOF) Rimetti(d);
        valore = ConvertiIntero(letti.c_str());
        return true;
    }

    static bool Spazio(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // Leading optional sign and decimal digits, saturating at the int range.
    static int ConvertiIntero(const char* s) {
        bool negativo = false;
        if (*s == '+' || *s == '-') negativo = (*s++ == '-');
        long long v = 0;
        while (*s >= '0' && *s <= '9') {
            v = v * 10 + (*s++ - '0');
            if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
        }
        if (negativo) v = -v;
        if (v > INT_MAX) v = INT_MAX;
        return static_cast<int>(v);
    }

private:
    int Leggi() {
        if (!rimessi_.empty()) {
            const int c = rimessi_.back();
            rimessi_.pop_back();
            return c;
        }
        return std::getc(in_);
    }

    // Characters read ahead go back here, in any number.
    void Rimetti(int c) { rimessi_.push_back(c); }

    int SaltaSpazi() {
        int c = Leggi();
        while (c != EOF && Spazio(c)) c = Leggi();
        return c;
    }

    static void TroncaAlNul(std::string& s) {
        const auto pos = s.find('\0');
        if (pos != std::string::npos) s.resize(pos);
    }

    std::FILE* in_;
    std::vector<int> rimessi_;
};

}  // namespace

// ---------------------------------------------------------------------------
// New game.

// clang-format off
static const int InPosizScac[NUMEROCASE] = {
    TORRENERO, CAVALLONERO, ALFIERENERO, DONNANERO, RENERO, ALFIERENERO, CAVALLONERO, TORRENERO,
    PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO,
    TORREBIANCO, CAVALLOBIANCO, ALFIEREBIANCO, DONNABIANCO, REBIANCO, ALFIEREBIANCO, CAVALLOBIANCO, TORREBIANCO,
};
// clang-format on

int InizArrPezzi(int PzScac, int Casa) {
    if ((PzScac & MASCHERACOLORE) == CASCOLOREBIANCO) {
        UBPezziBia++;
        ArrPezziBia[UBPezziBia] = (Casa << 4) | (PzScac & 7);
        return UBPezziBia;
    }
    UBPezziNeri++;
    ArrPezziNeri[UBPezziNeri] = (Casa << 4) | (PzScac & 7);
    return UBPezziNeri;
}

void InizializzaNuovaPartita() {
    ColoreProgramma = VUOTO;
    TurnoPartita = BIANCO;
    for (int i = 0; i < MAXLEV; i++) {
        Z[i] = 0;
        ArrInfoArrocco[i] = 0;
        ArrValMax[i] = -INFINITO;
        ArrOrdPezzCasPart[i] = 0;
    }
    UBPezziBia = -1;
    UBPezziNeri = -1;
    for (int casa = 0; casa < NUMEROCASE; casa++) {
        const int codice = InPosizScac[casa];
        if (codice == CASVUOTO) {
            Sc_P_C_CodP[casa] = CASVUOTO;
        } else {
            const int i = InizArrPezzi(codice, casa);
            Sc_P_C_CodP[casa] = (i << 4) | codice;
        }
    }
    StoriaResetPartita();
}

// ---------------------------------------------------------------------------
// Cut-offs and piece ordering.

void CutOff() {
    lev--;
    levm1 = lev - 1;
    Turno ^= 1;
    if (Turno == NERO)
        TornaIndietroNero();
    else
        TornaIndietroBianco();
    Mosse[lev][Z[lev]] = Mosse[lev][NrMosse[lev]];
    NrMosse[lev]--;
    Z[lev]--;
}

// Brings the piece on the ply's ordering square to the front of its list, so
// that its moves are generated, and tried, first.
static void OrdinaLista(int* ArrPezzi, int UBPezzi) {
    const int CasaPForte = ArrOrdPezzCasPart[lev];
    for (int irPezzo = 0; irPezzo <= UBPezzi; irPezzo++) {
        if ((ArrPezzi[irPezzo] >> 4) != CasaPForte) continue;
        const int CasaPI_0 = ArrPezzi[0] >> 4;
        Sc_P_C_CodP[CasaPForte] &= ~0xF0;
        Sc_P_C_CodP[CasaPI_0] = (Sc_P_C_CodP[CasaPI_0] & ~0xF0) | (irPezzo << 4);
        const int tempPezzo = ArrPezzi[0];
        ArrPezzi[0] = ArrPezzi[irPezzo];
        ArrPezzi[irPezzo] = tempPezzo;
        break;
    }
}

void OrdinaBianchi() { OrdinaLista(ArrPezziBia, UBPezziBia); }

void OrdinaNeri() { OrdinaLista(ArrPezziNeri, UBPezziNeri); }

// ---------------------------------------------------------------------------
// Search: a non-recursive walk over the ply stack.

unsigned long long ContaMosseRicerca = 0;

static void EseguiPerTurno() {
    if (Turno == NERO)
        EseguiMossaNero();
    else
        EseguiMossaBianco();
}

static void TornaIndietroPerTurno() {
    if (Turno == NERO)
        TornaIndietroNero();
    else
        TornaIndietroBianco();
}

static int GeneraPerTurno() { return Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi(); }

static void OrdinaPerTurno() {
    if (Turno == NERO)
        OrdinaNeri();
    else
        OrdinaBianchi();
}

static void Sali() {
    lev--;
    levm1 = lev - 1;
}

void RicorsioneManager() {
    if (TracciaAttiva()) std::fprintf(fp, "\n\nStart Ricerca level =%d\n", level);
    const int levelm2 = level - 2;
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
    OrdinaPerTurno();
    GeneraPerTurno();

    for (;;) {
        if (Z[lev] < NrMosse[lev]) {
            Z[lev]++;
            EseguiPerTurno();
            ContaMosseRicerca++;
            lev++;
            levm1 = lev - 1;
            Turno ^= 1;
            if (lev <= levelm2) OrdinaPerTurno();
            const int illegale = lev < level ? GeneraPerTurno()
                                 : Turno == NERO ? GeneraFogliaNeri()
                                                 : GeneraFogliaBianchi();
            if (illegale != FALSE) {
                CutOff();  // the move just made left its king capturable
                continue;
            }
            if (lev < level) continue;

            // Leaf: the best running material the side to move reaches with one
            // more move (the leaf generation keeps just that), plus the position.
            // A side without a single pseudo-legal move counts as passing: its
            // balance is minus that of the move that led here.
            if (NrMosse[lev] > 0)
                valmax = OrdMaxVal;
            else
                valmax = -Mosse[levm1][Z[levm1]].ValoreNodo;
            Sali();
            valmax += ValutaPosizione();
            if (-valmax > ArrValMax[lev]) ArrValMax[lev] = -valmax;
            Turno ^= 1;
            TornaIndietroPerTurno();
            continue;
        }

        // The ply is finished.
        const int c = lev;
        const int p = c - 1;
        Z[c] = 0;
        if (c <= 1) return;
        if (NrMosse[c] > 0) {
            if (-ArrValMax[c] > ArrValMax[p]) {
                ArrValMax[p] = -ArrValMax[c];
                ArrOrdPezzCasPart[p] = Mosse[p][Z[p]].CasPart;
            }
            Mosse[p][Z[p]].ValoreNodo = -ArrValMax[c];
            ArrValMax[c] = -INFINITO;
            Sali();
        } else {
            ArrValMax[c] = -INFINITO;
            Sali();
            const int scacco = (Turno == NERO) ? ScaccoBianchi() : ScaccoNeri();
            if (scacco != FALSE) {
                // Mate: nothing else at this ply needs searching.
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
        }

        // The move of ply g that led here cannot beat the best of its ply: drop it.
        const int g = p - 1;
        if (p > 1 && Z[g] > 1 && -ArrValMax[p] <= ArrValMax[g]) {
            ArrValMax[p] = -INFINITO;
            if (Turno == NERO)
                TornaIndietroBianco();
            else
                TornaIndietroNero();
            Z[p] = 0;
            NrMosse[p] = 0;
            Sali();
            TornaIndietroPerTurno();
            Mosse[g][Z[g]] = Mosse[g][NrMosse[g]];
            NrMosse[g]--;
            Z[g]--;
            continue;
        }

        Turno ^= 1;
        TornaIndietroPerTurno();
    }
}

// ---------------------------------------------------------------------------
// Opponent move intake.

// The longest word that can name a move.
constexpr std::size_t LUNGHEZZAMAXPAROLA = 255;

int SeLegaleEseguiMossaAvversario(const char* Input) {
    int Trovato = FALSE;
    const std::size_t lunghezza = std::strlen(Input);

    // Squares are validated: anything but a file a-h and a rank 1-8 names no square.
    int Da = -1;
    int A = -1;
    if (lunghezza >= 4 && lunghezza <= LUNGHEZZAMAXPAROLA) {
        Da = DaCoordinateACasa(Input[0], Input[1]);
        A = DaCoordinateACasa(Input[2], Input[3]);
    }
    const char promozione = lunghezza >= 5 ? Input[4] : '\0';

    // The legality search runs for every word, even one that cannot match: it
    // shifts the ordering squares and may reorder the piece lists, and later
    // choices of the program depend on both.
    level = 2;
    Turno = TurnoPartita;
    RicorsioneManager();

    if (NrMosse[1] == 0)
        std::fprintf(FileUscita, "nessuna mossa legale per la posizione del giocatore avversario\n");

    if (TracciaAttiva()) {
        std::fprintf(fp, "Elenco mosse legali per l'avversario\n");
        lev = 1;
        FileDebugElencoMosseLegali();
    }

    if (Da < 0 || A < 0) return FALSE;

    for (int iMossa = 1; iMossa <= NrMosse[1]; iMossa++) {
        const structMossa& m = Mosse[1][iMossa];
        if (m.CasPart != Da || m.CasDest != A) continue;
        if (m.EstMossa == ESTPROMCAV) {
            if (fp != nullptr) std::fprintf(fp, "\navversario muove: %s\n", Input);
            if (promozione != 'n') continue;
        } else if (m.EstMossa == ESTPROMDONNA) {
            // Only 'q' or no letter ask for the queen; any other letter names
            // no move the program knows.
            if (promozione != 'q' && promozione != '\0') continue;
        }

        lev = 1;
        Z[1] = iMossa;
        if (TurnoPartita == NERO)
            EseguiMossaNero();
        else
            EseguiMossaBianco();
        TurnoPartita ^= 1;
        Trovato = TRUE;
        StoriaAggiungiMossa(Mosse[1][iMossa], ArrInfoArrocco[2], level);
        if (ForceMode == FALSE && ColoreProgramma == VUOTO) ColoreProgramma = TurnoPartita;
        return Trovato;
    }
    return Trovato;
}

// ---------------------------------------------------------------------------
// The program's move.

void ImpostaFaseEProfondita() {
    if (StoriaNrMosse() > 11) faseGioco = FSMEDIOG;
    const int capitale = FncStoriaCapitaleTotale();
    if (capitale < 35000) faseGioco = FSFINALE;

    if (capitale < 19000)
        MaxLevel = 8;
    else if (capitale < 35000)
        MaxLevel = 7;
    else
        MaxLevel = StoriaNrMosse() < 2 ? 5 : 6;

    if (TracciaAttiva()) std::fprintf(fp, "\n\nCapitale = %d", capitale);

    level = MaxLevel;
    InizializzaValorePezzi(level);
}

int GeneraEdEseguiMossaProgramma(char* CoordinateMossa) {
    int Trovata = FALSE;
    Turno = TurnoPartita;
    ImpostaFaseEProfondita();

    const std::clock_t istante1 = std::clock();
    RicorsioneManager();
    const std::clock_t istante2 = std::clock();
    if (fdp != 0)
        std::fprintf(FileUscita, "   tempo per esplorare %d ply = %ld\n", level,
                     static_cast<long>(istante2 - istante1));

    if (NrMosse[1] == 0) return FALSE;
    Trovata = TRUE;

    // All root moves sharing the best value, in list order.
    static int PosizMUV[DIMLISTAMOSSE];
    int NrMosseUgualeVal = 0;
    valmax = -INFINITO;
    for (int iMossa = 1; iMossa <= NrMosse[1]; iMossa++) {
        const int v = Mosse[1][iMossa].ValoreNodo;
        if (v < valmax) continue;
        if (v == valmax) {
            NrMosseUgualeVal++;
            PosizMUV[NrMosseUgualeVal] = iMossa;
        } else {
            valmax = v;
            NrMosseUgualeVal = 1;
            PosizMUV[1] = iMossa;
        }
    }
    const int Indice = PosizMUV[RetRandom(NrMosseUgualeVal)];

    lev = 1;
    Z[1] = Indice;
    if (TurnoPartita == NERO)
        EseguiMossaNero();
    else
        EseguiMossaBianco();

    p_Mossa = &Mosse[1][Indice];
    StoriaAggiungiMossa(*p_Mossa, ArrInfoArrocco[2], level);
    ValoreUltimaMossaTevra = p_Mossa->ValoreNodo;
    TurnoPartita ^= 1;

    const char* strM = DaMossaDaEseguireAStringa();
    std::snprintf(CoordinateMossa, 6, "%s", strM);
    if (TracciaAttiva()) std::fprintf(fp, "\n TEVRA muove: %s\n", CoordinateMossa);
    return Trovata;
}

// ---------------------------------------------------------------------------
// Command loop.

namespace {

void Scrivi(std::FILE* out, const char* testo) {
    std::fputs(testo, out);
}

bool ParolaDaIgnorare(const std::string& w) {
    return w == "time" || w == "otim" || w == "computer" || w == "name" || w == "edit";
}

// First whitespace-delimited word of a line, and where the rest begins.
std::string PrimaParola(const std::string& riga, std::size_t& dopo) {
    std::size_t i = 0;
    while (i < riga.size() && LettoreInput::Spazio(static_cast<unsigned char>(riga[i]))) i++;
    std::size_t j = i;
    while (j < riga.size() && !LettoreInput::Spazio(static_cast<unsigned char>(riga[j]))) j++;
    dopo = j;
    return riga.substr(i, j - i);
}

// The integer that follows on the line, if the next word starts with one.
bool InteroNelResto(const std::string& riga, std::size_t da, int& valore) {
    while (da < riga.size() && LettoreInput::Spazio(static_cast<unsigned char>(riga[da]))) da++;
    std::size_t k = da;
    if (k < riga.size() && (riga[k] == '+' || riga[k] == '-')) k++;
    if (k >= riga.size() || riga[k] < '0' || riga[k] > '9') return false;
    valore = LettoreInput::ConvertiIntero(riga.c_str() + da);
    return true;
}

}  // namespace

void (*ControlloDopoPasso)() = nullptr;

int MainConsole(int argc, std::FILE* in, std::FILE* out, std::FILE* err, const char* nomeFileDebug) {
    FileUscita = out;
    int XBoardMode = FALSE;
    LettoreInput lettore(in);
    std::string Command;
    std::string riga;
    char Line[256];

    fp = std::fopen(nomeFileDebug, "w");
    if (fp == nullptr) std::fprintf(err, "Errore apertura del file %s", nomeFileDebug);

    if (argc > 1) Scrivi(out, "\n");
    Scrivi(out, "TEVRA  Giocatore di scacchi artificiale di Lurandi\n");
    Scrivi(out, "Versione 05/12/2004\n");
    Scrivi(out, "\"help\" mostra la lista dei comandi principali.\n");

    InizializzaNuovaPartita();

    for (;;) {
        if (ControlloDopoPasso != nullptr) ControlloDopoPasso();
        if (TurnoPartita == ColoreProgramma && ForceMode == FALSE) {
            if (GeneraEdEseguiMossaProgramma(Line) != FALSE) {
                std::fprintf(out, XBoardMode ? "move %s\n" : "TEVRA muove %s\n", Line);
                std::fflush(out);
                if (TracciaAttiva()) {
                    std::fprintf(fp, "\n TEVRA tra le mosse a disposizione:");
                    lev = 1;
                    FileDebugElencoMosseLegali();
                    std::fprintf(fp, "\n TEVRA ha eseguito la mossa = %s \n", Line);
                    VisualizzaScacchiera();
                    FileDebugStoriaPartita(ColoreProgramma);
                    std::fprintf(fp, "\n\n\n");
                }
            } else {
                ColoreProgramma = VUOTO;
                Scrivi(out, "TEVRA nessuna mossa legale per la posizione\n");
                std::fflush(out);
            }
            continue;
        }

        // Read a command.
        std::size_t restoRiga = 0;
        bool letto;
        if (XBoardMode) {
            do {
                letto = lettore.Riga(riga);
                if (letto) Command = PrimaParola(riga, restoRiga);
            } while (letto && Command.empty());
        } else {
            Scrivi(out, "TEVRA> ");
            std::fflush(out);
            letto = lettore.Parola(Command);
        }
        if (!letto) {
            std::fflush(out);
            if (fp != nullptr) {
                std::fclose(fp);
                fp = nullptr;
            }
            return 0;
        }

        if (ParolaDaIgnorare(Command)) continue;
        if (Command == "quit") {
            Scrivi(out, "TEVRA>\n");
            std::fflush(out);
            if (fp != nullptr) {
                std::fclose(fp);
                fp = nullptr;
            }
            return 0;
        }
        if (Command == "help") {
            Scrivi(out, "new   - nuova partita\n");
            Scrivi(out, "go    - avvia programma\n");
            Scrivi(out, "force - ferma programma\n");
            Scrivi(out, "quit  - esce\n");
            Scrivi(out, "mosse - inserisci le coordinate; es.: e2e4\n");
            std::fflush(out);
            continue;
        }
        if (Command == "xboard") {
            XBoardMode = TRUE;
            std::signal(SIGINT, SIG_IGN);
            Scrivi(out, "\n");
            std::fflush(out);
            continue;
        }
        if (Command == "new") {
            InizializzaNuovaPartita();
            if (!XBoardMode && fdp != 0) VisualizzaScacchiera();
            continue;
        }
        if (Command == "sd") {
            int profondita;
            if (XBoardMode) {
                if (InteroNelResto(riga, restoRiga, profondita)) MaxLevel = profondita;
            } else {
                if (lettore.Intero(profondita)) MaxLevel = profondita;
            }
            continue;
        }
        if (Command == "force") {
            ForceMode = TRUE;
            continue;
        }
        if (Command == "white") {
            TurnoPartita = BIANCO;
            ColoreProgramma = NERO;
            continue;
        }
        if (Command == "black") {
            TurnoPartita = NERO;
            ColoreProgramma = BIANCO;
            continue;
        }
        if (Command == "go") {
            ForceMode = FALSE;
            ColoreProgramma = TurnoPartita;
            continue;
        }

        // Any other word is taken as a move of the side to move, when that is
        // not the program's side.
        if (TurnoPartita != ColoreProgramma) {
            if (TracciaAttiva()) std::fprintf(fp, "Genera mosse legali per l'avversario");
            if (SeLegaleEseguiMossaAvversario(Command.c_str()) != FALSE) {
                if (TracciaAttiva()) {
                    std::fprintf(fp, "\nL'avversario ha eseguito la mossa %s  \n", Command.c_str());
                    VisualizzaScacchiera();
                    FileDebugStoriaPartita(ColoreProgramma);
                    std::fprintf(fp, "\n\n\n");
                }
                continue;
            }
            if (fp != nullptr)
                std::fprintf(fp, "\n la mossa %s ricevuta \xE8 illegale e non puo essere eseguita!  \n",
                             Command.c_str());
            if (TracciaAttiva()) VisualizzaScacchiera();
        }
        if (XBoardMode) {
            std::fprintf(out, "Error (unknown command): %s\n", Command.c_str());
            std::fflush(out);
        } else {
            Scrivi(out, "TEVRA> Comando non valido\n");
            std::fflush(out);
        }
    }
}
