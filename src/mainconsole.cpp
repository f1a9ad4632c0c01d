// The command loop: the console dialogue and the xboard engine protocol.
#include "mainconsole.h"

#include <csignal>
#include <string>

#include "entry/consolelines.h"
#include "filedebug.h"
#include "generapseudo.h"
#include "lettoreinput.h"
#include "utility.h"

namespace {

// What a command sees of the session.
struct Sessione {
    Sessione(std::FILE* uscita, std::FILE* in) : out(uscita), lettore(in) {}
    // The interrupt handling found before "xboard" is put back on every way
    // out: the program ends right after, a front end calling the loop as a
    // library keeps its own.
    ~Sessione() {
        if (interruzioneTrovata != SIG_ERR) std::signal(SIGINT, interruzioneTrovata);
    }
    Sessione(const Sessione&) = delete;
    Sessione& operator=(const Sessione&) = delete;
    std::FILE* out;
    LettoreInput lettore;
    int XBoardMode = FALSE;
    // In xboard mode, the whole line of the command and where its rest begins.
    std::string riga;
    std::size_t restoRiga = 0;
    // SIG_ERR until "xboard" first ignores the interrupt signal.
    void (*interruzioneTrovata)(int) = SIG_ERR;
};

void Scrivi(std::FILE* out, const char* testo) { std::fputs(testo, out); }

void ChiudiTraccia() {
    if (fp != nullptr) {
        std::fclose(fp);
        fp = nullptr;
    }
}

// Command handlers: false ends the session.
bool Ignora(Sessione&) { return true; }

bool Esci(Sessione& s) {
    Scrivi(s.out, "TEVRA>\n");
    std::fflush(s.out);
    ChiudiTraccia();
    return false;
}

bool Aiuto(Sessione& s) {
    Scrivi(s.out, "new   - nuova partita\n");
    Scrivi(s.out, "go    - avvia programma\n");
    Scrivi(s.out, "force - ferma programma\n");
    Scrivi(s.out, "quit  - esce\n");
    Scrivi(s.out, "mosse - inserisci le coordinate; es.: e2e4\n");
    std::fflush(s.out);
    return true;
}

bool XBoard(Sessione& s) {
    s.XBoardMode = TRUE;
    const auto trovata = std::signal(SIGINT, SIG_IGN);
    if (s.interruzioneTrovata == SIG_ERR) s.interruzioneTrovata = trovata;
    Scrivi(s.out, "\n");
    std::fflush(s.out);
    return true;
}

bool Nuova(Sessione& s) {
    InizializzaNuovaPartita();
    if (!s.XBoardMode && fdp != 0) VisualizzaScacchiera();
    return true;
}

bool Profondita(Sessione& s) {
    int profondita;
    const bool letta = s.XBoardMode ? InteroNelResto(s.riga, s.restoRiga, profondita)
                                    : s.lettore.Intero(profondita);
    if (letta) MaxLevel = profondita;
    return true;
}

bool Forza(Sessione&) {
    ForceMode = TRUE;
    return true;
}

bool Bianco(Sessione&) {
    TurnoPartita = BIANCO;
    ColoreProgramma = NERO;
    return true;
}

bool Nero(Sessione&) {
    TurnoPartita = NERO;
    ColoreProgramma = BIANCO;
    return true;
}

bool Vai(Sessione&) {
    ForceMode = FALSE;
    ColoreProgramma = TurnoPartita;
    return true;
}

struct Comando {
    const char* parola;
    bool (*esegui)(Sessione&);
};

// Looked up in this order; any other word is taken as a move.
constexpr Comando Comandi[] = {
    {"time", Ignora}, {"otim", Ignora},    {"computer", Ignora}, {"name", Ignora},
    {"edit", Ignora}, {"quit", Esci},      {"help", Aiuto},      {"xboard", XBoard},
    {"new", Nuova},   {"sd", Profondita},  {"force", Forza},     {"white", Bianco},
    {"black", Nero},  {"go", Vai},
};

// The program's turn: its move printed, or the loss of its colour when it has none.
void MossaDelProgramma(Sessione& s) {
    char Line[256];
    const int trovata =
        MossaProgrammaAlternativa != nullptr ? MossaProgrammaAlternativa(Line) : GeneraEdEseguiMossaProgramma(Line);
    if (trovata == FALSE) {
        ColoreProgramma = VUOTO;
        std::fprintf(s.out, "%s\n", tevra::console::NO_LEGAL_MOVE);
        std::fflush(s.out);
        return;
    }
    std::fprintf(s.out, s.XBoardMode ? "move %s\n" : "TEVRA muove %s\n", Line);
    std::fflush(s.out);
    if (TracciaAttiva()) {
        std::fprintf(fp, "\n TEVRA tra le mosse a disposizione:");
        FileDebugElencoMosse(1);
        std::fprintf(fp, "\n TEVRA ha eseguito la mossa = %s \n", Line);
        VisualizzaScacchiera();
        FileDebugStoriaPartita(ColoreProgramma);
        std::fprintf(fp, "\n\n\n");
    }
}

// The next command word; false at the end of the input.
bool LeggiComando(Sessione& s, std::string& Command) {
    if (!s.XBoardMode) {
        Scrivi(s.out, "TEVRA> ");
        std::fflush(s.out);
        return s.lettore.Parola(Command);
    }
    // A line holding nothing but blanks is skipped.
    do {
        if (!s.lettore.Riga(s.riga)) return false;
        Command = PrimaParola(s.riga, s.restoRiga);
    } while (Command.empty());
    return true;
}

// A word that is no command: a move of the side to move, unless that is the
// program's side; refused when it is no legal move.
void MossaOppureRifiuto(Sessione& s, const std::string& Command) {
    if (TurnoPartita != ColoreProgramma) {
        if (TracciaAttiva()) std::fprintf(fp, "Genera mosse legali per l'avversario");
        if (SeLegaleEseguiMossaAvversario(Command.c_str()) != FALSE) {
            if (TracciaAttiva()) {
                std::fprintf(fp, "\nL'avversario ha eseguito la mossa %s  \n", Command.c_str());
                VisualizzaScacchiera();
                FileDebugStoriaPartita(ColoreProgramma);
                std::fprintf(fp, "\n\n\n");
            }
            return;
        }
        if (fp != nullptr)
            std::fprintf(fp, "\n la mossa %s ricevuta \xE8 illegale e non puo essere eseguita!  \n",
                         Command.c_str());
        if (TracciaAttiva()) VisualizzaScacchiera();
    }
    if (s.XBoardMode)
        std::fprintf(s.out, "Error (unknown command): %s\n", Command.c_str());
    else
        Scrivi(s.out, "TEVRA> Comando non valido\n");
    std::fflush(s.out);
}

}  // namespace

