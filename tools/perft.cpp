// tevra-perft [--divide] FEN|startpos|kiwipete|pos3|pos4|pos5|pos6 DEPTH
//
// Counts the legal move paths of DEPTH plies from the position with the
// program's own generator, make/unmake and legality test. With --divide, one
// line "MOVE COUNT" per legal root move (sorted by move text). The last line on
// standard output is always "nodes N"; the speed goes to standard error.
// Bad input (an unknown option, a depth that is no non-negative number, a
// position the program cannot play) gets one line on standard error, nothing
// on standard output and exit status 2, so no count is ever taken for a result.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "motore.h"

namespace {

int Rifiuta(const std::string& motivo) {
    std::fprintf(stderr, "tevra-perft: %s\n", motivo.c_str());
    return 2;
}

int Uso() {
    return Rifiuta("usage: tevra-perft [--divide] FEN|startpos|kiwipete|pos3|pos4|pos5|pos6 DEPTH");
}

// A depth is decimal digits only: no sign, no blank, no trailing text.
bool LeggiProfondita(const std::string& testo, int& depth) {
    if (testo.empty() || testo.size() > 9) return false;
    for (const char c : testo)
        if (c < '0' || c > '9') return false;
    depth = std::atoi(testo.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool divide = false;
    std::vector<std::string> argomenti;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--divide") divide = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) return Rifiuta("unknown option " + a);
        else argomenti.push_back(a);
    }
    if (argomenti.size() != 2) return Uso();

    // The usual perft positions by name.
    const std::pair<const char*, const char*> nomi[] = {
        {"startpos", tevra::START_FEN},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"pos3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
        {"pos4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {"pos5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
        {"pos6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    };
    std::string fen = argomenti[0];
    for (const auto& [nome, testo] : nomi)
        if (fen == nome) fen = testo;

    int depth = 0;
    if (!LeggiProfondita(argomenti[1], depth))
        return Rifiuta("depth '" + argomenti[1] + "' is not a non-negative number");
    if (depth > tevra::MAX_PERFT_DEPTH)
        return Rifiuta("depth " + argomenti[1] + " is deeper than the ply stack allows (" +
                       std::to_string(tevra::MAX_PERFT_DEPTH) + ")");

    tevra::StartEngine(nullptr);
    std::string errore;
    if (!tevra::LoadFen(fen, &errore)) return Rifiuta(errore + ": " + fen);

    const auto inizio = std::chrono::steady_clock::now();
    unsigned long long nodi = 0;
    if (divide && depth > 0) {
        const auto righe = tevra::PerftDivide(depth);
        for (const auto& [testo, n] : righe) nodi += n;
        for (const auto& [testo, n] : righe) std::printf("%s %llu\n", testo.c_str(), n);
    } else {
        nodi = tevra::Perft(depth);
    }
    const double secondi =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    std::printf("nodes %llu\n", nodi);
    std::fflush(stdout);
    std::fprintf(stderr, "time_s %.3f nps %.0f\n", secondi, secondi > 0 ? nodi / secondi : 0.0);
    return 0;
}
