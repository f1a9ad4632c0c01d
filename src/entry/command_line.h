// What the programs share at their entry: the standard streams and the two
// informative options.
#pragma once

#include <cstdio>

namespace tevra {

// Standard input and output carry the same bytes on every platform: on
// Windows they are switched out of text mode (which writes CR LF for LF and
// ends the input at a Ctrl-Z byte).
void UseBinaryStandardStreams();

// "--help" or "--version" as the one argument: prints the usage text or the
// version and licence of `program` on `out` and returns true. Any other
// command line is the program's own business: false.
bool AnswerInfoOption(int argc, char** argv, const char* program, const char* usage, std::FILE* out);

}  // namespace tevra
