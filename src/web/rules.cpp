/*
 * Works out a game's position by replaying its moves in the engine from a fresh start, then
 * copying the outcome into a PositionInfo.
 */
#include "rules.h"

#include <mutex>

#include "motore.h"

namespace tevra::web {

namespace {

// The engine calls take no position argument, so they share one state; two replays at once would
// mix their moves.
std::mutex engineMutex;

// Call with engineMutex held, after the replay. The draw cases set only the reason, from which the
// status "draw" follows.
void Describe(PositionInfo& info) {
    info.legalMoves = tevra::LegalMoves();
    info.whiteToMove = tevra::WhiteToMove();
    info.inCheck = tevra::InCheck();
    info.fen = tevra::Fen();
    info.drawReason.clear();
    switch (tevra::Status()) {
        case tevra::GameStatus::Playing: info.status = "playing"; break;
        case tevra::GameStatus::Checkmate: info.status = "checkmate"; break;
        case tevra::GameStatus::Stalemate: info.status = "stalemate"; break;
        case tevra::GameStatus::DrawThreefold: info.drawReason = "threefold"; break;
        case tevra::GameStatus::DrawFiftyMove: info.drawReason = "fifty-move"; break;
        case tevra::GameStatus::DrawInsufficientMaterial: info.drawReason = "insufficient-material"; break;
    }
    if (!info.drawReason.empty()) info.status = "draw";
}

}  // namespace

// On a refused move `info` stays untouched, while `san` and `canonical` keep the moves before it.
bool AnalysePosition(const std::vector<std::string>& moves, PositionInfo& info, std::size_t* refused,
                     std::vector<std::string>* san, std::size_t sanFrom, std::vector<std::string>* canonical) {
    std::lock_guard<std::mutex> lock(engineMutex);
    tevra::StartEngine(nullptr);
    if (canonical) canonical->clear();
    for (std::size_t i = 0; i < moves.size(); i++) {
        // The name must be asked for before the move is played, while its starting position still
        // stands.
        const std::string name = san && i >= sanFrom ? tevra::San(moves[i]) : std::string();
        const tevra::PlayResult played = tevra::PlayMove(moves[i]);
        if (!played.played) {
            if (refused) *refused = i;
            return false;
        }
        if (!name.empty()) san->push_back(name);
        if (canonical) canonical->push_back(played.move);
    }
    Describe(info);
    return true;
}

}  // namespace tevra::web
