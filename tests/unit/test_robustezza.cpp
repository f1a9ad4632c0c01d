// Loose ends of a library used by other front ends: a pick among no moves,
// the interrupt handling a session leaves behind, the intake's word hook.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <string>

#include "interfacciamento.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "utility.h"
#include "varesterne.h"

namespace {

volatile std::sig_atomic_t interruzioni = 0;
void ContaInterruzione(int) { interruzioni = interruzioni + 1; }

// The handler in place now, read without changing it.
void (*GestoreAttuale())(int) {
    const auto h = std::signal(SIGINT, SIG_IGN);
    std::signal(SIGINT, h);
    return h;
}

// Seen by the loop before each pass: whether the interrupt signal was ignored at some pass.
bool ignorataDurante = false;
void OsservaGestore() { ignorataDurante = ignorataDurante || GestoreAttuale() == SIG_IGN; }

}  // namespace

TEST(MainConsole, PutsBackTheInterruptHandlingItFound) {
    struct Caso {
        const char* comandi;
        bool ignoraDurante;  // "xboard" ignores the interrupt signal while the loop runs
    };
    const Caso casi[] = {
        {"xboard\nquit\n", true},   // quit
        {"xboard\nnew\n", true},    // end of input
        {"xboard\nxboard\nquit\n", true},
        {"help\nquit\n", false},
        {"", false},
    };
    for (const Caso& c : casi) {
        ReimpostaStatoProcesso();
        ASSERT_NE(std::signal(SIGINT, ContaInterruzione), SIG_ERR);
        std::FILE* in = std::tmpfile();
        std::fputs(c.comandi, in);
        std::rewind(in);
        std::FILE* out = std::tmpfile();
        ignorataDurante = false;
        ControlloDopoPasso = OsservaGestore;
        EXPECT_EQ(MainConsole(1, in, out, out, "/dev/null"), 0);
        ControlloDopoPasso = nullptr;
        EXPECT_EQ(ignorataDurante, c.ignoraDurante) << c.comandi;
        EXPECT_EQ(GestoreAttuale(), &ContaInterruzione) << c.comandi;
        interruzioni = 0;
        std::raise(SIGINT);
        EXPECT_EQ(interruzioni, 1) << c.comandi;
        std::fclose(in);
        std::fclose(out);
    }
    std::signal(SIGINT, SIG_DFL);
    ReimpostaStatoProcesso();
}

TEST(RetRandom, PicksFromOneToMax) {
    EXPECT_EQ(RetRandom(1), 1);
    for (int i = 0; i < 50; i++) {
        const int v = RetRandom(7);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 7);
    }
}

TEST(RetRandomDeathTest, RefusesAnEmptyChoice) {
    EXPECT_DEATH(RetRandom(0), "no move to choose from");
    EXPECT_DEATH(RetRandom(-3), "no move to choose from");
}

namespace {

// Hands back the text of the last legal move listed, and how many there were.
int listateViste = -1;
const char* UltimaMossaListata(const char*) {
    static std::string testo;
    listateViste = NrMosse[1];
    testo = DaMossaACoordinate(Mosse[1][NrMosse[1]]);
    return testo.c_str();
}

}  // namespace

TEST(IntakeHook, MatchesTheWordTheHookHandsBackFromTheLegalMoves) {
    ReimpostaStatoProcesso();
    InizializzaNuovaPartita();
    ForceMode = TRUE;
    ParolaDaMosseLegali = UltimaMossaListata;
    const int giocata = SeLegaleEseguiMossaAvversario("not a move");
    ParolaDaMosseLegali = nullptr;
    EXPECT_EQ(listateViste, 20);  // the legal moves of the start position
    ASSERT_EQ(giocata, TRUE);
    EXPECT_EQ(StoriaNrMosse(), 1);
    EXPECT_EQ(TurnoPartita, NERO);
    // Without the hook the same word is refused.
    EXPECT_EQ(SeLegaleEseguiMossaAvversario("not a move"), FALSE);
    EXPECT_EQ(StoriaNrMosse(), 1);
    ReimpostaStatoProcesso();
}
