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

const char* PhaseName(tevra::Phase phase) {
    switch (phase) {
        case tevra::Phase::Opening: return "open";
        case tevra::Phase::Middlegame: return "middle";
        case tevra::Phase::Endgame: return "end";
    }
    return "?";
}

int Refuse(const std::string& why) {
    std::fprintf(stderr, "tevra-bench: %s\n", why.c_str());
    return 2;
}

// One line of the suite that holds a game: its line number in the file and its moves.
struct Game {
    int line;
    std::vector<std::string> moves;
};

// Plays the moves from the start of a fresh engine through the program's own
// intake; the index of the first move refused and why, or -1.
int PlayGame(const Game& game, std::string* reason = nullptr) {
    tevra::StartEngine(nullptr);
    for (std::size_t i = 0; i < game.moves.size(); i++) {
        const tevra::PlayResult r = tevra::PlayMove(game.moves[i]);
        if (!r.played) {
            if (reason) *reason = r.reason;
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--quiet") quiet = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) return Refuse("unknown option " + a);
        else arguments.push_back(a);
    }
    if (arguments.size() != 1) return Refuse("usage: tevra-bench SUITE [--quiet]");
    const std::string& suiteName = arguments[0];
    std::error_code ec;
    if (std::filesystem::is_directory(suiteName, ec)) return Refuse(suiteName + " is a folder");
    std::ifstream suite(suiteName);
    if (!suite) return Refuse("cannot read " + suiteName);

    std::vector<Game> games;
    int lineNumber = 0;
    for (std::string text; std::getline(suite, text);) {
        lineNumber++;
        const auto comment = text.find('#');
        if (comment != std::string::npos) text.resize(comment);
        std::istringstream words(text);
        Game game{lineNumber, {}};
        for (std::string m; words >> m;) game.moves.push_back(m);
        if (!game.moves.empty()) games.push_back(std::move(game));
    }
    if (suite.bad()) return Refuse("cannot read " + suiteName);
    if (games.empty()) return Refuse(suiteName + " holds no game");

    // Every game is checked before any is measured, so that a refusal leaves
    // no partial report behind.
    for (const Game& game : games) {
        std::string reason;
        const int refused = PlayGame(game, &reason);
        if (refused >= 0)
            return Refuse(suiteName + " line " + std::to_string(game.line) + ": " + reason + " " +
                          game.moves[static_cast<std::size_t>(refused)]);
    }

    unsigned long long totalMoves = 0;
    double totalSeconds = 0;
    int row = 0;
    for (const Game& game : games) {
        row++;
        PlayGame(game);

        const tevra::SearchReport r = tevra::Analyse();
        totalMoves += r.movesMade;
        totalSeconds += r.seconds;

        std::printf("%3d depth %d %-6s plies %3zu moves %12llu time %9.3f ms", row, r.depth, PhaseName(r.phase),
                    game.moves.size(), r.movesMade, r.seconds * 1000);
        if (!quiet) {
            std::printf("  root");
            for (const tevra::RootMove& m : r.root) std::printf(" %s:%d", m.move.c_str(), m.value);
        }
        std::printf("\n");
    }
    std::printf("total moves %llu time %.3f s moves/s %.0f signature %llu\n", totalMoves, totalSeconds,
                totalSeconds > 0 ? totalMoves / totalSeconds : 0.0, totalMoves);
    return 0;
}
