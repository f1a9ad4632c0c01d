// The trace file routines, compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "filedebug.h"
#include "mainconsole.h"
#include "storiaparita.h"
#include "test_values_posizione.h"

namespace {

using namespace posizione_test;

// The trace routines write to a global stream, so it is set back to null after each test and no
// later test can write to a file already closed.
class Tracce : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoProcesso(); }
    void TearDown() override { fp = nullptr; }
};

// What `scrivi` writes to the trace stream.
std::string Traccia(const std::function<void()>& scrivi) {
    // A temporary file is opened in binary mode, so the bytes read back are those written, with no
    // newline translation. It is deleted when closed.
    std::FILE* f = std::tmpfile();
    if (f == nullptr) {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // string, hence the recorded failure and the explicit return.
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    fp = f;
    scrivi();
    // Detached before the file is read and closed, so the global never points to a closed stream.
    fp = nullptr;
    std::string testo;
    // A stream open for both directions needs a repositioning between writing and reading. This
    // also goes back to the first byte.
    std::rewind(f);
    // c is an int so that a byte of 255 is not taken for the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) testo.push_back(static_cast<char>(c));
    std::fclose(f);
    return testo;
}

// The left board shows the pieces and the right one each piece's index in its own side's list.
// That is why white's pawns on rank 2 read 0 to 7 and the pieces on rank 1 read 8 to 15.
const char* const ScacchieraIniziale =
    "\n8  T C A D R A C T\t\t8  0 1 2 3 4 5 6 7"
    "\n7  P P P P P P P P\t\t7  8 9 10 11 12 13 14 15"
    "\n6  . . . . . . . .\t\t6  . . . . . . . ."
    "\n5  . . . . . . . .\t\t5  . . . . . . . ."
    "\n4  . . . . . . . .\t\t4  . . . . . . . ."
    "\n3  . . . . . . . .\t\t3  . . . . . . . ."
    "\n2  p p p p p p p p\t\t2  0 1 2 3 4 5 6 7"
    "\n1  t c a d r a c t\t\t1  8 9 10 11 12 13 14 15"
    "\n\n   a b c d e f g h\t\t   a b c d e f g h\n";
// The number in the heading is the last valid index, so 15 stands for sixteen pieces. Each entry
// gives index, square and letter.
const char* const PezziBianchiIniziali =
    "UBPezziBia = 15\t  ArrPezziBia[i]  Casa  Pezzo  \n"
    "[0] 48 p\t[1] 49 p\t[2] 50 p\t[3] 51 p\t[4] 52 p\t[5] 53 p\t[6] 54 p\t[7] 55 p\t"
    "[8] 56 t\t[9] 57 c\t[10] 58 a\t[11] 59 d\t[12] 60 r\t[13] 61 a\t[14] 62 c\t[15] 63 t\t"
    "\n";
// The list prints black's letters in lower case too, unlike the board, where case tells the
// colours apart.
const char* const PezziNeriIniziali =
    "UBPezziNeri = 15\t  ArrPezziNeri[i]  Casa  Pezzo   \n"
    "[0] 0 t\t[1] 1 c\t[2] 2 a\t[3] 3 d\t[4] 4 r\t[5] 5 a\t[6] 6 c\t[7] 7 t\t"
    "[8] 8 p\t[9] 9 p\t[10] 10 p\t[11] 11 p\t[12] 12 p\t[13] 13 p\t[14] 14 p\t[15] 15 p\t"
    "\n";

TEST_F(Tracce, ScacchieraIniziale) {
    InizializzaNuovaPartita();
    // The board routine goes on to print both piece lists, white's first. The two list routines
    // print the same text when called alone.
    EXPECT_EQ(Traccia(VisualizzaScacchiera),
              std::string(ScacchieraIniziale) + PezziBianchiIniziali + PezziNeriIniziali);
    EXPECT_EQ(Traccia(VisualizzaArrPezziBia), PezziBianchiIniziali);
    EXPECT_EQ(Traccia(VisualizzaArrPezziNeri), PezziNeriIniziali);
}

TEST_F(Tracce, ScacchieraDopoUnaCattura) {
    // Nc3xd5: the pawn was the last black entry, taken out of its own slot.
    Disponi({{REBIANCO, e1}, {CAVALLOBIANCO, c3}, {RENERO, e8}, {PEDONENERO, d5}});
    Turno = BIANCO;
    // The knight keeps entry 0 with its square changed from 42 to 27. Black's last index falls
    // from 1 to 0, leaving just the king.
    FaiMossa({c3, d5, PZCAVALLO, PZPEDONE, 0, 0});
    EXPECT_EQ(Traccia(VisualizzaScacchiera),
              "\n8  . . . . R . . .\t\t8  . . . . 0 . . ."
              "\n7  . . . . . . . .\t\t7  . . . . . . . ."
              "\n6  . . . . . . . .\t\t6  . . . . . . . ."
              "\n5  . . . c . . . .\t\t5  . . . 0 . . . ."
              "\n4  . . . . . . . .\t\t4  . . . . . . . ."
              "\n3  . . . . . . . .\t\t3  . . . . . . . ."
              "\n2  . . . . . . . .\t\t2  . . . . . . . ."
              "\n1  . . . . r . . .\t\t1  . . . . 1 . . ."
              "\n\n   a b c d e f g h\t\t   a b c d e f g h\n"
              "UBPezziBia = 1\t  ArrPezziBia[i]  Casa  Pezzo  \n"
              "[0] 27 c\t[1] 60 r\t\n"
              "UBPezziNeri = 0\t  ArrPezziNeri[i]  Casa  Pezzo   \n"
              "[0] 4 r\t\n");
}

TEST_F(Tracce, ElencoMosseVuoto) {
    lev = 1;
    // The count alone limits the listing; entries beyond it may hold old moves.
    NrMosse[1] = 0;
    Mosse[1][1] = structMossa{52, 36, PZPEDONE, PZVUOTO, 0, 0};  // stale, not listed
    EXPECT_EQ(Traccia(FileDebugElencoMosseLegali), "\n NrMosseLegali[lev=1]= 0    \n\n");
}

TEST_F(Tracce, ElencoMosseConEstensioni) {
    // Ply 3 shows that the list and its count are taken from the current ply and not from the
    // root.
    lev = 3;
    Turno = BIANCO;
    NrMosse[3] = 6;
    Mosse[3][1] = structMossa{e1, g1, PZRE, PZVUOTO, ESTARRCORTO, 20};
    Mosse[3][2] = structMossa{e1, c1, PZRE, PZVUOTO, ESTARRLUNGO, 19};
    Mosse[3][3] = structMossa{28, 19, PZPEDONE, PZVUOTO, ESTENPASS, 1024};
    Mosse[3][4] = structMossa{12, 5, PZPEDONE, PZALFIERE, ESTPROMDONNA, 9600};
    Mosse[3][5] = structMossa{12, 4, PZPEDONE, PZVUOTO, ESTPROMCAV, 1408};
    Mosse[3][6] = structMossa{g1, 45, PZCAVALLO, PZVUOTO, 0, -5};
    // The extension text stands directly before the letter and the move, with no separator of its
    // own: "o-o" and "re1g1" run together, while the promotions bring their own space. The value
    // is printed as stored, sign included.
    EXPECT_EQ(Traccia(FileDebugElencoMosseLegali),
              "\n NrMosseLegali[lev=3]= 6    "
              "o-ore1g1 20   o-o-ore1c1 19   EPpe5d6 1024   D pe7f8 9600   C pe7e8 1408   "
              "cg1f3 -5   \n\n");

    // The same castling move now gets a capital R, since the letter's case follows the side in
    // Turno. The lower count hides the other five entries, which are still there.
    Turno = NERO;
    NrMosse[3] = 1;
    EXPECT_EQ(Traccia(FileDebugElencoMosseLegali),
              "\n NrMosseLegali[lev=3]= 1    o-oRe1g1 20   \n\n");
}

// 1.e4 e5 2.Nf3 Nc6 3.Bc4 Nf6 4.O-O d5 5.exd5, played as the program plays a
// root move (made, recorded, turn passed), with chosen values, depths and,
// afterwards, move times.
void RegistraPartita() {
    // Starts from an empty record, so that the entries made below are numbered 1 to 9.
    InizializzaNuovaPartita();
    // arrocco is the castling status expected after the move, not an input; livello is the depth
    // to be recorded with it.
    struct Voce {
        structMossa mossa;
        int arrocco, livello;
    };
    const Voce voci[] = {
        {{52, 36, PZPEDONE, PZVUOTO, 0, 11}, 0, 6},
        {{12, 28, PZPEDONE, PZVUOTO, 0, -3}, 0, 2},
        {{g1, 45, PZCAVALLO, PZVUOTO, 0, 9}, 0, 6},
        {{b8, 18, PZCAVALLO, PZVUOTO, 0, 5}, 0, 2},
        {{f1, 34, PZALFIERE, PZVUOTO, 0, 4}, 0, 6},
        {{g8, 21, PZCAVALLO, PZVUOTO, 0, 5}, 0, 2},
        {{e1, g1, PZRE, PZVUOTO, ESTARRCORTO, 20}, 3, 6},
        {{d7, 27, PZPEDONE, PZVUOTO, 0, 1}, 3, 2},
        {{36, 27, PZPEDONE, PZPEDONE, 0, 1024}, 3, 7},
    };
    for (const Voce& v : voci) {
        // The move is offered as the only one in the root list, then played by its index. The
        // castling status of ply 1 and the depth have to be in place before the call, which
        // records the move along with them.
        Mosse[1][1] = v.mossa;
        NrMosse[1] = 1;
        ArrInfoArrocco[1] = StoriaStausArrocco();
        level = v.livello;
        GiocaMossaRadice(1);
        // A failed assertion leaves only this function, so a calling test would still go on with
        // the shorter record.
        ASSERT_EQ(StoriaStausArrocco(), v.arrocco);
    }
    // Move times 1 3 2 0 1 5 1 4 2: white's moves take 1 2 1 1 2 (a mean of 1.4 after
    // the fifth), black's 3 0 5 4.
    const unsigned int stampi[] = {1000000, 1000001, 1000004, 1000006, 1000006,
                                   1000007, 1000012, 1000013, 1000017, 1000019};
    // Ten stamps for nine moves, because entry 0 is the start of the game. They are written last,
    // as recording a move stamps it with the real time.
    for (int i = 0; i <= 9; i++) ArrTempoMossa[i] = stampi[i];
    // Nine moves leave black to play; white is set so that the letters come out in lower case.
    Turno = BIANCO;
}

TEST_F(Tracce, StoriaPartita) {
    RegistraPartita();
    // One total per move, the start not shown. It drops only at the ninth, where exd5 takes a
    // pawn: 68610 - 1024 = 67586.
    const std::string righe =
        "\nCapitale Schierato in Campo\n"
        "68610    68610    68610    68610    68610    68610    68610    68610    67586    "
        "\n\tTempiMosse1   3   2   0   1   5   1   4   2   "
        "\n\tTempoMedioTEVRA millsec";
    struct Caso {
        int colore;
        const char* mosse;
        const char* medie;
    };
    // With a colour given, only that side's moves carry depth and value and only its means are
    // listed. Means are cut, not rounded: black's third is 8 / 3 s, printed as 2666. In double
    // precision, 1.4f times 1000 would fall just below 1400 and be cut to 1399.
    const Caso casi[] = {
        {BIANCO,
         "1.pe2e4 6 11 2.pe7e5  3.cg1f3 6 9 4.cb8c6  5.af1c4 6 4 6.cg8f6  7.re1g1 6 20 "
         "8.pd7d5  9.pe4d5 7 1024 ",
         // 1.4 s is 1400 ms: the product is taken in single precision.
         "1000   1500   1333   1250   1400   "},
        {NERO,
         "1.pe2e4  2.pe7e5 2 -3 3.cg1f3  4.cb8c6 2 5 5.af1c4  6.cg8f6 2 5 7.re1g1  "
         "8.pd7d5 2 1 9.pe4d5  ",
         "3000   1500   2666   3000   "},
        // No colour assigned: every move carries depth and value, and the means
        // start at the seventh move.
        {VUOTO,
         "1.pe2e4 6 11 2.pe7e5 2 -3 3.cg1f3 6 9 4.cb8c6 2 5 5.af1c4 6 4 6.cg8f6 2 5 "
         "7.re1g1 6 20 8.pd7d5 2 1 9.pe4d5 7 1024 ",
         "1250   1400   "},
    };
    for (const Caso& c : casi) {
        // Only the moves and the means depend on the colour; the totals, the times and the
        // castling status are the same in all three cases.
        EXPECT_EQ(Traccia([&] { FileDebugStoriaPartita(c.colore); }),
                  std::string("Storia partita   ") + c.mosse + righe + c.medie +
                      "\n\tStausArrocco = 3\n ")
            << "colour " << c.colore;
    }

    // The letters take the case of the side in Turno at printing time.
    Turno = NERO;
    const std::string testo = Traccia([] { FileDebugStoriaPartita(BIANCO); });
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(testo.rfind("Storia partita   1.Pe2e4 6 11 2.Pe7e5  ", 0), 0u) << testo;
}

TEST_F(Tracce, MediaDeiTempiLimitataDopoUnSaltoDellOrologio) {
    RegistraPartita();
    // The clock jumps before black's move 8 (4,000,000,000 s) and white's move 9
    // (12,000,000 s): black's mean becomes 1,000,000,002 s and white's
    // 2,400,001 s, both past what an int holds in milliseconds.
    ArrTempoMossa[8] = ArrTempoMossa[7] + 4000000000u;
    // Both sums stay below 2^32, the last being 4013000013, so the unsigned stamps do not wrap and
    // the differences are the intended times.
    ArrTempoMossa[9] = ArrTempoMossa[8] + 12000000u;
    const std::string bianco = Traccia([] { FileDebugStoriaPartita(BIANCO); });
    // The means up to move 7 are unchanged. The last would be 2,400,001,000 ms and is held at the
    // largest int.
    EXPECT_NE(bianco.find("TempoMedioTEVRA millsec1000   1500   1333   1250   2147483647   \n"),
              std::string::npos)
        << bianco;
    const std::string nero = Traccia([] { FileDebugStoriaPartita(NERO); });
    EXPECT_NE(nero.find("TempoMedioTEVRA millsec3000   1500   2666   2147483647   \n"), std::string::npos)
        << nero;
    // A float near a billion moves in steps of 64, so the extra 2 seconds are lost. 2400001 is
    // below 2^24 and is held exactly.
    EXPECT_FLOAT_EQ(RetMediaTmp(8), 1.0e9f);
    EXPECT_FLOAT_EQ(RetMediaTmp(9), 2400001.0f);
}

TEST_F(Tracce, StoriaPartitaVuota) {
    InizializzaNuovaPartita();
    // With no moves the headings and the castling status are still written, with nothing between
    // them.
    EXPECT_EQ(Traccia([] { FileDebugStoriaPartita(VUOTO); }),
              "Storia partita   \nCapitale Schierato in Campo\n"
              "\n\tTempiMosse\n\tTempoMedioTEVRA millsec\n\tStausArrocco = 0\n ");
}

TEST_F(Tracce, SenzaFileNienteVieneScritto) {
    RegistraPartita();
    // The list is filled after the game, because playing it uses the same root entries. The
    // routines therefore have moves, pieces and a record to print, and their silence comes from
    // the null stream alone.
    lev = 1;
    NrMosse[1] = 2;
    Mosse[1][1] = structMossa{e1, g1, PZRE, PZVUOTO, ESTARRCORTO, 20};
    Mosse[1][2] = structMossa{52, 36, PZPEDONE, PZVUOTO, 0, 0};
    fp = nullptr;
    // Both standard streams are captured, to show that the output is dropped and not sent to the
    // console instead.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    FileDebugElencoMosseLegali();
    VisualizzaScacchiera();
    VisualizzaArrPezziBia();
    VisualizzaArrPezziNeri();
    for (int colore : {BIANCO, NERO, VUOTO}) FileDebugStoriaPartita(colore);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
