// The UCI session: one command line in, reply lines out through a callback.
// It drives the engine exactly as the xboard dialogue does (the same move
// intake, the same move choice), so a game played through it chooses the same
// moves. Single-threaded: the program's reader thread (main.cpp) acts on
// "quit" and answers "isready" itself while a search is queued or running,
// and hands every other line here in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace uci {

// Lines longer than this are refused whole: no command needs more (a position
// with a thousand moves is about 5000 characters).
constexpr std::size_t LUNGHEZZAMAXRIGA = 65536;

// How a value of the program's scale reads in a UCI "score".
struct Punteggio {
    bool matto = false;  // true: "mate N", N moves (negative: the program is mated)
    long long valore = 0;  // centipawns, or N
};

// Converts the root value of the last search: the mate value of ply p (as the
// mate table built for that search holds it) becomes mate in (p + 1) / 2 moves,
// negative when the program is the side mated; any other value is
// value * 100 / 1024 centipawns (1024 is a pawn at ply 1).
Punteggio ConvertiPunteggio(int valore);

class Sessione {
public:
    // Receives each reply line without its line end.
    using Scrittore = std::function<void(const std::string&)>;

    // Sets up a new game on the engine's globals. The engine's dialogue
    // messages go nowhere, and no trace file is written.
    explicit Sessione(Scrittore scrivi);

    // Carries out one command line (without its line end). Returns false on
    // "quit", true otherwise.
    bool Esegui(const std::string& riga);

    // The game held: "startpos" or "fen <FEN>", and the moves played since.
    const std::string& Inizio() const { return inizio_; }
    const std::vector<std::string>& Mosse() const { return mosse_; }
    // A "bestmove" held back until "stop" or "ponderhit".
    bool BestmoveInAttesa() const { return !inAttesa_.empty(); }

private:
    void Posizione(const std::vector<std::string>& parole);
    void Vai(const std::vector<std::string>& parole);
    void NuovaPartita();
    bool GiocaMossa(const std::string& mossa);
    void RilasciaBestmove();
    void Info(const std::string& testo);

    Scrittore scrivi_;
    std::string inizio_;
    std::vector<std::string> mosse_;
    std::string inAttesa_;
};

}  // namespace uci
