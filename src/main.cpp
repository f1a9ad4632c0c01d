// The program: a thin entry on the engine library.
#include <cstdio>

#include "mainconsole.h"

int main(int argc, char** /*argv*/) {
    return MainConsole(argc, stdin, stdout, stderr, NOMEFILEDEBUG);
}
