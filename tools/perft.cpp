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

int Refuse(const std::string& why) {
    std::fprintf(stderr, "tevra-perft: %s\n", why.c_str());
    return 2;
}

int Usage() {
    return Refuse("usage: tevra-perft [--divide] FEN|startpos|kiwipete|pos3|pos4|pos5|pos6 DEPTH");
}

// A depth is decimal digits only: no sign, no blank, no trailing text.
bool ReadDepth(const std::string& text, int& depth) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    depth = std::atoi(text.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool divide = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--divide") divide = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) return Refuse("unknown option " + a);
        else arguments.push_back(a);
    }
    if (arguments.size() != 2) return Usage();

    // The usual perft positions by name.
    const std::pair<const char*, const char*> named[] = {
        {"startpos", tevra::START_FEN},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
        {"pos3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
        {"pos4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
        {"pos5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
        {"pos6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    };
    std::string fen = arguments[0];
    for (const auto& [name, text] : named)
        if (fen == name) fen = text;

    int depth = 0;
    if (!ReadDepth(arguments[1], depth))
        return Refuse("depth '" + arguments[1] + "' is not a non-negative number");
    if (depth > tevra::MAX_PERFT_DEPTH)
        return Refuse("depth " + arguments[1] + " is deeper than the ply stack allows (" +
                       std::to_string(tevra::MAX_PERFT_DEPTH) + ")");

    tevra::StartEngine(nullptr);
    std::string reason;
    if (!tevra::LoadFen(fen, &reason)) return Refuse(reason + ": " + fen);

    const auto start = std::chrono::steady_clock::now();
    unsigned long long nodes = 0;
    if (divide && depth > 0) {
        const auto split = tevra::PerftDivide(depth);
        for (const auto& [move, n] : split) nodes += n;
        for (const auto& [move, n] : split) std::printf("%s %llu\n", move.c_str(), n);
    } else {
        nodes = tevra::Perft(depth);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("nodes %llu\n", nodes);
    std::fflush(stdout);
    std::fprintf(stderr, "time_s %.3f nps %.0f\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
    return 0;
}
