// Fuzz target for the UCI session: command lines built from the fuzz input,
// carried out one by one, with the engine's invariants checked after each.
//
// One token per byte, words joined by blanks into a line:
//   0x00-0x3F  the word "#xx": wherever the session plays a move through the
//              intake, the (xx mod n)-th legal move of the side to move
//   0x40-0x7F  a word from the table below (commands, their arguments, FENs)
//   0x80-0x9F  (b & 31) raw bytes taken from the input
//   0xA0-0xFF  the end of the line: it is carried out
// The program's searches are capped at depth 3 in this build.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_comune.h"
#include "mossaavversario.h"
#include "uci/uci.h"

namespace {

const char* const PAROLE[] = {
    "uci", "isready", "ucinewgame", "position", "startpos", "fen", "moves", "go", "stop",
    "ponderhit", "quit", "debug", "on", "off", "setoption", "name", "value", "register", "later",
    "depth", "movetime", "wtime", "btime", "winc", "binc", "movestogo", "infinite", "ponder",
    "nodes", "mate", "searchmoves", "0", "1", "5", "-1", "99999999999", "e2e4", "e7e5", "e7e8q",
    "a7a8n", "e1g1", "0000", "(none)", "\t", "",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
};
constexpr unsigned NPAROLE = sizeof(PAROLE) / sizeof(PAROLE[0]);

// A reply line that holds a line break would read as two protocol lines.
void ControllaRisposta(const std::string& riga) {
    if (riga.find_first_of("\r\n") != std::string::npos) {
        std::fprintf(stderr, "reply with a line break: [%s]\n", riga.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReimpostaTranneListe();
    ParolaDaMosseLegali = fuzz::ParolaMossaK;
    {
        tevra::uci::Session sessione(ControllaRisposta);
        fuzz::Controlla();
        std::string riga;
        bool avanti = true;
        for (size_t i = 0; i < size && avanti; i++) {
            const uint8_t b = data[i];
            if (b >= 0xA0) {
                avanti = sessione.Execute(riga);
                fuzz::Controlla();
                riga.clear();
                continue;
            }
            if (!riga.empty()) riga += ' ';
            if (b < 0x40) {
                char parola[4];
                std::snprintf(parola, sizeof parola, "#%02x", b);
                riga += parola;
            } else if (b < 0x80) {
                riga += PAROLE[(b - 0x40u) % NPAROLE];
            } else {
                const size_t k = std::min<size_t>(b & 31u, size - i - 1);
                riga.append(reinterpret_cast<const char*>(data + i + 1), k);
                i += k;
            }
        }
        if (avanti && !riga.empty()) {
            sessione.Execute(riga);
            fuzz::Controlla();
        }
    }
    ParolaDaMosseLegali = nullptr;
    return 0;
}
