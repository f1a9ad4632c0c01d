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

#include "motore.h"

namespace {

const char* Fase(tevra::Phase f) {
    switch (f) {
        case tevra::Phase::Opening: return "open";
        case tevra::Phase::Middlegame: return "middle";
        case tevra::Phase::Endgame: return "end";
    }
    return "?";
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

// Plays the moves from the start of a fresh engine through the program's own
// intake; the index of the first move refused, or -1.
int GiocaPartita(const Partita& p) {
    tevra::StartEngine(nullptr);
    for (std::size_t i = 0; i < p.mosse.size(); i++)
        if (!tevra::PlayMove(p.mosse[i]).played) return static_cast<int>(i);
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
    for (const Partita& p : partite) {
        const int rifiutata = GiocaPartita(p);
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
        GiocaPartita(p);

        const tevra::SearchReport r = tevra::Analyse();
        totaleMosse += r.movesMade;
        totaleSecondi += r.seconds;

        std::printf("%3d depth %d %-6s plies %3zu moves %12llu time %9.3f ms", riga, r.depth, Fase(r.phase),
                    mosse.size(), r.movesMade, r.seconds * 1000);
        if (!quiet) {
            std::printf("  root");
            for (const tevra::RootMove& m : r.root) std::printf(" %s:%d", m.move.c_str(), m.value);
        }
        std::printf("\n");
    }
    std::printf("total moves %llu time %.3f s moves/s %.0f signature %llu\n", totaleMosse,
                totaleSecondi, totaleSecondi > 0 ? totaleMosse / totaleSecondi : 0.0, totaleMosse);
    return 0;
}
