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
#include <filesystem>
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

int Rifiuta(const std::string& motivo) {
    std::fprintf(stderr, "tevra-bench: %s\n", motivo.c_str());
    return 2;
}

// One line of the suite that holds a game: its line number in the file and its moves.
struct Partita {
    int riga;
    std::vector<std::string> mosse;
};

// Plays the moves from the start through the program's own intake, in force
// mode so that nothing else moves; the index of the first move refused, or -1.
int GiocaPartita(const Partita& p, std::FILE* nulla) {
    ReimpostaStatoProcesso();
    FileUscita = nulla;
    InizializzaNuovaPartita();
    ForceMode = TRUE;
    for (std::size_t i = 0; i < p.mosse.size(); i++)
        if (SeLegaleEseguiMossaAvversario(p.mosse[i].c_str()) == FALSE) return static_cast<int>(i);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    std::vector<std::string> argomenti;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--quiet") quiet = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) return Rifiuta("unknown option " + a);
        else argomenti.push_back(a);
    }
    if (argomenti.size() != 1) return Rifiuta("usage: tevra-bench SUITE [--quiet]");
    const std::string& nomeSuite = argomenti[0];
    std::error_code ec;
    if (std::filesystem::is_directory(nomeSuite, ec)) return Rifiuta(nomeSuite + " is a folder");
    std::ifstream suite(nomeSuite);
    if (!suite) return Rifiuta("cannot read " + nomeSuite);

    std::vector<Partita> partite;
    int numeroRiga = 0;
    for (std::string testo; std::getline(suite, testo);) {
        numeroRiga++;
        const auto commento = testo.find('#');
        if (commento != std::string::npos) testo.resize(commento);
        std::istringstream parole(testo);
        Partita p{numeroRiga, {}};
        for (std::string m; parole >> m;) p.mosse.push_back(m);
        if (!p.mosse.empty()) partite.push_back(std::move(p));
    }
    if (suite.bad()) return Rifiuta("cannot read " + nomeSuite);
    if (partite.empty()) return Rifiuta(nomeSuite + " holds no game");

    // Every game is checked before any is measured, so that a refusal leaves
    // no partial report behind.
    std::FILE* nulla = std::fopen("/dev/null", "w");
    for (const Partita& p : partite) {
        const int rifiutata = GiocaPartita(p, nulla);
        if (rifiutata >= 0)
            return Rifiuta(nomeSuite + " line " + std::to_string(p.riga) + ": illegal move " +
                           p.mosse[static_cast<std::size_t>(rifiutata)]);
    }

    unsigned long long totaleMosse = 0;
    double totaleSecondi = 0;
    int riga = 0;
    for (const Partita& p : partite) {
        const auto& mosse = p.mosse;
        riga++;
        GiocaPartita(p, nulla);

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
