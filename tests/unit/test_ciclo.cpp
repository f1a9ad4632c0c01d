// The command loop run in-process, where the trace file cannot be created.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mainconsole.h"
#include "varesterne.h"

namespace {

// The stream has just been written through this same handle, so it is flushed and rewound before
// reading. The int c keeps EOF distinct from a 0xFF byte.
std::string Leggi(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::getc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

TEST(Ciclo, RunsOnWithoutATraceFileWhenItCannotBeCreated) {
    ReimpostaStatoProcesso();
    const char comandi[] = "e2e5\nnew\ne2e4\nquit\n";
    // strlen leaves the terminating zero out of the command stream, which therefore ends right
    // after the quit line. Mode "r" keeps the const buffer from being written.
    std::FILE* in = fmemopen(const_cast<char*>(comandi), std::strlen(comandi), "r");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const char* percorso = "/nonexistent-folder/TEVRA016Debug.txt";
    EXPECT_EQ(MainConsole(1, in, out, err, percorso), 0);
    EXPECT_EQ(Leggi(err), std::string("Errore apertura del file ") + percorso);
    const std::string dialogo = Leggi(out);
    // The refusal, then the program's answer to e2e4 and the farewell.
    EXPECT_NE(dialogo.find("TEVRA> TEVRA> Comando non valido\n"), std::string::npos) << dialogo;
    EXPECT_NE(dialogo.find("TEVRA muove "), std::string::npos) << dialogo;
    // The tail is 14 characters: seven for the prompt with its space, six for the second prompt,
    // one for the newline.
    EXPECT_EQ(dialogo.substr(dialogo.size() - 14), "TEVRA> TEVRA>\n");
    EXPECT_EQ(fp, nullptr);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    ReimpostaStatoProcesso();
}

}  // namespace
