// What the server needs to know about a game, asked of the engine interface:
// the moves are replayed through the program's own move intake, so the legal
// moves, check and the end of the game (mate, stalemate, the draws by the
// rules of chess) are the program's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tevra::web {

struct PositionInfo {
    std::vector<std::string> legalMoves;  // side to move, coordinate form (e7e8q, e7e8n), sorted
    bool whiteToMove = true;
    bool inCheck = false;  // the side to move
    std::string fen;
    std::string status = "playing";  // playing, checkmate, stalemate, draw
    std::string drawReason;          // with draw: threefold, fifty-move, insufficient-material
};

// Replays `moves` from a new game into `info` (the last position), each word
// read by the engine interface's rule for move words. Returns false, and says
// which move in *refused, when one of them names no legal move where it is
// played. With `san`, the SAN of moves[sanFrom...] is appended to it; with
// `canonical`, the game record's form of every move is put in it.
// The engine library holds one position for the whole process: every call is
// serialised on one lock, so this may be called from any thread.
bool AnalysePosition(const std::vector<std::string>& moves, PositionInfo& info,
                     std::size_t* refused = nullptr, std::vector<std::string>* san = nullptr,
                     std::size_t sanFrom = 0, std::vector<std::string>* canonical = nullptr);

}  // namespace tevra::web
