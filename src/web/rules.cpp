#include "rules.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "filedebug.h"
#include "generapseudo.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "varesterne.h"

namespace tevraweb {

namespace {

std::mutex engineMutex;

// Where the engine's dialogue goes while the server uses it: nowhere.
std::FILE* NullStream() {
    static std::FILE* const null = std::fopen("/dev/null", "w");
    return null;
}

char PieceLetter(int cell) {
    static const char letters[] = "qpbrnk";
    const int kind = cell & 7;
    if (kind > PZRE) return 0;
    const char c = letters[kind];
    return (cell & CASCOLORENERO) ? c : static_cast<char>(c - 'a' + 'A');
}

std::string SquareName(int square) {
    return {static_cast<char>('a' + square % 8), static_cast<char>('8' - square / 8)};
}

// FEN of the engine's current game position; `legal` are the side to move's
// legal moves, whose en-passant captures tell whether the square is worth naming.
std::string CurrentFen(const std::vector<structMossa>& legal) {
    std::string fen;
    for (int rank = 0; rank < 8; rank++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int cell = Sc_P_C_CodP[rank * 8 + file];
            if (cell == CASVUOTO) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += PieceLetter(cell);
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank < 7) fen += '/';
    }
    fen += TurnoPartita == BIANCO ? " w " : " b ";

    const int lost = StoriaStausArrocco();
    std::string castling;
    if (!(lost & 1)) castling += 'K';
    if (!(lost & 2)) castling += 'Q';
    if (!(lost & 4)) castling += 'k';
    if (!(lost & 8)) castling += 'q';
    fen += castling.empty() ? "-" : castling;

    std::string ep = "-";
    for (const auto& m : legal)
        if (m.EstMossa == ESTENPASS) ep = SquareName(m.CasDest);
    fen += ' ' + ep;

    // Half-move clock: plies since the last pawn move or capture.
    const int plies = StoriaNrMosse();
    int clock = 0;
    for (int i = 1; i <= plies; i++) {
        const structMossa* m = StoriaMossa(i);
        const bool capture = m->CodPCatt != PZVUOTO;
        if ((m->CodPMosso & 7) == PZPEDONE || capture)
            clock = 0;
        else
            clock++;
    }
    fen += ' ' + std::to_string(clock) + ' ' + std::to_string(plies / 2 + 1);
    return fen;
}

// What SAN needs of a legal move.
struct SanFacts {
    int from, to;
    char piece;  // P N B R Q K
    bool capture;
    int special;  // EstMossa: castling, en passant, promotion
};

SanFacts Facts(const structMossa& m) {
    static const char letters[] = "QPBRNK";
    const int kind = m.CodPMosso & 7;
    return {m.CasPart, m.CasDest, kind <= PZRE ? letters[kind] : '?',
            m.CodPCatt != PZVUOTO || m.EstMossa == ESTENPASS, m.EstMossa};
}

// SAN of `m` among the side to move's legal moves; `check` and `mate` tell
// what it does to the other side.
std::string WriteSan(const SanFacts& m, const std::vector<SanFacts>& legal, bool check, bool mate) {
    std::string san;
    if (m.special == ESTARRCORTO) {
        san = "O-O";
    } else if (m.special == ESTARRLUNGO) {
        san = "O-O-O";
    } else if (m.piece == 'P') {
        if (m.capture) {
            san += static_cast<char>('a' + m.from % 8);
            san += 'x';
        }
        san += SquareName(m.to);
        if (m.special == ESTPROMDONNA) san += "=Q";
        if (m.special == ESTPROMCAV) san += "=N";
    } else {
        san += m.piece;
        // Named by file, else by rank, else by both, when another piece of
        // the same kind can go there too.
        bool clash = false, sameFile = false, sameRank = false;
        for (const auto& o : legal) {
            if (o.piece != m.piece || o.to != m.to || o.from == m.from) continue;
            clash = true;
            sameFile |= o.from % 8 == m.from % 8;
            sameRank |= o.from / 8 == m.from / 8;
        }
        const std::string from = SquareName(m.from);
        if (clash && !sameFile) san += from[0];
        else if (clash && !sameRank) san += from[1];
        else if (clash) san += from;
        if (m.capture) san += 'x';
        san += SquareName(m.to);
    }
    if (mate) san += '#';
    else if (check) san += '+';
    return san;
}

// The side to move's legal moves: a depth-2 search leaves exactly them at ply 1.
std::vector<structMossa> LegalMoves() {
    level = 2;
    Turno = TurnoPartita;
    RicorsioneManager();
    return {&Mosse[1][1], &Mosse[1][1] + NrMosse[1]};
}

bool SideToMoveInCheck() {
    // ScaccoNeri: a black piece attacks the white king, and the other way round.
    return (TurnoPartita == BIANCO ? ScaccoNeri() : ScaccoBianchi()) != FALSE;
}

}  // namespace

