// tevra-calibrate: rates the levels of the ladder on stockfish's UCI_Elo scale.
//
//   tevra-calibrate [--games N] [--top-games N] [--elo E1,E2,...|none]
//                   [--top L1,L2,...] [--sf-movetime MS] [--strong-movetime MS]
//                   [--chain L1,L2,...] [--random-games N] [--first-game K]
//                   [--stockfish PATH]
//                   [--plies N] [--set N=DEPTH,NOISE,PICK]...
//
// The levels at the top (the program's own play and those above it) play
// stockfish with UCI_LimitStrength at each UCI_Elo given; each level below
// plays the level above it; the bottom level also plays a random mover. Each
// match alternates colours over a few short openings, seeded by the game's
// number, so a run is repeatable apart from stockfish's own timing. A game
// still going after --plies half-moves is judged by material (5 points ahead
// wins, else a draw). The ratings: each match's score gives a difference
// (logistic, 400 points a decade), the top levels from their stockfish
// matches (weighted by their precision), the chain down from there; margins
// are 95 % intervals from the scores' binomial spread, added in quadrature
// down the chain. Lines go out as matches end, so a cut run still reports.
// --top chooses which of the top levels play stockfish, --chain which levels
// below play the one above them (the others keep the table's ratings and
// steps), --random-games how many games the bottom plays the random mover;
// --set tries a weak level with other settings than the table's, for tuning.
// Matches left out can so run in other processes at the same time, and a
// match in pieces: --first-game K plays games K to K+N-1 of it (a game's
// seed and opening follow its number).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "motore.h"

namespace {

using namespace tevra;

// A UCI engine in a child process.
class Uci {
public:
    explicit Uci(const std::string& path) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::exit(3);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        Send("uci");
        Until("uciok");
    }
    ~Uci() {
        Send("quit");
        std::fclose(to_);
        std::fclose(from_);
        waitpid(pid_, nullptr, 0);
    }
    void Send(const std::string& line) {
        std::fprintf(to_, "%s\n", line.c_str());
        std::fflush(to_);
    }
    std::string Until(const std::string& prefix) {
        char buffer[8192];
        while (std::fgets(buffer, sizeof buffer, from_)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line.compare(0, prefix.size(), prefix) == 0) return line;
        }
        std::fprintf(stderr, "tevra-calibrate: the UCI engine ended\n");
        std::exit(3);
    }

private:
    pid_t pid_;
    std::FILE* to_;
    std::FILE* from_;
};

struct Settings {
    int games = 40;
    int topGames = 0;  // 0: as --games
    std::vector<int> top;  // empty: every level from the program's own up
    std::vector<int> chain;  // empty: every level below the program's own
    int randomGames = -1;  // -1: as --games
    int firstGame = 0;  // games are numbered: the seed and the opening follow the number
    std::vector<int> elos = {1350, 1700};
    int sfMovetime = 50;
    int strongMovetime = 100;
    std::string stockfish = "/usr/games/stockfish";
    int plies = 200;
    std::vector<Level> levels = Levels();
};

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> n;
    std::stringstream in(text);
    for (std::string e; std::getline(in, e, ',');)
        if (e != "none") n.push_back(std::atoi(e.c_str()));
    return n;
}

// Short openings, both sides' first moves, so the games differ.
const char* const OPENINGS[] = {"e2e4 e7e5", "d2d4 d7d5", "e2e4 c7c5", "c2c4 e7e5", "g1f3 d7d5",
                                "e2e4 e7e6", "d2d4 g8f6", "e2e4 c7c6"};

// A player moves for the side to move of the engine's game; `moves` is the
// game so far, from the start position.
using Player = std::function<void(const std::vector<std::string>& moves)>;

int Material(const std::string& fen) {
    int m = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        const std::string pieces = "QRBNP";
        const int values[] = {9, 5, 3, 3, 1};
        for (int i = 0; i < 5; i++) {
            if (c == pieces[i]) m += values[i];
            if (c == std::tolower(pieces[i])) m -= values[i];
        }
    }
    return m;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// White's points.
