// Square, piece and move text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "filedebug.h"
#include "interfacciamento.h"
#include "partita.h"

namespace {

class Testo : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoProcesso(); }
};

TEST_F(Testo, LettereDiCasaAndataERitorno) {
    // Squares run from a8 = 0 to h1 = 63, so the low three bits give the file and the rest the row
    // counted down from rank 8. Square 52 is file 4, row 6: e2.
    for (int casa = 0; casa < NUMEROCASE; casa++) {
        const char col = DaNumColCACodVb(casa & 7);
        const char riga = DaNumRigaCACodVb(casa >> 3);
        EXPECT_EQ(DaCoordinateACasa(col, riga), casa) << col << riga;
    }
    // The round trip alone would also pass if both directions were mirrored, so the ends of each
    // range are pinned here.
    EXPECT_EQ(DaNumColCACodVb(0), 'a');
    EXPECT_EQ(DaNumColCACodVb(7), 'h');
    EXPECT_EQ(DaNumRigaCACodVb(0), '8');
    EXPECT_EQ(DaNumRigaCACodVb(7), '1');
}

TEST_F(Testo, DaCoordinateACasa) {
    struct Caso {
        char colonna, riga;
        int casa;
    };
    // The refused characters sit just outside the ranges, such as '`' before 'a', or are swapped.
    // '\xe8' is negative where char is signed, so it must not slip through as a small number.
    const Caso casi[] = {
        {'a', '8', a8}, {'h', '8', h8}, {'a', '1', a1}, {'h', '1', h1}, {'e', '2', 52},
        {'e', '4', 36}, {'d', '7', d7},
        // Anything but a lower-case file and a rank digit 1..8 is no square.
        {'i', '2', -1}, {'a', '9', -1}, {'E', '1', -1}, {'a', '0', -1}, {'`', '1', -1},
        {'h', '\0', -1}, {'1', 'a', -1}, {'\xe8', '1', -1},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(DaCoordinateACasa(c.colonna, c.riga), c.casa) << c.colonna << c.riga;
}

// Italian initials, white in lower case: the new game's board read letter by letter.
TEST_F(Testo, LetteraDeiPezzi) {
    InizializzaNuovaPartita();
    const char* righe[8] = {"TCADRACT", "PPPPPPPP", "........", "........",
                            "........", "........", "pppppppp", "tcadract"};
    for (int casa = 0; casa < NUMEROCASE; casa++) {
        // The low four bits of an occupied cell give piece and colour. The empty marker is passed
        // on whole, because masking it could change it.
        const int cella = Sc_P_C_CodP[casa];
        EXPECT_EQ(DaPezzoColoreACodPVB(cella == CASVUOTO ? CASVUOTO : cella & 15),
                  righe[casa >> 3][casa & 7])
            << casa;
    }
    // The codes between the colours and anything out of range are no piece.
    for (int pc : {6, 7, 14, 15, CASVUOTO, 16, 255, -1, -8, 100000, INT_MIN, INT_MAX})
        EXPECT_EQ(DaPezzoColoreACodPVB(pc), '.') << pc;
}

TEST_F(Testo, TestoDelleEstensioni) {
    struct Caso {
        int est;
        const char* testo;
    };
    // The two promotion texts end in a space. A code that is none of the five, negative ones
    // included, gives an empty text and not an error.
    const Caso casi[] = {{ESTARRCORTO, "o-o"}, {ESTARRLUNGO, "o-o-o"}, {ESTENPASS, "EP"},
                         {ESTPROMDONNA, "D "}, {ESTPROMCAV, "C "},     {0, ""},
                         {3, ""},              {8, ""},                {48, ""},
                         {-1, ""},             {INT_MAX, ""}};
    for (const Caso& c : casi) {
        EXPECT_STREQ(DaEstAStrEst(c.est), c.testo) << c.est;
    }
}

TEST_F(Testo, DaMossaAStringa) {
    struct Caso {
        structMossa mossa;
        int turno;
        int modo;
        const char* testo;
    };
    // Squares written as numbers follow row * 8 + file: 52 is e2 and 36 is e4.
    const structMossa e2e4{52, 36, PZPEDONE, PZVUOTO, 0, 11};
    const structMossa d2d1n{d2, d1, PZPEDONE, PZVUOTO, ESTPROMCAV, 0};
    const structMossa d2d1q{d2, d1, PZPEDONE, PZVUOTO, ESTPROMDONNA, 0};
    const structMossa arrocco{e1, g1, PZRE, PZVUOTO, ESTARRCORTO, 20};
    const structMossa enPassant{28, 19, PZPEDONE, PZVUOTO, ESTENPASS, 1024};  // e5xd6
    const structMossa a8h1{a8, h1, PZDONNA, PZTORRE, 0, 4096};
    // The piece letter is lower case for white and upper case for black. In coordinate form only a
    // promotion adds a letter, so castling is just the king's move and en passant an ordinary pawn
    // move.
    const Caso casi[] = {
        {e2e4, BIANCO, MODECOORD, "e2e4"},
        {e2e4, BIANCO, MODECODCOORD, "pe2e4"},
        {e2e4, NERO, MODECODCOORD, "Pe2e4"},
        {d2d1n, NERO, MODECOORD, "d2d1n"},
        {d2d1q, NERO, MODECOORD, "d2d1q"},
        // The letter form never carries the promotion.
        {d2d1n, NERO, MODECODCOORD, "Pd2d1"},
        {d2d1q, NERO, MODECODCOORD, "Pd2d1"},
        {arrocco, BIANCO, MODECOORD, "e1g1"},
        {arrocco, BIANCO, MODECODCOORD, "re1g1"},
        {enPassant, BIANCO, MODECOORD, "e5d6"},
        {a8h1, NERO, MODECOORD, "a8h1"},
        {a8h1, NERO, MODECODCOORD, "Da8h1"},
    };
    for (const Caso& c : casi) {
        // Turno still holds the previous case's side here, so the third case, black after white,
        // shows that the argument decides the letter's case.
        EXPECT_STREQ(DaMossaAStringa(c.mossa, c.modo, c.turno), c.testo);
        // Without a colour, the letter follows the side in Turno.
        Turno = c.turno;
        EXPECT_STREQ(DaMossaAStringa(c.mossa, c.modo), c.testo);
        // The coordinate text for front ends is the MODECOORD form.
        if (c.modo == MODECOORD) EXPECT_EQ(DaMossaACoordinate(c.mossa), c.testo);
    }
    // The castling sign comes from the extension code alone, as neither text form of the move
    // includes it.
    EXPECT_STREQ(DaEstAStrEst(arrocco.EstMossa), "o-o");
}

TEST_F(Testo, MossaDaEseguireEQuellaScelta) {
    // A different move in entry 1 shows that the text comes from entry 3 and not simply from the
    // first in the list. Entry 2 is left unset, as it plays no part.
    Mosse[1][1] = structMossa{52, 36, PZPEDONE, PZVUOTO, 0, 0};
    Mosse[1][3] = structMossa{12, 4, PZPEDONE, PZVUOTO, ESTPROMDONNA, 7168};  // e7e8q
    NrMosse[1] = 3;
    // Together with the list length this has to be set before the call, which takes no arguments
    // and reads the shared state.
    Z[1] = 3;
    EXPECT_STREQ(DaMossaDaEseguireAStringa(), "e7e8q");
}

}  // namespace
