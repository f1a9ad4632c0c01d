// Reading the dialogue's input: whole words in the console dialogue, whole
// lines in the xboard one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Nothing is cut into pieces, so the tail of a long line can never act as a
// command of its own. A NUL byte ends a word as it would end a C string.
class LettoreInput {
public:
    explicit LettoreInput(std::FILE* in) : in_(in) {}

    // Next whitespace-delimited word; false at the end of the input.
    bool Parola(std::string& parola);
    // Next line without its line end; false at the end of the input.
    bool Riga(std::string& riga);
    // An integer at the start of the next word (optional sign, digits); when
    // the next word does not start with one, it stays in the input whole.
    bool Intero(int& valore);

    static bool Spazio(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    // Leading optional sign and decimal digits, saturating at the int range.
    static int ConvertiIntero(const char* s);

private:
    int Leggi();
    // Characters read ahead go back here, in any number.
    void Rimetti(int c) { rimessi_.push_back(c); }
    int SaltaSpazi();

    std::FILE* in_;
    std::vector<int> rimessi_;
};

// First whitespace-delimited word of a line; `dopo` gets where the rest begins.
std::string PrimaParola(const std::string& riga, std::size_t& dopo);

// The integer that starts the next word of the line from `da` on, if any.
bool InteroNelResto(const std::string& riga, std::size_t da, int& valore);