double Play(const Player& white, const Player& black, int game, const Settings& s) {
    StartEngine();
    SeedRandom(static_cast<unsigned>(game + 1));
    ClearStrongTable();
    std::vector<std::string> moves;
    for (const std::string& m : Words(OPENINGS[game / 2 % (sizeof OPENINGS / sizeof *OPENINGS)])) {
        PlayMove(m);
        moves.push_back(m);
    }
    while (static_cast<int>(moves.size()) < s.plies) {
        const GameStatus st = Status();
        if (st == GameStatus::Checkmate) return WhiteToMove() ? 0 : 1;
        if (st != GameStatus::Playing) return 0.5;
        const std::string before = Fen();
        (WhiteToMove() ? white : black)(moves);
        if (Fen() == before) return WhiteToMove() ? 0 : 1;  // no move given: forfeit
        moves.push_back("?");  // counted; the words are kept by the players that need them
    }
    const int m = Material(Fen());
    return m >= 5 ? 1 : m <= -5 ? 0 : 0.5;
}

struct Result {
    int games = 0;
    double points = 0;
};

Result Match(const Player& a, const Player& b, const Settings& s) {
    Result r;
    for (int g = s.firstGame; g < s.firstGame + s.games; g++) {
        r.points += g % 2 == 0 ? Play(a, b, g, s) : 1 - Play(b, a, g, s);
        r.games++;
    }
    return r;
}

// The rating difference a score gives, and its 95 % margin.
void Difference(const Result& r, double& diff, double& margin) {
    const double n = r.games;
    double p = r.points / n;
    const double clamp = 0.5 / n;
    p = std::min(std::max(p, clamp), 1 - clamp);
    diff = -400 * std::log10(1 / p - 1);
    const double sd = std::sqrt(p * (1 - p) / n);
    margin = 1.96 * sd * 400 / (std::log(10.0) * p * (1 - p));
}

