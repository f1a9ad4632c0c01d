// The program: a thin entry on the engine library.
#include <cstdio>

#include "command_line.h"
#include "mainconsole.h"

namespace {

const char USAGE[] =
    "Usage: tevra [--help | --version]\n"
    "\n"
    "A chess program for the console and for xboard. It reads commands and moves\n"
    "in coordinate notation (e2e4, e7e8q) on standard input: \"help\" lists the\n"
    "commands, \"xboard\" switches to the xboard engine protocol (version 1).\n"
    "Each run writes the trace file TEVRA016Debug.txt in the working folder.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version and the licence\n";

}  // namespace

int main(int argc, char** argv) {
    tevra::UseBinaryStandardStreams();
    if (tevra::AnswerInfoOption(argc, argv, "tevra", USAGE, stdout)) return 0;
    return MainConsole(argc, stdin, stdout, stderr, NOMEFILEDEBUG);
}
