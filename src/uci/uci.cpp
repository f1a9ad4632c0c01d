// The UCI session over the engine's globals.
#include "uci.h"

#include <algorithm>

#include "motore.h"

namespace uci {

namespace {

bool Spazio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string> Parole(const std::string& riga) {
    std::vector<std::string> parole;
    std::size_t i = 0;
    while (i < riga.size()) {
        while (i < riga.size() && Spazio(riga[i])) i++;
        std::size_t j = i;
        while (j < riga.size() && !Spazio(riga[j])) j++;
        if (j > i) parole.push_back(riga.substr(i, j - i));
        i = j;
    }
    return parole;
}

// Text echoed back in an "info string": one line, no control bytes.
std::string Pulito(const std::string& testo) {
    std::size_t i = 0, j = testo.size();
    while (i < j && Spazio(testo[i])) i++;
    while (j > i && Spazio(testo[j - 1])) j--;
    std::string s = testo.substr(i, j - i);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

std::string Unisci(const std::vector<std::string>& parole, std::size_t da, std::size_t a) {
    std::string s;
    for (std::size_t k = da; k < a; k++) {
        if (!s.empty()) s += ' ';
        s += parole[k];
    }
    return s;
}

// Words of "go" followed by a value; the value is read past and not used:
// the program's own depth schedule decides every search.
bool ParolaConValore(const std::string& w) {
    return w == "wtime" || w == "btime" || w == "winc" || w == "binc" || w == "movestogo" || w == "depth" ||
           w == "nodes" || w == "mate" || w == "movetime";
}

bool ParolaDiGo(const std::string& w) {
    return ParolaConValore(w) || w == "infinite" || w == "ponder" || w == "searchmoves";
}

}  // namespace

Punteggio ConvertiPunteggio(int valore) {
    const tevra::Score score = tevra::ScoreOf(valore);
    return {score.mate, score.value};
}

Sessione::Sessione(Scrittore scrivi) : scrivi_(std::move(scrivi)) {
    // The intake's line for an opponent without a legal move has no place in
    // this protocol: the engine's dialogue goes nowhere.
    tevra::StartEngine(nullptr);
    NuovaPartita();
}

void Sessione::Info(const std::string& testo) { scrivi_("info string " + testo); }

void Sessione::NuovaPartita() {
    tevra::NewGame();
    inizio_ = "startpos";
    mosse_.clear();
}

void Sessione::RilasciaBestmove() {
    if (inAttesa_.empty()) return;
    std::string riga;
    riga.swap(inAttesa_);
    scrivi_(riga);
}

bool Sessione::Esegui(const std::string& riga) {
    if (riga.size() > LUNGHEZZAMAXRIGA) {
        Info("line too long (" + std::to_string(riga.size()) + " characters), ignored");
        return true;
    }
    const std::vector<std::string> parole = Parole(riga);
    if (parole.empty()) return true;
    const std::string& comando = parole[0];

    if (comando == "uci") {
        scrivi_("id name TEVRA 05/12/2004");
        scrivi_("id author Lurandi");
        scrivi_("uciok");
    } else if (comando == "isready") {
        scrivi_("readyok");
    } else if (comando == "ucinewgame") {
        RilasciaBestmove();
        NuovaPartita();
    } else if (comando == "position") {
        RilasciaBestmove();
        Posizione(parole);
    } else if (comando == "go") {
        RilasciaBestmove();
        Vai(parole);
    } else if (comando == "stop" || comando == "ponderhit") {
        // The search has already ended: a held-back answer goes now, else nothing.
        RilasciaBestmove();
    } else if (comando == "quit") {
        return false;
    } else if (comando == "debug" || comando == "setoption" || comando == "register") {
        // No debug output, no options, nothing to register.
    } else {
        Info("unknown command: " + Pulito(riga));
    }
    return true;
}

void Sessione::Posizione(const std::vector<std::string>& parole) {
    const std::size_t n = parole.size();
    if (n < 2) {
        Info("position: startpos or fen expected");
        return;
    }
    std::string inizio;
    std::string fen;
    std::size_t i;
    if (parole[1] == "startpos") {
        inizio = "startpos";
        i = 2;
    } else if (parole[1] == "fen") {
        std::size_t fine = 2;
        while (fine < n && parole[fine] != "moves") fine++;
        if (fine == 2) {
            Info("position fen: no FEN given");
            return;
        }
        fen = Unisci(parole, 2, fine);
        inizio = "fen " + fen;
        i = fine;
    } else {
        Info("position: startpos or fen expected, not " + Pulito(parole[1]));
        return;
    }
    if (i < n && parole[i] != "moves") {
        Info("position: moves expected, not " + Pulito(parole[i]));
        return;
    }
    if (i < n) i++;
    const std::size_t primaMossa = i;
    const std::size_t nuove = n - primaMossa;

    // The game held goes on when the list extends it: only the new moves are
    // played, as typed moves would be. Otherwise a new game from that start.
    const bool prosegue = inizio == inizio_ && nuove >= mosse_.size() &&
                          std::equal(mosse_.begin(), mosse_.end(), parole.begin() + primaMossa);
    std::size_t da = primaMossa;
    if (prosegue) {
        da += mosse_.size();
    } else if (inizio == "startpos") {
        NuovaPartita();
    } else {
        std::string errore;
        if (!tevra::LoadFen(fen, &errore)) {
            Info("position fen refused: " + Pulito(errore) + ": " + Pulito(fen));
            return;
        }
        inizio_ = inizio;
        mosse_.clear();
    }
    for (std::size_t k = da; k < n; k++)
        if (!GiocaMossa(parole[k])) break;
}

bool Sessione::GiocaMossa(const std::string& mossa) {
    const tevra::PlayResult r = tevra::PlayMove(mossa);
    if (!r.played) {
        Info(r.reason + ": " + Pulito(mossa) + "; the moves before it stand");
        return false;
    }
    mosse_.push_back(mossa);
    return true;
}

void Sessione::Vai(const std::vector<std::string>& parole) {
    bool attendi = false;
    for (std::size_t i = 1; i < parole.size(); i++) {
        const std::string& w = parole[i];
        if (w == "infinite" || w == "ponder") {
            attendi = true;
        } else if (ParolaConValore(w)) {
            if (i + 1 < parole.size() && !ParolaDiGo(parole[i + 1])) i++;
        } else if (w == "searchmoves") {
            while (i + 1 < parole.size() && !ParolaDiGo(parole[i + 1])) i++;
        }
    }

    const tevra::SearchReport r = tevra::PlayProgramMove();

    std::string risposta = "bestmove 0000";
    if (r.found) {
        mosse_.push_back(r.move);
        const long long us = std::max<long long>(0, static_cast<long long>(r.seconds * 1e6));
        // A clock that did not move (a frozen one) gives no speed: 0.
        const unsigned long long nps =
            us > 0 ? static_cast<unsigned long long>(r.movesMade * 1000000.0 / static_cast<double>(us)) : 0;
        const Punteggio p = ConvertiPunteggio(r.value);
        scrivi_("info depth " + std::to_string(r.depth) + (p.matto ? " score mate " : " score cp ") +
                std::to_string(p.valore) + " nodes " + std::to_string(r.movesMade) + " time " +
                std::to_string(us / 1000) + " nps " + std::to_string(nps) + " pv " + r.move);
        risposta = "bestmove " + r.move;
    }
    if (attendi)
        inAttesa_ = risposta;
    else
        scrivi_(risposta);
}

}  // namespace uci
