/*
 * Prepares the standard streams for binary data and answers the two informative options; the two
 * functions share no state and can be called in either order.
 */
#include "entry/command_line.h"

#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tevra {

void UseBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool AnswerInfoOption(int argc, char** argv, const char* program, const char* usage, std::FILE* out) {
    // Checked first, so argv[1] is read only when it exists.
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, out);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "%s %s\nCopyright the TEVRA developers; free software under the MIT licence.\n", program,
                     TEVRA_VERSION);
    } else {
        return false;
    }
    std::fflush(out);
    return true;
}

}  // namespace tevra
