// Reading the dialogue's input.
#include "lettoreinput.h"

#include <climits>

namespace {

// Reads words, lines and integers from a stream through one character source, Leggi, which serves
// characters handed back by Rimetti before it reads new ones. Because a reader returns what it
// took too far, words, integers and lines can be read in any mixture. The two free functions do
// similar work on a line already read. Words and lines are cut at a NUL only after being consumed
// whole, so what follows the NUL is dropped rather than left as input.
void TroncaAlNul(std::string& s) {
    const auto pos = s.find('\0');
    if (pos != std::string::npos) s.resize(pos);
}

}  // namespace

bool LettoreInput::Parola(std::string& parola) {
    parola.clear();
    int c = SaltaSpazi();
    if (c == EOF) return false;
    while (c != EOF && !Spazio(c)) {
        parola.push_back(static_cast<char>(c));
        c = Leggi();
    }
    // The delimiter goes back, so after the last word of a line Riga still finds the line end and
    // returns an empty line.
    if (c != EOF) Rimetti(c);
    TroncaAlNul(parola);
    return true;
}

bool LettoreInput::Riga(std::string& riga) {
    riga.clear();
    int c = Leggi();
    // Only an end before any character counts as failure; an empty line, or a last one without a
    // line end, is still returned.
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        riga.push_back(static_cast<char>(c));
        c = Leggi();
    }
    TroncaAlNul(riga);
    return true;
}

bool LettoreInput::Intero(int& valore) {
    int c = SaltaSpazi();
    if (c == EOF) return false;
    std::string letti(1, static_cast<char>(c));
    if (c == '+' || c == '-') {
        const int d = Leggi();
        if (d != EOF) Rimetti(d);
        // Handed-back characters come out last first, so the sign must follow d: for "-x" the next
        // reads give '-' and then 'x'.
        if (d < '0' || d > '9') {
            Rimetti(c);
            return false;
        }
    } else if (c < '0' || c > '9') {
        Rimetti(c);
        return false;
    }
    int d = Leggi();
    while (d >= '0' && d <= '9') {
        letti.push_back(static_cast<char>(d));
        d = Leggi();
    }
    if (d != EOF) Rimetti(d);
    valore = ConvertiIntero(letti.c_str());
    return true;
}

int LettoreInput::ConvertiIntero(const char* s) {
    bool negativo = false;
    if (*s == '+' || *s == '-') negativo = (*s++ == '-');
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Capping at INT_MAX + 1 avoids overflow on long digit strings yet still lets
        // "-2147483648" through exactly; the positive case is lowered to INT_MAX below.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negativo) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

int LettoreInput::Leggi() {
    if (!rimessi_.empty()) {
        const int c = rimessi_.back();
        rimessi_.pop_back();
        return c;
    }
    return std::getc(in_);
}

int LettoreInput::SaltaSpazi() {
    int c = Leggi();
    while (c != EOF && Spazio(c)) c = Leggi();
    return c;
}

std::string PrimaParola(const std::string& riga, std::size_t& dopo) {
    std::size_t i = 0;
    while (i < riga.size() && LettoreInput::Spazio(static_cast<unsigned char>(riga[i]))) i++;
    std::size_t j = i;
    while (j < riga.size() && !LettoreInput::Spazio(static_cast<unsigned char>(riga[j]))) j++;
    // For " go 5" the word is "go" and `dopo` is 3, from where InteroNelResto finds 5.
    dopo = j;
    return riga.substr(i, j - i);
}

bool InteroNelResto(const std::string& riga, std::size_t da, int& valore) {
    while (da < riga.size() && LettoreInput::Spazio(static_cast<unsigned char>(riga[da]))) da++;
    std::size_t k = da;
    if (k < riga.size() && (riga[k] == '+' || riga[k] == '-')) k++;
    if (k >= riga.size() || riga[k] < '0' || riga[k] > '9') return false;
    // Converts from `da`, not k, to keep the sign.
    valore = LettoreInput::ConvertiIntero(riga.c_str() + da);
    return true;
}
