// The program with the trace switch on, for comparing a whole game's trace
// file. The dialogue goes to /dev/null: with the switch on it carries the
// processor time of each search, which no fixture can hold.
#include <cstdio>

#include "mainconsole.h"
#include "varesterne.h"

int main(int argc, char** /*argv*/) {
    fdp = 1;
    std::FILE* nulla = std::fopen("/dev/null", "w");
    return MainConsole(argc, stdin, nulla != nullptr ? nulla : stdout, stderr, NOMEFILEDEBUG);
}
