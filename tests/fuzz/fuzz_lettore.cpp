// Fuzz target for the input reader: words, lines, "sd" numbers, NUL bytes and
// long words, read through a stream that hands the bytes over in small pieces.
//
// Every result is compared with a plain model of the same rules over the bytes
// in memory: a word is the run of non-blank bytes after the blanks, cut at a
// NUL; a line runs to its line end, cut at a NUL; a number is an optional sign
// and decimal digits at the start of the next word, saturating at the int
// range, and a word that is no number stays in the input. The model converts
// numbers on its own (by comparing digit strings), not with the reader's code.
//
// Input layout: byte 0 sets how many bytes each read of the stream returns
// (1 + (b & 7)) and seeds the order of the calls; the rest is the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lettoreinput.h"

namespace {

[[noreturn]] void Fallito(const char* cosa, const std::string& atteso, const std::string& avuto) {
    std::fprintf(stderr, "%s: expected [%s], got [%s]\n", cosa, atteso.c_str(), avuto.c_str());
    std::abort();
}

bool Blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool Cifra(unsigned char c) { return c >= '0' && c <= '9'; }

void TagliaAlNul(std::string& s) {
    const auto k = s.find('\0');
    if (k != std::string::npos) s.resize(k);
}

// Optional sign and digits to int, saturating, by comparing digit strings.
int Converti(const std::string& s) {
    std::size_t i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    std::string cifre;
    for (; i < s.size() && Cifra(static_cast<unsigned char>(s[i])); i++)
        if (!cifre.empty() || s[i] != '0') cifre.push_back(s[i]);
    const std::string limite = negativo ? "2147483648" : "2147483647";
    if (cifre.size() > limite.size() || (cifre.size() == limite.size() && cifre >= limite))
        return negativo ? INT32_MIN : INT32_MAX;
    long v = 0;
    for (const char c : cifre) v = v * 10 + (c - '0');
    return static_cast<int>(negativo ? -v : v);
}

// The same rules over the bytes in memory.
struct Modello {
    const std::string& dati;
    std::size_t pos = 0;

    bool Parola(std::string& p) {
        p.clear();
        while (pos < dati.size() && Blank(dati[pos])) pos++;
        if (pos >= dati.size()) return false;
        while (pos < dati.size() && !Blank(dati[pos])) p.push_back(dati[pos++]);
        TagliaAlNul(p);
        return true;
    }
    bool Riga(std::string& r) {
        r.clear();
        if (pos >= dati.size()) return false;
        while (pos < dati.size() && dati[pos] != '\n') r.push_back(dati[pos++]);
        if (pos < dati.size()) pos++;
        TagliaAlNul(r);
        return true;
    }
    bool Intero(int& v) {
        while (pos < dati.size() && Blank(dati[pos])) pos++;
        std::size_t k = pos;
        if (k < dati.size() && (dati[k] == '+' || dati[k] == '-')) k++;
        if (k >= dati.size() || !Cifra(dati[k])) return false;
        while (k < dati.size() && Cifra(dati[k])) k++;
        v = Converti(dati.substr(pos, k - pos));
        pos = k;
        return true;
    }
};

// The input handed over a few bytes per read.
struct Flusso {
    const std::string* dati;
    std::size_t pos;
    std::size_t pezzo;
};

ssize_t LeggiFlusso(void* cookie, char* buf, size_t size) {
    auto* f = static_cast<Flusso*>(cookie);
    const std::size_t k = std::min<std::size_t>({size, f->pezzo, f->dati->size() - f->pos});
    std::memcpy(buf, f->dati->data() + f->pos, k);
    f->pos += k;
    return static_cast<ssize_t>(k);
}

void ControllaRiga(const std::string& riga) {
    // First word of the line, and the number after it, as the xboard dialogue reads them.
    std::size_t dopo = 0;
    const std::string prima = PrimaParola(riga, dopo);
    Modello m{riga};
    std::string atteso;
    if (!m.Parola(atteso)) atteso.clear();
    // The line is already cut at its NUL, so no NUL can hide in the word.
    if (prima != atteso) Fallito("PrimaParola", atteso, prima);
    if (dopo != m.pos) Fallito("PrimaParola end", std::to_string(m.pos), std::to_string(dopo));
    int v = 0, w = 0;
    const bool letto = InteroNelResto(riga, dopo, v);
    if (letto != m.Intero(w)) Fallito("InteroNelResto found", std::to_string(!letto), std::to_string(letto));
    if (letto && v != w) Fallito("InteroNelResto", std::to_string(w), std::to_string(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string dati(reinterpret_cast<const char*>(data + 1), size - 1);
    Flusso flusso{&dati, 0, 1u + (data[0] & 7u)};
    cookie_io_functions_t funzioni{LeggiFlusso, nullptr, nullptr, nullptr};
    std::FILE* in = fopencookie(&flusso, "r", funzioni);
    LettoreInput lettore(in);
    Modello modello{dati};

    // The calls in an order drawn from byte 0, as the two dialogues mix them:
    // words and numbers in the console, lines in xboard.
    // A number that is not there consumes at most blanks, so a word or a line
    // follows it: every two calls take at least one byte, or the input ends.
    unsigned stato = data[0] * 2654435761u + 1;
    bool nessunNumero = false;
    for (std::size_t passi = 0;; passi++) {
        if (passi > 2 * dati.size() + 4) Fallito("progress", "the end of the input", "more calls");
        stato = stato * 1103515245u + 12345u;
        const unsigned scelta = (stato >> 16) % (nessunNumero ? 2 : 3);
        nessunNumero = false;
        if (scelta == 0) {
            std::string p, q;
            const bool a = modello.Parola(q), b = lettore.Parola(p);
            if (a != b) Fallito("Parola found", std::to_string(a), std::to_string(b));
            if (!a) break;
            if (p != q) Fallito("Parola", q, p);
        } else if (scelta == 1) {
            std::string r, s;
            const bool a = modello.Riga(s), b = lettore.Riga(r);
            if (a != b) Fallito("Riga found", std::to_string(a), std::to_string(b));
            if (!a) break;
            if (r != s) Fallito("Riga", s, r);
            ControllaRiga(r);
        } else {
            int v = 0, w = 0;
            const bool a = modello.Intero(w), b = lettore.Intero(v);
            if (a != b) Fallito("Intero found", std::to_string(a), std::to_string(b));
            if (a && v != w) Fallito("Intero", std::to_string(w), std::to_string(v));
            if (!a && modello.pos >= dati.size()) break;
            nessunNumero = !a;
        }
    }
    std::fclose(in);
    return 0;
}