bool AnalysePosition(const std::vector<std::string>& moves, PositionInfo& info,
                     std::size_t* refused, std::vector<std::string>* san, std::size_t sanFrom) {
    std::lock_guard<std::mutex> lock(engineMutex);
    ReimpostaStatoProcesso();
    FileUscita = NullStream();
    InizializzaNuovaPartita();
    // Both sides' moves are taken as typed: the program never moves here.
    ForceMode = TRUE;
    std::vector<SanFacts> before;
    for (std::size_t i = 0; i < moves.size(); i++) {
        const bool named = san && i >= sanFrom;
        if (named) {
            before.clear();
            for (const auto& m : LegalMoves()) before.push_back(Facts(m));
        }
        if (SeLegaleEseguiMossaAvversario(moves[i].c_str()) == FALSE) {
            if (refused) *refused = i;
            return false;
        }
        if (named) {
            const structMossa& played = *StoriaMossa(StoriaNrMosse());
            const SanFacts facts = Facts(played);
            const bool check = SideToMoveInCheck();
            const bool mate = check && LegalMoves().empty();
            san->push_back(WriteSan(facts, before, check, mate));
        }
    }

    const std::vector<structMossa> legal = LegalMoves();
    info.legalMoves.clear();
    for (const auto& m : legal) info.legalMoves.emplace_back(DaMossaAStringa(m, MODECOORD));
    std::sort(info.legalMoves.begin(), info.legalMoves.end());
    info.whiteToMove = TurnoPartita == BIANCO;
    info.inCheck = SideToMoveInCheck();
    info.fen = CurrentFen(legal);
    info.drawReason.clear();
    info.status = legal.empty() ? (info.inCheck ? "checkmate" : "stalemate") : "playing";
    return true;
}

std::string CanonicalMove(const std::string& word, const std::vector<std::string>& legalMoves) {
    if (std::find(legalMoves.begin(), legalMoves.end(), word) != legalMoves.end()) return word;
    if (word.size() == 4) {
        const std::string queen = word + 'q';
        if (std::find(legalMoves.begin(), legalMoves.end(), queen) != legalMoves.end()) return queen;
    }
    return {};
}

bool CanonicalGame(const std::vector<std::string>& words, std::vector<std::string>& moves,
                   std::size_t* refused) {
    std::lock_guard<std::mutex> lock(engineMutex);
    ReimpostaStatoProcesso();
    FileUscita = NullStream();
    InizializzaNuovaPartita();
    ForceMode = TRUE;
    moves.clear();
    for (std::size_t i = 0; i < words.size(); i++) {
        std::vector<std::string> legal;
        for (const auto& m : LegalMoves()) legal.emplace_back(DaMossaAStringa(m, MODECOORD));
        const std::string move = CanonicalMove(words[i], legal);
        if (move.empty() || SeLegaleEseguiMossaAvversario(move.c_str()) == FALSE) {
            if (refused) *refused = i;
            return false;
        }
        moves.push_back(move);
    }
    return true;
}

}  // namespace tevraweb