Player LevelPlayer(const Level& level, const Settings& s) {
    return [&level, &s](const std::vector<std::string>&) {
        StrongLimits limits;
        if (!level.own && level.depth == 0) limits.moveSeconds = s.strongMovetime / 1000.0;
        PlayLevelMove(level, limits);
    };
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        const std::string v = argv[i + 1];
        if (o == "--games") s.games = std::atoi(v.c_str());
        else if (o == "--sf-movetime") s.sfMovetime = std::atoi(v.c_str());
        else if (o == "--strong-movetime") s.strongMovetime = std::atoi(v.c_str());
        else if (o == "--stockfish") s.stockfish = v;
        else if (o == "--plies") s.plies = std::atoi(v.c_str());
        else if (o == "--top-games") s.topGames = std::atoi(v.c_str());
        else if (o == "--elo") s.elos = Numbers(v);
        else if (o == "--top") s.top = Numbers(v);
        else if (o == "--chain") s.chain = Numbers(v);
        else if (o == "--random-games") s.randomGames = std::atoi(v.c_str());
        else if (o == "--first-game") s.firstGame = std::max(0, std::atoi(v.c_str()));
        else if (o == "--set" && v.find('=') != std::string::npos) {
            const int n = std::atoi(v.c_str());
            const std::vector<int> d = Numbers(v.substr(v.find('=') + 1));
            if (n < 1 || n > static_cast<int>(s.levels.size()) || d.size() != 3 || s.levels[n - 1].own) {
                std::fprintf(stderr, "tevra-calibrate: --set takes LEVEL=DEPTH,NOISE,PICK for a weak level\n");
                return 2;
            }
            s.levels[n - 1].depth = d[0];
            s.levels[n - 1].noise = d[1];
            s.levels[n - 1].pickMargin = d[2];
        } else {
            std::fprintf(stderr, "tevra-calibrate: unknown option %s\n", o.c_str());
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    auto minutes = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
    };

    const std::vector<Level>& levels = s.levels;
    const int own = OwnLevel().number;
    const auto numbered = [&](int n) -> const Level& { return levels[static_cast<std::size_t>(n - 1)]; };
    for (const Level& l : levels)
        if (l.depth > 0)
            std::printf("level %d: depth %d, noise %d, pick %d\n", l.number, l.depth, l.noise, l.pickMargin);
    const int topGames = s.topGames > 0 ? s.topGames : s.games;
    std::map<int, double> rating, margin;

    // The top: the program's own play and the levels above it against stockfish.
    for (const Level& level : levels) {
        if (level.number < own) continue;
        if (!s.top.empty() && std::find(s.top.begin(), s.top.end(), level.number) == s.top.end()) {
            rating[level.number] = level.elo;
            margin[level.number] = 0;
            continue;
        }
        double weighted = 0, weights = 0;
        for (int elo : s.elos) {
            Uci sf(s.stockfish);
            sf.Send("setoption name UCI_LimitStrength value true");
            sf.Send("setoption name UCI_Elo value " + std::to_string(elo));
            sf.Send("isready");
            sf.Until("readyok");
            // The game's moves in words, for stockfish's "position" line: each
            // side appends its own.
            std::vector<std::string> game;
            const Player mine = [&](const std::vector<std::string>&) {
                StrongLimits limits;
                if (!level.own && level.depth == 0) limits.moveSeconds = s.strongMovetime / 1000.0;
                game.push_back(PlayLevelMove(level, limits).move);
            };
            const Player theirs = [&](const std::vector<std::string>&) {
                std::string line = "position startpos moves";
                for (const std::string& m : game) line += " " + m;
                sf.Send(line);
                sf.Send("go movetime " + std::to_string(s.sfMovetime));
                const std::vector<std::string> w = Words(sf.Until("bestmove"));
                if (w.size() < 2 || w[1] == "(none)") return;
                if (PlayMove(w[1], ALL_PROMOTIONS).played) game.push_back(w[1]);
            };
            Result r;
            for (int g = s.firstGame; g < s.firstGame + topGames; g++) {
                game = Words(OPENINGS[g / 2 % (sizeof OPENINGS / sizeof *OPENINGS)]);
                sf.Send("ucinewgame");
                r.points += g % 2 == 0 ? Play(mine, theirs, g, s) : 1 - Play(theirs, mine, g, s);
                r.games++;
            }
            double d, m;
            Difference(r, d, m);
            std::printf("level %d against stockfish UCI_Elo %d: %g/%d, %+.0f +- %.0f -> %.0f  (%.1f min)\n",
                        level.number, elo, r.points, r.games, d, m, elo + d, minutes());
            std::fflush(stdout);
            weighted += (elo + d) / (m * m);
            weights += 1 / (m * m);
        }
        // With no stockfish match (--elo none) the table's rating is the anchor.
        rating[level.number] = weights > 0 ? weighted / weights : level.elo;
        margin[level.number] = weights > 0 ? 1 / std::sqrt(weights) : 0;
    }

    // The chain down: each level against the one above it.
    for (int n = own - 1; n >= 1; n--) {
        if (!s.chain.empty() && std::find(s.chain.begin(), s.chain.end(), n) == s.chain.end()) {
            rating[n] = rating[n + 1] + numbered(n).elo - numbered(n + 1).elo;
            margin[n] = margin[n + 1];
            continue;
        }
        const Result r = Match(LevelPlayer(numbered(n), s), LevelPlayer(numbered(n + 1), s), s);
        double d, m;
        Difference(r, d, m);
        rating[n] = rating[n + 1] + d;
        margin[n] = std::sqrt(margin[n + 1] * margin[n + 1] + m * m);
        std::printf("level %d against level %d: %g/%d, %+.0f +- %.0f  (%.1f min)\n", n, n + 1, r.points, r.games, d,
                    m, minutes());
        std::fflush(stdout);
    }

    // The bottom against a random mover.
    std::mt19937 random(12345);
    const Player randomMover = [&](const std::vector<std::string>&) {
        const std::vector<std::string> legal = LegalMoves();
        if (!legal.empty()) PlayMove(legal[random() % legal.size()]);
    };
    Settings randomSettings = s;
    randomSettings.games = s.randomGames >= 0 ? s.randomGames : s.games;
    if (randomSettings.games > 0) {
        const Result r = Match(LevelPlayer(numbered(1), s), randomMover, randomSettings);
        std::printf("level 1 against a random mover: %g/%d  (%.1f min)\n", r.points, r.games, minutes());
    }

    std::printf("\nlevel  table  rating  margin\n");
    for (const Level& level : levels)
        std::printf("%5d  %5d  %6.0f  %6.0f\n", level.number, level.elo, rating[level.number], margin[level.number]);
    return 0;
}
