#include "rules.h"

#include <algorithm>
#include <mutex>

#include "motore.h"

namespace tevraweb {

namespace {

std::mutex engineMutex;

}  // namespace

bool AnalysePosition(const std::vector<std::string>& moves, PositionInfo& info,
                     std::size_t* refused) {
    std::lock_guard<std::mutex> lock(engineMutex);
    tevra::StartEngine(nullptr);
    for (std::size_t i = 0; i < moves.size(); i++) {
        if (!tevra::PlayMove(moves[i]).played) {
            if (refused) *refused = i;
            return false;
        }
    }
    info.legalMoves = tevra::LegalMoves();
    info.whiteToMove = tevra::WhiteToMove();
    info.inCheck = tevra::InCheck();
    info.fen = tevra::Fen();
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

}  // namespace tevraweb
