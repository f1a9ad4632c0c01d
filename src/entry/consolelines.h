// Lines of the console's dialogue that other programs read.
#pragma once

namespace tevra::console {

// The program's answer, in both dialogues, when its side has no legal move.
constexpr const char* NO_LEGAL_MOVE = "TEVRA nessuna mossa legale per la posizione";

}  // namespace tevra::console
