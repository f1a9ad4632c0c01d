// The program: a thin entry on the engine library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entry/command_line.h"
#include "mainconsole.h"

namespace {

const char USAGE[] =
    "Usage: tevra [--help | --version | --max-depth N]\n"
    "\n"
    "A chess program for the console and for xboard. It reads commands and moves\n"
    "in coordinate notation (e2e4, e7e8q) on standard input: \"help\" lists the\n"
    "commands, \"xboard\" switches to the xboard engine protocol (version 1).\n"
    "Each run writes the trace file TEVRA016Debug.txt in the working folder.\n"
    "\n"
    "  --help         this text\n"
    "  --version      the version and the licence\n"
    "  --max-depth N  search at most N plies deep (1 to 20), for easier play\n";

}  // namespace

int main(int argc, char** argv) {
    tevra::UseBinaryStandardStreams();
    if (tevra::AnswerInfoOption(argc, argv, "tevra", USAGE, stdout)) return 0;
    // --max-depth N caps the search for easier play. It is not counted among
    // the arguments the dialogue sees, so the dialogue stays the same.
    if (argc >= 2 && std::strcmp(argv[1], "--max-depth") == 0) {
        char* end = nullptr;
        const long depth = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
        if (argc < 3 || *end != '\0' || depth < 1 || depth > 20) {
            std::fputs("tevra: --max-depth takes a depth from 1 to 20\n", stderr);
            return 2;
        }
        LimiteProfondita = static_cast<int>(depth);
        argc -= 2;
    }
    return MainConsole(argc, stdin, stdout, stderr, NOMEFILEDEBUG);
}
