// What the server needs to know about a game, asked of the engine library
// itself: the moves are replayed through the program's own move intake, so
// the legal moves, check and the end of the game are the program's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tevraweb {

struct PositionInfo {
    std::vector<std::string> legalMoves;  // side to move, coordinate form (e7e8q, e7e8n), sorted
    bool whiteToMove = true;
    bool inCheck = false;  // the side to move
    std::string fen;
    std::string status = "playing";  // playing, checkmate, stalemate, draw
    std::string drawReason;          // with draw: threefold, fifty-move, insufficient-material
};

// Replays `moves` from a new game into `info` (the last position). Returns
// false, and says which move in *refused, when one of them is not legal where
// it is played. With `san`, the SAN of moves[sanFrom...] is appended to it.
// The engine library holds one position for the whole process: every call is
// serialised on one lock, so this may be called from any thread.
bool AnalysePosition(const std::vector<std::string>& moves, PositionInfo& info,
                     std::size_t* refused = nullptr, std::vector<std::string>* san = nullptr,
                     std::size_t sanFrom = 0);

// The form a move takes in the game record: a bare promotion (e7e8) is the
// queen's, as the program reads it. Empty when `word` names no legal move.
std::string CanonicalMove(const std::string& word, const std::vector<std::string>& legalMoves);

// The game record's form of each word of a game played from the start (see
// CanonicalMove), into `moves`. False, with *refused, at the first word that
// names no legal move.
bool CanonicalGame(const std::vector<std::string>& words, std::vector<std::string>& moves,
                   std::size_t* refused = nullptr);

}  // namespace tevraweb
