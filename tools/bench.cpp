// tevra-bench: runs the program's own search on a suite of real-game positions.
//
//   tevra-bench SUITE [--quiet]
//
// Each line of SUITE is a game given as coordinate moves from the start
// position ('#' starts a comment). The moves go through the program's own
// intake, so the game record, phase and depth are those of a real game; then
// the search runs for the side to move exactly as the program's move choice
// would, without playing the move. The signature (the sum of the moves made by
// the searches) changes only when the search's behaviour changes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "filedebug.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "varesterne.h"

namespace {

const char* Fase(int f) {
    switch (f) {
        case FSAPERTURA: return "open";
        case FSMEDIOG: return "middle";
        case FSFINALE: return "end";
        default: return "?";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tevra-bench SUITE [--quiet]\n");
        return 2;
    }
    const bool quiet = argc > 2 && std::strcmp(argv[2], "--quiet") == 0;
    std::ifstream suite(argv[1]);
    if (!suite) {
        std::fprintf(stderr, "tevra-bench: cannot read %s\n", argv[1]);
        return 2;
    }

    std::FILE* nulla = std::fopen("/dev/null", "w");
    unsigned long long totaleMosse = 0;
    double totaleSecondi = 0;
    int riga = 0;
    std::string testo;
    while (std::getline(suite, testo)) {
        const auto commento = testo.find('#');
        if (commento != std::string::npos) testo.resize(commento);
        std::istringstream parole(testo);
        std::vector<std::string> mosse;
        for (std::string m; parole >> m;) mosse.push_back(m);
        if (mosse.empty()) continue;
        riga++;

        ReimpostaStatoProcesso();
        FileUscita = nulla;
        InizializzaNuovaPartita();
        ForceMode = TRUE;
        for (const auto& m : mosse) {
            if (SeLegaleEseguiMossaAvversario(m.c_str()) == FALSE) {
                std::fprintf(stderr, "tevra-bench: line %d: illegal move %s\n", riga, m.c_str());
                return 1;
            }
        }

        Turno = TurnoPartita;
        ImpostaFaseEProfondita();
        ContaMosseRicerca = 0;
        const auto t0 = std::chrono::steady_clock::now();
        RicorsioneManager();
        const auto t1 = std::chrono::steady_clock::now();
        const double secondi = std::chrono::duration<double>(t1 - t0).count();
        totaleMosse += ContaMosseRicerca;
        totaleSecondi += secondi;

        std::printf("%3d depth %d %-6s plies %3zu moves %12llu time %9.3f ms", riga, level,
                    Fase(faseGioco), mosse.size(), ContaMosseRicerca, secondi * 1000);
        if (!quiet) {
            std::printf("  root");
            for (int i = 1; i <= NrMosse[1]; i++)
                std::printf(" %s:%d", DaMossaAStringa(Mosse[1][i], MODECOORD), Mosse[1][i].ValoreNodo);
        }
        std::printf("\n");
    }
    std::printf("total moves %llu time %.3f s moves/s %.0f signature %llu\n", totaleMosse,
                totaleSecondi, totaleSecondi > 0 ? totaleMosse / totaleSecondi : 0.0, totaleMosse);
    std::fclose(nulla);
    return 0;
}
