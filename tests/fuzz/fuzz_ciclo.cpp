// Fuzz target for the command loop, in both dialogues.
//
// The fuzz input is decoded lazily into what the loop reads, so that a byte
// can stand for "the k-th legal move of the position reached now" and games
// go deep. The position's invariants are checked before every pass of the loop.
// Built as tevra-fuzz, the program's searches are capped at depth 3 (hundreds
// of inputs a second); as tevra-fuzz-profondo, at the program's own depths.
//
// Input layout: byte 0 chooses the dialogue (bit 0: xboard), the trace switch
// (bit 1) and whether the session starts out of force mode (bit 2; in force
// mode the program moves only after "go", which keeps most runs free of long
// searches);
// then one token per byte:
//   0x00-0x3F  the (b % n)-th legal move of the side to move, if it has any,
//              taken from the list the intake builds for the word "#xx"
//   0x40-0x7F  a word or line from the table below
//   0x80-0xFF  (b & 31) raw bytes taken from the input, then a line end
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "filedebug.h"
#include "generapseudo.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "strumenti.h"
#include "varesterne.h"

namespace {

const char* const PAROLE[] = {
    "new", "go", "force", "white", "black", "sd 5", "sd", "sd x", "sd -3", "sd 99999999999",
    "help", "edit", "time 100", "otim 100", "computer", "name x", "xboard", "e7e8r", "e7e8Q",
    "e2e4", "e7e5", "a7a8n", "a2a1q", "e1g1", "e8c8", "", "   \t ", "\r", "j2a3", "E2E4",
    "e2", "protover 2", "accepted", "random", "level 40 5 0", "post", "hard", "ping 1",
    "result 1-0 {x}", "quit",
};
constexpr int NPAROLE = sizeof(PAROLE) / sizeof(PAROLE[0]);

// A move token reaches the loop as the word "#xx" (xx: the token in hex). The
// intake, once its legality search has listed the legal moves of the side to
// move, hands the word here and matches the (xx mod n)-th of them instead: no
// search of our own and no copy of the game per token.
const char* ParolaMossaK(const char* parola) {
    static std::string testo;
    unsigned k = 0;
    if (std::strlen(parola) != 3 || parola[0] != '#' || std::sscanf(parola + 1, "%2x", &k) != 1 ||
        NrMosse[1] <= 0)
        return parola;
    const int i = 1 + static_cast<int>(k % static_cast<unsigned>(NrMosse[1]));
    testo = DaMossaAStringa(Mosse[1][i], MODECOORD);
    return testo.c_str();
}

// The process as it starts (ReimpostaStatoProcesso), but for the move lists:
// the program itself never clears them (a new game leaves them as they are),
// and clearing 300 KB per input is the one cost that does not shrink with it.
void ReimpostaTranneListe() {
    struct Parti {
        StatoPosizione a;
        StatoPly b;
        StatoRicerca c;
        ValoriPerPly d;
        StatoGioco e;
        StoriaPartita f;
    };
    static_assert(sizeof(StatoMotore) == sizeof(Parti), "a part of the engine's state this reset misses");
    static_assert(offsetof(StatoPly, Mosse) == 0 && std::is_trivially_copyable_v<StatoPly>,
                  "the move lists lead the ply stack");
    static const StatoPly inizio{};
    constexpr std::size_t liste = sizeof inizio.Mosse;
    std::memcpy(reinterpret_cast<char*>(&Motore.Pila) + liste,
                reinterpret_cast<const char*>(&inizio) + liste, sizeof(StatoPly) - liste);
    Motore.Posizione = StatoPosizione{};
    Motore.Ricerca = StatoRicerca{};
    Motore.Valori = ValoriPerPly{};
    Motore.Gioco = StatoGioco{};
    Motore.Storia = StoriaPartita{};
    Canali = CanaliUscita{};
    ReimpostaGeneraPseudo();
    std::srand(1);
}

struct Sorgente {
    const uint8_t* dati;
    size_t n;
    size_t pos;
    std::string pronto;  // decoded bytes not yet read
    size_t letti;
};

ssize_t Leggi(void* cookie, char* buf, size_t size) {
    auto* s = static_cast<Sorgente*>(cookie);
    while (s->letti >= s->pronto.size()) {
        if (s->pos >= s->n) return 0;
        s->pronto.clear();
        s->letti = 0;
        const uint8_t b = s->dati[s->pos++];
        if (b < 0x40) {
            char parola[8];
            std::snprintf(parola, sizeof parola, "#%02x\n", b);
            s->pronto = parola;
        } else if (b < 0x80) {
            s->pronto = std::string(PAROLE[(b - 0x40) % NPAROLE]) + "\n";
        } else {
            const size_t l = b & 31;
            const size_t k = std::min(l, s->n - s->pos);
            s->pronto.assign(reinterpret_cast<const char*>(s->dati + s->pos), k);
            s->pronto += "\n";
            s->pos += k;
        }
    }
    const size_t k = std::min(size, s->pronto.size() - s->letti);
    std::memcpy(buf, s->pronto.data() + s->letti, k);
    s->letti += k;
    return static_cast<ssize_t>(k);
}

void Controlla() {
    std::string errore;
    // Kings are never captured in play: both stay on the board. The castling
    // word of the game keeps no right whose king or rook has left home.
    if (!VerificaInvarianti(StoriaStausArrocco(), &errore) || !VerificaRe(&errore)) {
        std::fprintf(stderr, "invariant broken: %s\n", errore.c_str());
        std::abort();
    }
    const bool turnoOk = TurnoPartita == BIANCO || TurnoPartita == NERO;
    const bool coloreOk = ColoreProgramma == BIANCO || ColoreProgramma == NERO || ColoreProgramma == VUOTO;
    const bool storiaOk = ContMossePartita >= 0 &&
                          static_cast<size_t>(ContMossePartita) + 1 == ArrMossePartita.size();
    if (!turnoOk || !coloreOk || !storiaOk) {
        std::fprintf(stderr, "state broken: turn %d colour %d record %d/%zu\n", TurnoPartita,
                     ColoreProgramma, ContMossePartita, ArrMossePartita.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ReimpostaTranneListe();
    fdp = (data[0] & 2) ? 1 : 0;
    std::string inizio = (data[0] & 1) ? "xboard\n" : "";
    if (!(data[0] & 4)) inizio += "force\n";
    Sorgente s{data + 1, size - 1, 0, inizio, 0};
    cookie_io_functions_t funzioni{Leggi, nullptr, nullptr, nullptr};
    std::FILE* in = fopencookie(&s, "r", funzioni);
    std::FILE* out = std::fopen("/dev/null", "w");
    ControlloDopoPasso = Controlla;
    ParolaDaMosseLegali = ParolaMossaK;
    MainConsole(1, in, out, out, "/dev/null");
    ControlloDopoPasso = nullptr;
    ParolaDaMosseLegali = nullptr;
    std::fclose(in);
    std::fclose(out);
    if (fp != nullptr) {
        std::fclose(fp);
        fp = nullptr;
    }
    return 0;
}