void (*ControlloDopoPasso)() = nullptr;
int (*MossaProgrammaAlternativa)(char* CoordinateMossa) = nullptr;

int MainConsole(int argc, std::FILE* in, std::FILE* out, std::FILE* err, const char* nomeFileDebug) {
    FileUscita = out;
    Sessione s(out, in);

    // Binary: the same bytes on every platform (no CR before each LF on Windows).
    fp = std::fopen(nomeFileDebug, "wb");
    if (fp == nullptr) std::fprintf(err, "Errore apertura del file %s", nomeFileDebug);

    if (argc > 1) Scrivi(out, "\n");
    Scrivi(out, "TEVRA  Giocatore di scacchi artificiale di Lurandi\n");
    Scrivi(out, "Versione 05/12/2004\n");
    Scrivi(out, "\"help\" mostra la lista dei comandi principali.\n");

    InizializzaNuovaPartita();

    std::string Command;
    for (;;) {
        if (ControlloDopoPasso != nullptr) ControlloDopoPasso();
        if (TurnoPartita == ColoreProgramma && ForceMode == FALSE) {
            MossaDelProgramma(s);
            continue;
        }
        if (!LeggiComando(s, Command)) {
            std::fflush(out);
            ChiudiTraccia();
            return 0;
        }
        const Comando* comando = nullptr;
        for (const Comando& c : Comandi)
            if (Command == c.parola) {
                comando = &c;
                break;
            }
        if (comando == nullptr)
            MossaOppureRifiuto(s, Command);
        else if (!comando->esegui(s))
            return 0;
    }
}
