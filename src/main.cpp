// The program: a thin entry on the engine library.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "entry/command_line.h"
#include "mainconsole.h"
#include "motore.h"

namespace {

const char USAGE[] =
    "Usage: tevra [--help | --version | --max-depth N | --level N]\n"
    "\n"
    "A chess program for the console and for xboard. It reads commands and moves\n"
    "in coordinate notation (e2e4, e7e8q) on standard input: \"help\" lists the\n"
    "commands, \"xboard\" switches to the xboard engine protocol (version 1).\n"
    "Each run writes the trace file TEVRA016Debug.txt in the working folder.\n"
    "\n"
    "  --help         this text\n"
    "  --version      the version and the licence\n"
    "  --max-depth N  search at most N plies deep (1 to 20), for easier play\n"
    "  --level N      play at level N of the ladder (1 weakest, 6 the program's\n"
    "                 own play, the default; 7 a stronger search), see README\n";

const tevra::Level* livello = nullptr;

// The program's move at a level other than its own: never at once.
int MossaDelLivello(char* CoordinateMossa) {
    const auto inizio = std::chrono::steady_clock::now();
    const tevra::LimitedSearchReport r = tevra::PlayLevelMove(*livello);
    if (!r.found) return FALSE;
    std::this_thread::sleep_until(inizio + std::chrono::milliseconds(livello->minMillis));
    std::snprintf(CoordinateMossa, 6, "%s", r.move.c_str());
    return TRUE;
}

// "--name N" with N from `minimo` to `massimo`, else the message and false.
bool LeggiNumero(int argc, char** argv, int minimo, int massimo, const char* messaggio, long& valore) {
    char* end = nullptr;
    valore = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (argc < 3 || *end != '\0' || valore < minimo || valore > massimo) {
        std::fputs(messaggio, stderr);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tevra::UseBinaryStandardStreams();
    if (tevra::AnswerInfoOption(argc, argv, "tevra", USAGE, stdout)) return 0;
    // --max-depth N caps the search for easier play; --level N picks a level
    // of the ladder. They are not counted among the arguments the dialogue
    // sees, so the dialogue stays the same.
    while (argc >= 2) {
        long valore = 0;
        if (std::strcmp(argv[1], "--max-depth") == 0) {
            if (!LeggiNumero(argc, argv, 1, 20, "tevra: --max-depth takes a depth from 1 to 20\n", valore)) return 2;
            LimiteProfondita = static_cast<int>(valore);
        } else if (std::strcmp(argv[1], "--level") == 0) {
            const int ultimo = static_cast<int>(tevra::Levels().size());
            const std::string messaggio = "tevra: --level takes a level from 1 to " + std::to_string(ultimo) + "\n";
            if (!LeggiNumero(argc, argv, 1, ultimo, messaggio.c_str(), valore)) return 2;
            livello = &tevra::LevelNumbered(static_cast<int>(valore));
            if (!livello->own) MossaProgrammaAlternativa = MossaDelLivello;
        } else {
            break;
        }
        argc -= 2;
        argv += 2;
    }
    return MainConsole(argc, stdin, stdout, stderr, NOMEFILEDEBUG);
}
