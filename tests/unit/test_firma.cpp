// The search's behaviour, held by a few lines of the benchmark suite: for each
// game, the depth the program picks, the number of moves its search makes (the
// signature of the node set) and the root moves left with their values. Any
// change to the generation, the making of moves, the leaf rule, the ordering or
// the cut-offs shows here; only speed may change.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "filedebug.h"
#include "interfacciamento.h"
#include "mainconsole.h"
#include "mossaprogramma.h"
#include "storiaparita.h"
#include "varesterne.h"

namespace {

// One game with its expected results. The line number riga is also the key by which the capped
// test finds the game. The game is a list of coordinate moves separated by spaces, and radice is
// the final root list as move:value pairs in list order, so a mere change of order fails too.
struct RigaSuite {
    int riga;
    int profondita;
    unsigned long long mosse;
    const char* partita;
    const char* radice;
};

// Cheap lines of every phase and depth (about two million moves in all).
const RigaSuite righe[] = {
    // suite line 1
    {1, 5, 20012ULL,
     "c2c4",
     "b8c6:-1 g7g6:876 e7e5:898"},
    // suite line 6
    {6, 6, 258806ULL,
     "c2c4 e7e5 b1c3 f8b4 d1b3",
     "b4c3:-823"},
    // suite line 23
    {23, 6, 170502ULL,
     "d2d4 d7d5 c1f4 c7c6 h2h3 c8f5 a2a4 e7e6 b1d2 f8d6 f4d6 d8d6 g1f3 g8e7 "
     "c2c3 b8d7 a4a5 c6c5 d1a4 e8g8 e2e3 c5d4 f3d4 f5g6 f1e2 e6e5 d4b3 a8c8 "
     "a4a3 d6f6 e1g1 f8d8 f1e1 e5e4 c3c4 d7e5 c4d5 d8d5 a3a4 e5d3 e2d3 e4d3 "
     "a1c1 e7c6 a5a6 b7b5 a4g4 d5d8 c1c5 f6b2 e1c1 b2f6 c5b5 h7h5 g4c4 c6d4 "
     "c4c8",
     "d8c8:-2117 d4e2:-989"},
    // suite line 26
    {26, 6, 512115ULL,
     "d2d4 g8f6 e2e3 g7g6 g1f3 c7c5 f1e2 d7d5 c2c4 c5d4 e3d4 f8g7 h2h3 c8e6 "
     "c4c5 b7b6 b1c3 b6c5 d4c5 e8g8 c1e3 f6e4 f3d4 d8a5 e1g1 g7d4 d1d4 b8c6 "
     "d4d3 f7f5 c3d5 f8d8 d5e7 c6e7 d3c2 e7d5 e2c4 e4c5 c4d5 d8d5 f1d1 d5d1 "
     "a1d1 a8c8 c2e2 c8e8 e2c2 c5e4 c2c6 g8f8 e3h6 f8f7 c6b7 e8e7 b7b8 e7e8 "
     "b8b7 e8e7 b7b8 e7e8 b8b7 e8e7 b7b8 e7e8 b8b7 e8e7 b7b8 e7e8 b8b7 e8e7 "
     "b7a8 e7e8 a8b7 e8e7 b7a8 e7e8 a8b7 e8e7 b7a8 e7e8 a8b7 e8e7 b7b8 e7e8 "
     "b8b7 e8e7 b7b8 e7e8 b8b7 e8e7 b7a8 e7e8 a8b7 e8e7 b7a8 e7e8 a8b7 e8e7 "
     "b7a8 e7e8 a8b7 e8e7 b7b8 e7e8 b8b7 e8e7 b7b8 e7e8 b8b7 e8e7 b7a8 e7e8 "
     "a8b7 e8e7 b7b8 e7e8 b8b7",
     "f7f6:-805298381 e6d7:-3078 e8e7:-702"},
    // suite line 28
    {28, 7, 297257ULL,
     "g1f3 e7e6 g2g3 f8e7 b2b3 g8f6 d2d3 a7a5 a2a4 d7d5 f1g2 h7h6 c1b2 b7b6 "
     "e1g1 b8c6 e2e4 d5e4 d3e4 c8b7 b1c3 d8d1 f1d1 a8d8 e4e5 f6d5 c3d5 e6d5 "
     "f3e1 c6b4 c2c3 b4a6 c3c4 a6b4 b2a3 g7g6 a3b4 e7b4 g2d5 b4e1 d5b7",
     "d8d1:-76"},
    // suite line 42
    {42, 8, 467857ULL,
     "c2c4 e7e5 b1c3 f8b4 d1b3 a7a5 d2d3 b8c6 e2e3 g8f6 g1f3 a5a4 b3c2 e8g8 "
     "c1d2 a4a3 b2a3 b4a3 a1b1 d7d5 c4d5 f6d5 c3d5 d8d5 h2h3 c8e6 b1b7 c6d4 "
     "c2b1 d5b7 b1b7 a8b8 b7b8 d4f3 e1e2 f8b8 e2f3 f7f6 f1e2 b8b2 d2a5 f6f5 "
     "e3e4 b2a2 a5c7 a3b2 e4f5 e6f5 c7b6 b2a3 h1b1 g8f7 b1b5 f5d7 b5e5 d7c6 "
     "f3g4 a3d6 d3d4 a2c2 e5e3 c6g2 e2d3 c2f2 b6c5 f2f4 g4h5 g2f3 e3f3 f4f3 "
     "d3h7 f3h3 h5g5 h3g3 g5f5 d6c5 d4c5 g7g6 f5e5 g3h3 h7g6 f7g6",
     "e5d6:-3973 c5c6:-3971"},
    // suite line 48
    {48, 8, 172188ULL,
     "g2g3 g8f6 d2d3 d7d5 c2c4 e7e5 g1f3 f8d6 c4d5 f6d5 f1g2 e8g8 b1c3 c7c6 "
     "d3d4 d6b4 d1b3 c8e6 f3g5 e5d4 g5e6 f7e6 e1g1 d4c3 e2e4 c3b2 c1b2 d8b6 "
     "e4d5 e6d5 b3d1 b8a6 a1b1 b6c7 f2f4 a8e8 f4f5 b4e7 g1h1 e7f6 b2a3 f6e7 "
     "d1d3 e7a3 d3a3 c7e7 a3a5 e7c5 a5a4 c5d6 f5f6 f8f6 f1f6 d6f6 g2d5 g8h8 "
     "d5g2 h7h6 a4c4 f6f2 b1f1 e8e1 a2a4 a6c7 h2h3 e1f1 g2f1 f2g3 c4b4 c7e6 "
     "b4b7 g3f3 f1g2 f3d1 h1h2 d1d6 h2h1 d6d1 h1h2 d1d6 h2h1 d6c7 b7c7 e6c7 "
     "g2c6 h8h7 h1g2 h7g6 h3h4 g6f5 g2f3 c7e6 c6d7 f5e5 a4a5 e6d4 f3g4 d4b3 "
     "a5a6 b3d4 g4h5 e5f6 h5g4 d4e6 d7b5 e6c7 b5c4 c7e6 c4e2 e6d4 e2d3 f6e5 "
     "d3c4 d4c6 c4d3 c6e7 d3b5 e7d5 g4h5 d5e7 h5g4 e7f5 b5d3 f5e3 g4f3 e5d4 "
     "d3b1 e3d5 f3g4 d4e5 b1d3 d5f6 g4f3 e5d4 d3b5 f6g8 f3f4 g8e7 h4h5 g7g6",
     "h5g6:-998"},
    // suite line 49
    {49, 8, 167993ULL,
     "g2g3 g8f6 d2d3 d7d5 c2c4 e7e5 g1f3 f8d6 c4d5 f6d5 f1g2 e8g8 b1c3 c7c6 "
     "d3d4 d6b4 d1b3 c8e6 f3g5 e5d4 g5e6 f7e6 e1g1 d4c3 e2e4 c3b2 c1b2 d8b6 "
     "e4d5 e6d5 b3d1 b8a6 a1b1 b6c7 f2f4 a8e8 f4f5 b4e7 g1h1 e7f6 b2a3 f6e7 "
     "d1d3 e7a3 d3a3 c7e7 a3a5 e7c5 a5a4 c5d6 f5f6 f8f6 f1f6 d6f6 g2d5 g8h8 "
     "d5g2 h7h6 a4c4 f6f2 b1f1 e8e1 a2a4 a6c7 h2h3 e1f1 g2f1 f2g3 c4b4 c7e6 "
     "b4b7 g3f3 f1g2 f3d1 h1h2 d1d6 h2h1 d6d1 h1h2 d1d6 h2h1 d6c7 b7c7 e6c7 "
     "g2c6 h8h7 h1g2 h7g6 h3h4 g6f5 g2f3 c7e6 c6d7 f5e5 a4a5 e6d4 f3g4 d4b3 "
     "a5a6 b3d4 g4h5 e5f6 h5g4 d4e6 d7b5 e6c7 b5c4 c7e6 c4e2 e6d4 e2d3 f6e5 "
     "d3c4 d4c6 c4d3 c6e7 d3b5 e7d5 g4h5 d5e7 h5g4 e7f5 b5d3 f5e3 g4f3 e5d4 "
     "d3b1 e3d5 f3g4 d4e5 b1d3 d5f6 g4f3 e5d4 d3b5 f6g8 f3f4 g8e7 h4h5 g7g6 "
     "h5g6 e7g6 f4g4 g6f8 g4h5 f8e6",
     "h5h6:-881"},
};

// Plays the game through the intake and runs the search the program would run.
// `limite`, when not 0, caps the depth as --max-depth does.
std::string Radice(const RigaSuite& r, int& profondita, unsigned long long& mosse, int limite = 0) {
    // The search state is global, so it is cleared before the game and again after it. Otherwise
    // one line's result could depend on the lines run before it, and the pinned counts would hold
    // in one order of tests alone.
    ReimpostaStatoProcesso();
    // Must be in place before ImpostaFaseEProfondita chooses the depth.
    LimiteProfondita = limite;
    std::FILE* nulla = std::tmpfile();
    // Whatever the program writes to its output during the game and the search goes to a temporary
    // file, not into the test's own output.
    FileUscita = nulla;
    InizializzaNuovaPartita();
    ForceMode = TRUE;
    std::istringstream parole(r.partita);
    for (std::string m; parole >> m;) {
        // Moves of both colours go through the opponent's intake, one after the other. EXPECT is
        // used because an ASSERT cannot stand in a function that returns a value; after a refused
        // move the run goes on, and the root list will then most likely differ as well.
        EXPECT_EQ(SeLegaleEseguiMossaAvversario(m.c_str()), TRUE) << m;
    }
    // The search works for the side in Turno, which has to be the one to move once the whole game
    // has been played in.
    Turno = TurnoPartita;
    ImpostaFaseEProfondita();
    // Cleared right before the search, so that the count holds the moves of the search and none
    // from playing in the game.
    ContaMosseRicerca = 0;
    RicorsioneManager();
    profondita = level;
    mosse = ContaMosseRicerca;
    std::string radice;
    for (int i = 1; i <= NrMosse[1]; i++) {
        if (i > 1) radice += ' ';
        radice += std::string(DaMossaAStringa(Mosse[1][i], MODECOORD)) + ":" +
                  std::to_string(Mosse[1][i].ValoreNodo);
    }
    std::fclose(nulla);
    // The cap is lifted again so that a later uncapped search picks its own depth.
    LimiteProfondita = 0;
    ReimpostaStatoProcesso();
    return radice;
}

// The three results are checked apart because they tell different things. A changed depth points
// to the choice of phase and depth; the same root list with another count means that the search
// reached its result through other nodes.
TEST(Firma, SuiteLinesKeepTheirMovesAndRootLists) {
    unsigned long long totale = 0;
    for (const RigaSuite& r : righe) {
        SCOPED_TRACE("suite line " + std::to_string(r.riga));
        int profondita = 0;
        unsigned long long mosse = 0;
        EXPECT_EQ(Radice(r, profondita, mosse), r.radice);
        EXPECT_EQ(profondita, r.profondita);
        EXPECT_EQ(mosse, r.mosse);
        totale += mosse;
    }
    EXPECT_EQ(totale, 2066730ULL);
}

// At depths 2 and 3 the root is the ply above the last or the one above it,
// where the search walks and stops early in ways the suite's depths never
// take: the root's values there are the result, and must all be exact.
// At depth 4 the root's best is what the counts of the last ply need not
// go below: the moves it drops there must be the same.
TEST(Firma, CappedDepthsKeepTheirRootLists) {
    // riga picks the game from the table above, and limite is both the cap handed to the search
    // and the depth it must report. The game is not repeated here, so a change to a row of that
    // table also changes what these cases search.
    struct Caso {
        int riga, limite;
        unsigned long long mosse;
        const char* radice;
    };
    const Caso casi[] = {
        {1, 2, 20ULL,
         "b8c6:0 h7h5:0 b8a6:0 g8h6:0 g8f6:0 a7a6:0 a7a5:0 b7b6:0 b7b5:0 c7c6:0 c7c5:0 d7d6:0 d7d5:0 e7e6:0 e7e5:0 f7f6:0 f7f5:0 g7g6:0 g7g5:0 h7h6:0"},
        {1, 3, 461ULL,
         "b8c6:-6 h7h5:-17 b8a6:-11 g8h6:-6 g8f6:-1 a7a6:-15 a7a5:-14 b7b6:-13 b7b5:-970 c7c6:-13 c7c5:-14 d7d6:-8 d7d5:-46 e7e6:-8 e7e5:-4 f7f6:-17 f7f5:-17 g7g6:-17 g7g5:-17 h7h6:-17"},
        {6, 2, 33ULL,
         "b4c3:2432 b8c6:0 b8a6:0 d8e7:0 d8f6:0 d8g5:0 d8h4:0 e8f8:0 e8e7:0 b4a5:0 b4c5:0 b4d6:0 b4e7:0 b4f8:0 h7h5:0 b4a3:0 g8h6:0 g8f6:0 g8e7:0 a7a6:0 a7a5:0 b7b6:0 b7b5:0 c7c6:0 c7c5:0 d7d6:0 d7d5:0 e5e4:0 f7f6:0 f7f5:0 g7g6:0 g7g5:0 h7h6:0"},
        {6, 3, 972ULL,
         "b4c3:126 b8c6:936 b8a6:931 d8e7:926 d8f6:-1384 d8g5:-1384 d8h4:-1384 e8f8:-2305 e8e7:-2305 b4a5:921 b4c5:916 b4d6:-5 b4e7:-10 b4f8:-14 h7h5:-2306 b4a3:-2308 g8h6:-2275 g8f6:-2270 g8e7:-2275 a7a6:-2304 a7a5:928 b7b6:-2302 b7b5:-1381 c7c6:-2302 c7c5:928 d7d6:-2297 d7d5:-1373 e5e4:-2313 f7f6:-2306 f7f5:-2306 g7g6:-2306 g7g5:-2306 h7h6:-2306"},
        {23, 2, 34ULL,
         "d8c8:4096 h5h4:-4096 g6h7:-4096 g6f5:-4096 g6e4:-4096 f6e7:-4096 f6g5:-4096 f6h4:-4096 f6f5:-4096 f6f4:-4096 f6f3:-4096 f6f2:-3072 f6e5:-4096 f6e6:-4096 f6d6:-4096 f6c6:-4096 f6b6:-4096 f6a6:-3072 g8h8:-4096 g8h7:-4096 g8f8:-4096 d8e8:-4096 d8f8:-4096 d4c2:-4096 d4e2:-4096 d4f3:-4096 d4b3:-1664 d4b5:0 d4c6:-4096 d4e6:-4096 d4f5:-4096"},
        {23, 3, 1669ULL,
         "d8c8:3911 h5h4:-594 g6h7:-595 g6f5:-590 g6e4:-585 f6e7:-595 f6g5:-4486 f6h4:-595 f6f5:-4486 f6f4:-4486 f6f3:-4491 f6f2:-3461 f6e5:-4486 f6e6:-4486 f6d6:-595 f6c6:-4486 f6b6:-4486 f6a6:-7144 g8h8:-595 g8h7:-595 g8f8:-595 d8e8:-4281 d8f8:-595 d4c2:-3165 d4e2:3286 d4f3:971 d4b3:1827 d4b5:931 d4c6:-3160 d4e6:-3160 d4f5:-3160"},
        {26, 2, 45ULL,
         "f7f6:1408 e6d7:1408 f7g8:1408 a5c7:1408 e8e7:1408"},
        {26, 3, 277ULL,
         "f7f6:1374 e6d7:32 f7g8:2342 a5c7:-5435 e8e7:2347"},
        {28, 2, 28ULL,
         "d8d1:3052 e1d2:-1044 e1c3:-1044 e1b4:-1044 e1f2:-20 d8d7:-1044 d8d6:-1044 d8d5:-1044 d8d4:-1044 d8d3:-1044 d8d2:-1044 b6b5:-1044 d8c8:-1044 d8b8:-1044 d8a8:-1044 c7c6:-1044 c7c5:-1044 g6g5:-1044 e8f8:-1044 e8e7:-1044 h8f8:-1044 e8g8:-1024 f7f6:-1044 f7f5:-1044 h6h5:-1044 h8h7:-1044 h8g8:-1044"},
        {28, 3, 908ULL,
         "d8d1:74 e1d2:-1036 e1c3:-1257 e1b4:-1257 e1f2:1348 d8d7:-3342 d8d6:-4024 d8d5:-4024 d8d4:-4022 d8d3:-4022 d8d2:-2441 b6b5:-2439 d8c8:-4022 d8b8:-1174 d8a8:-4022 c7c6:-3340 c7c5:-3338 g6g5:-3340 e8f8:-4022 e8e7:-3362 h8f8:-3362 e8g8:-3342 f7f6:-2439 f7f5:-3338 h6h5:-3340 h8h7:-3362 h8g8:-3362"},
        {42, 2, 9ULL,
         "e5d6:-3092 c5c6:-3092 e5e6:-3092 e5d5:-3092 e5d4:-3092 e5f4:-3092 e5e4:-3092"},
        {42, 3, 163ULL,
         "e5d6:-3086 c5c6:-3084 e5e6:-3086 e5d5:-3086 e5d4:-3086 e5f4:-3086 e5e4:-3086"},
        {48, 2, 17ULL,
         "h5g6:0 b5c6:-1024 b5d7:-1024 b5e8:-1024 b5c4:-1024 b5d3:-1024 b5e2:-1024 b5f1:-1024 b5a4:-1024 f4f3:-1024 f4g3:-1024 f4g4:-1024"},
        {48, 3, 197ULL,
         "h5g6:-966 b5c6:-2403 b5d7:-1994 b5e8:-1073 b5c4:-2403 b5d3:-2403 b5e2:-1073 b5f1:-1994 b5a4:-1994 f4f3:-1994 f4g3:-1994 f4g4:-1073"},
        {49, 2, 13ULL,
         "h5h6:0 b5c6:-1024 b5d7:-1024 b5e8:-1024 b5c4:-1024 b5d3:-1024 b5e2:-1024 b5f1:-1024 b5a4:-1024 h5g6:-1024 h5g4:-1024 h5h4:-1024"},
        {49, 3, 196ULL,
         "h5h6:8 b5c6:-97 b5d7:-97 b5e8:-97 b5c4:-2407 b5d3:-2407 b5e2:-97 b5f1:-97 b5a4:-97 h5g6:-99 h5g4:-1018 h5h4:-1018"},
        {1, 4, 2268ULL, "b8c6:-894 e7e5:-882"},
        {6, 4, 5296ULL, "b4c3:-797"},
        {23, 4, 3121ULL, "d8c8:-1984 d4e2:-144"},
        {26, 4, 4854ULL, "f7f6:-805298484 e6d7:-4554 e8e7:215"},
        {28, 4, 1427ULL, "d8d1:-898"},
        {42, 4, 786ULL, "e5d6:-3992 c5c6:-3990 e5d4:-3086"},
        {48, 4, 362ULL, "h5g6:-979"},
        {49, 4, 351ULL, "h5h6:-900"},
    };
    for (const Caso& c : casi) {
        const RigaSuite* r = nullptr;
        // Looks the game up by its suite line number, not by its position in the table, so rows
        // can be reordered freely. The numbers must stay unique: with two equal ones the later row
        // would be taken.
        for (const RigaSuite& x : righe)
            if (x.riga == c.riga) r = &x;
        // A case whose line is not in the table leaves r null. The ASSERT ends the test there,
        // before r is dereferenced below.
        ASSERT_NE(r, nullptr) << c.riga;
        SCOPED_TRACE("suite line " + std::to_string(c.riga) + " at depth " + std::to_string(c.limite));
        int profondita = 0;
        unsigned long long mosse = 0;
        EXPECT_EQ(Radice(*r, profondita, mosse, c.limite), c.radice);
        // The depth equals the cap because the cap is the smaller of the two in each case: these
        // games get depths 5 to 8 on their own, and the caps run from 2 to 4. A case with a cap
        // above the game's own depth would not suit this check.
        EXPECT_EQ(profondita, c.limite);
        EXPECT_EQ(mosse, c.mosse);
    }
}

}  // namespace
