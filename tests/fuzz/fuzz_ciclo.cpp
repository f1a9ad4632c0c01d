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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_comune.h"
#include "mainconsole.h"

namespace {

const char* const PAROLE[] = {
    "new", "go", "force", "white", "black", "sd 5", "sd", "sd x", "sd -3", "sd 99999999999",
    "help", "edit", "time 100", "otim 100", "computer", "name x", "xboard", "e7e8r", "e7e8Q",
    "e2e4", "e7e5", "a7a8n", "a2a1q", "e1g1", "e8c8", "", "   \t ", "\r", "j2a3", "E2E4",
    "e2", "protover 2", "accepted", "random", "level 40 5 0", "post", "hard", "ping 1",
    "result 1-0 {x}", "quit",
};
constexpr int NPAROLE = sizeof(PAROLE) / sizeof(PAROLE[0]);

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

// The loop's output, formatted as ever and dropped without a system call
// (the loop flushes after every command).
ssize_t Scarta(void*, const char*, size_t size) { return static_cast<ssize_t>(size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::ReimpostaTranneListe();
    fdp = (data[0] & 2) ? 1 : 0;
    std::string inizio = (data[0] & 1) ? "xboard\n" : "";
    if (!(data[0] & 4)) inizio += "force\n";
    Sorgente s{data + 1, size - 1, 0, inizio, 0};
    // The streams' buffers are the process's own: under the address
    // sanitizer each input's fresh 8 KB buffers cost page faults and fills.
    static char bufferIn[BUFSIZ], bufferOut[BUFSIZ];
    cookie_io_functions_t funzioni{Leggi, nullptr, nullptr, nullptr};
    std::FILE* in = fopencookie(&s, "r", funzioni);
    std::setvbuf(in, bufferIn, _IOFBF, sizeof bufferIn);
    cookie_io_functions_t scarto{nullptr, Scarta, nullptr, nullptr};
    std::FILE* out = fopencookie(nullptr, "w", scarto);
    std::setvbuf(out, bufferOut, _IOFBF, sizeof bufferOut);
    ControlloDopoPasso = fuzz::Controlla;
    ParolaDaMosseLegali = fuzz::ParolaMossaK;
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
