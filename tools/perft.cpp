// tevra-perft [--divide] FEN|startpos|kiwipete|pos3|pos4|pos5|pos6 DEPTH
//
// Counts the legal move paths of DEPTH plies from the position with the
// program's own generator, make/unmake and legality test. With --divide, one
// line "MOVE COUNT" per legal root move (sorted by move text). The last line on
// standard output is always "nodes N"; the speed goes to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "strumenti.h"
#include "varesterne.h"

namespace {

int Uso() {
    std::fprintf(stderr,
                 "usage: tevra-perft [--divide] FEN|startpos|kiwipete|pos3|pos4|pos5|pos6 DEPTH\n"
                 "  DEPTH 1..%d; only queen and knight promotions exist\n",
                 PERFTMAXPROFONDITA);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool divide = false;
    std::vector<std::string> argomenti;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--divide") divide = true;
        else argomenti.push_back(a);
    }
    if (argomenti.size() != 2) return Uso();

    // The usual perft positions by name.
    const std::pair<const char*, const char*> nomi[] = {
        {"startpos", FENINIZIALE},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"pos3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
        {"pos4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {"pos5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
        {"pos6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    };
    std::string fen = argomenti[0];
    for (const auto& [nome, testo] : nomi)
        if (fen == nome) fen = testo;

    char* fine = nullptr;
    const long depth = std::strtol(argomenti[1].c_str(), &fine, 10);
    if (*fine != '\0' || depth < 1 || depth > PERFTMAXPROFONDITA) return Uso();

    ReimpostaStatoProcesso();
    std::string errore;
    if (!CaricaPosizioneFEN(fen, &errore)) {
        std::fprintf(stderr, "tevra-perft: %s: %s\n", errore.c_str(), fen.c_str());
        return 2;
    }

    const auto inizio = std::chrono::steady_clock::now();
    unsigned long long nodi = 0;
    if (divide) {
        std::vector<std::pair<std::string, unsigned long long>> righe;
        for (const PerftRamo& r : PerftDivisa(static_cast<int>(depth))) {
            righe.emplace_back(DaMossaACoordinate(r.Mossa), r.Nodi);
            nodi += r.Nodi;
        }
        std::sort(righe.begin(), righe.end());
        for (const auto& [testo, n] : righe) std::printf("%s %llu\n", testo.c_str(), n);
    } else {
        nodi = Perft(static_cast<int>(depth));
    }
    const double secondi =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    std::printf("nodes %llu\n", nodi);
    std::fflush(stdout);
    std::fprintf(stderr, "time_s %.3f nps %.0f\n", secondi, secondi > 0 ? nodi / secondi : 0.0);
    return 0;
}
