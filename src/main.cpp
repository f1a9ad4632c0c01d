// The program: a thin entry on the engine library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mainconsole.h"

int main(int argc, char** argv) {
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
