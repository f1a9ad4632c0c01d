// Perft against counts from an independent move generator (queen and knight
// promotions only, as this program knows), the divide split, and the FEN loader.
#include <cstring>
#include <memory>
#include <map>

#include "partita.h"
#include "storiaparita.h"
#include "test_movegen_aiuti.h"

using namespace movegen_test;

namespace {

// One position and the leaf counts expected from it. nodi[d - 1] is the count at depth d, so the
// length of the vector also sets how deep that position is searched; a costly position gets a
// shorter list.
struct CasoPerft {
    const char* nome;
    const char* fen;
    std::vector<unsigned long long> nodi;  // depth 1, 2, ...
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CasoPerft. A failing case is then reported by its name instead of a dump of the object's bytes.
void PrintTo(const CasoPerft& c, std::ostream* os) { *os << c.nome; }

class PerftCount : public PosizioneTest, public ::testing::WithParamInterface<CasoPerft> {};

// Each table row becomes a test of its own, with the process state reset by the fixture before the
// FEN is loaded. The position is loaded once and counted at every depth in turn, so anything a
// shallower count failed to undo can also spoil the deeper ones.
TEST_P(PerftCount, MatchesTheReferenceAtEveryDepth) {
    const CasoPerft& c = GetParam();
    ASSERT_TRUE(CaricaPosizioneFEN(c.fen));
    // The snapshot sorts the piece lists because making and unmaking captures may leave their
    // entries in another order, which is allowed. What must come back is which piece stands on
    // which square.
    const Istantanea prima = Fotografa();
    const int turno = Turno;
    for (std::size_t d = 1; d <= c.nodi.size(); d++)
        EXPECT_EQ(Perft(static_cast<int>(d)), c.nodi[d - 1]) << "depth " << d;
    // The count leaves the position as it found it.
    EXPECT_EQ(Fotografa(), prima);
    // Fotografa masks off the list index kept in the upper bits of each cell, so the comparison
    // above cannot see an index that no longer matches its list. The invariant check is run
    // besides it.
    EXPECT_TRUE(Invarianti());
    EXPECT_EQ(Turno, turno);
    // Ply 1 is the root, with levm1 one below it; a count that returned without stepping back
    // would leave the pair higher.
    EXPECT_EQ(lev, 1);
    EXPECT_EQ(levm1, 0);
}

// Many rows isolate one rule, and depth 1 can be checked by hand. With only b1 attacked, White has
// 5 king moves, 10 moves of the a1 rook, 9 of the h1 rook and both castlings, 26 in all; with d1
// attacked the king keeps 3 moves and long castling goes, leaving 23. In "promotion gives check" 5
// king moves plus a queen and a knight promotion make 7, where counting rook and bishop too would
// give 9. Rows that mirror another with colours swapped must repeat its counts, which tests the
// separate code for each side.
INSTANTIATE_TEST_SUITE_P(
    Posizioni, PerftCount,
    ::testing::ValuesIn(std::vector<CasoPerft>{
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4078017}},
        {"pos3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"pos4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 240, 8549}},
        {"pos4 mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 240, 8549}},
        {"pos5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {42, 1414, 56881}},
        {"pos6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
        {"en passant would expose the king", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", {4, 68, 317, 5850}},
        {"en passant would expose the king, black", "4K3/8/8/8/kpP4R/8/8/8 b - c3 0 1", {4, 68, 317, 5850}},
        {"en passant across a pin on the rank", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138}},
        {"en passant gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", {15, 126, 1928, 13931}},
        {"short castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399}},
        {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418}},
        {"castling rights lost by moves", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826}},
        {"castling prevented by attacks", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509}},
        {"short castling through an attacked f1", "5r2/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", {23, 438, 10661}},
        {"long castling through an attacked d1", "3r4/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", {23, 441, 10875}},
        {"castling out of check", "4r3/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", {4, 88, 2197}},
        {"long castling with only b1 attacked", "1r6/8/2k5/8/8/8/8/R3K2R w KQ - 0 1", {26, 504, 12849}},
        {"castling out of a check by a pawn on d2", "8/8/2k5/8/8/8/3p4/R3K2R w KQ - 0 1", {5, 46, 1250}},
        {"castling out of a check by a pawn on f2", "8/8/2k5/8/8/8/5p2/R3K2R w KQ - 0 1", {5, 46, 1250}},
        {"castling out of a check by a knight", "8/8/2k5/8/8/3n4/8/R3K2R w KQ - 0 1", {4, 64, 1653}},
        {"black castling through an attacked f8", "r3k2r/8/8/8/8/2K5/8/5R2 b kq - 0 1", {23, 438, 10661}},
        {"black castling out of a check by a pawn on d7", "r3k2r/3P4/8/8/8/2K5/8/8 b kq - 0 1", {5, 46, 1250}},
        {"black castling out of a check by a pawn on f7", "r3k2r/5P2/8/8/8/2K5/8/8 b kq - 0 1", {5, 46, 1250}},
        {"rook captured on h1", "r3k2r/8/8/8/8/6n1/8/R3K2R b KQkq - 0 1", {32, 637, 18095}},
        {"rooks captured on their corners", "r3k2r/6B1/8/8/8/8/1b6/R3K2R w KQkq - 0 1", {33, 924, 27385}},
        {"promotions with and without capture", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", {18, 285, 4743}},
        {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {7, 95, 903, 12607}},
        {"promotion gives check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {7, 32, 305, 1723}},
        {"knight promotion gives check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", {4, 19, 158, 770, 9434}},
        {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", {2, 6, 13, 63, 348}},
        {"stalemate and checkmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", {8, 22, 181, 666, 6285}},
        {"stalemate and checkmate, black", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {37, 183, 6559}},
    }));

class PerftTool : public PosizioneTest {};

// The divide gives one branch per legal root move, holding the nodes below it, so at depth 1 each
// branch counts 1. In the d6 case a king move leaves Black 5 king moves and d5d4, 6 in all. After
// e5d6 the pawn on d5 is gone and e7 is covered, leaving 4; after e5e6 the squares d7 and f7 are
// covered, leaving 3 king moves and d5d4, again 4.
TEST_F(PerftTool, PerftDivideSplitsByLegalRootMove) {
    const struct {
        const char* fen;
        int depth;
        std::map<std::string, unsigned long long> rami;
    } casi[] = {
        // b5xc6 en passant would open the rank to the rook.
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", 1, {{"a5a4", 1}, {"a5a6", 1}, {"a5b6", 1}, {"b5b6", 1}}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 2,
         {{"e1d1", 6}, {"e1d2", 6}, {"e1e2", 6}, {"e1f1", 6}, {"e1f2", 6}, {"e5d6", 4}, {"e5e6", 4}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(CaricaPosizioneFEN(c.fen));
        std::map<std::string, unsigned long long> rami;
        // Adding rather than assigning makes a move listed twice show up as a doubled count, where
        // an assignment would hide it.
        for (const PerftRamo& r : PerftDivisa(c.depth)) rami[DaMossaACoordinate(r.Mossa)] += r.Nodi;
        EXPECT_EQ(rami, c.rami);
    }
    ASSERT_TRUE(CaricaPosizioneFEN(KIWIPETE));
    unsigned long long somma = 0;
    std::map<std::string, int> testi;
    // The totals must agree with the kiwipete row above: 2039 nodes at depth 2, split over 48 root
    // moves. The map's size counts distinct texts, so a missing move lowers it, while a repeated
    // one shows in the sum.
    for (const PerftRamo& r : PerftDivisa(2)) {
        somma += r.Nodi;
        testi[DaMossaACoordinate(r.Mossa)]++;
    }
    EXPECT_EQ(somma, 2039u);
    EXPECT_EQ(testi.size(), 48u);
}

// White is to move and the rook on e1 already attacks the king on e8. CaricaPosizioneFEN refuses
// this position, hence the other loader. The count must be 0 and the divide empty, not a count of
// White's ordinary moves.
TEST_F(PerftTool, PerftOfAPositionWhereAKingCanBeTakenIsZero) {
    ASSERT_TRUE(CaricaPosizioneProva("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"));
    EXPECT_EQ(Perft(1), 0u);
    EXPECT_TRUE(PerftDivisa(1).empty());
}

class FenLoad : public PosizioneTest {};

// Both ways of reaching the start position must leave equal state. The new game's state is copied
// by value first, then the process state is reset so that nothing of it can help the loader.
TEST_F(FenLoad, StartPositionIsBuiltLikeANewGame) {
    InizializzaNuovaPartita();
    const StatoPosizione nuova = Globali.Posizione;
    // Zeroed here and again after the load, so that what either path wrote in this entry cannot
    // decide the comparison of the histories.
    ArrTempoMossa[0] = 0;
    const StoriaPartita storiaNuova = Globali.Storia;
    ReimpostaStatoProcesso();
    // Set to the wrong side on purpose: the check on Turno below then passes only if the loader
    // sets it.
    Turno = NERO;
    ASSERT_TRUE(CaricaPosizioneFEN(FENINIZIALE));
    // The same board, lists and record as a new game, and Turno set.
    EXPECT_EQ(Turno, BIANCO);
    EXPECT_TRUE(Globali.Posizione == nuova);
    ArrTempoMossa[0] = 0;
    EXPECT_TRUE(Globali.Storia == storiaNuova);
    EXPECT_EQ(ColoreProgramma, VUOTO);
    EXPECT_EQ(ArrInfoArrocco[1], 0);
    EXPECT_EQ(lev, 1);
    EXPECT_EQ(levm1, 0);
    EXPECT_EQ(Z[0], 0);
    // With no en-passant square in the FEN there is no double step to record, so the move before
    // ply 1 is the blank record.
    EXPECT_EQ(Mosse[0][0], structMossa{});
}

// A set bit in the word means a right that is lost: 1 White short, 2 White long, 4 Black short, 8
// Black long. "Kq" therefore gives 2 | 4, and "-" gives 15. In the last row the white king stands
// on d1, so both white rights go and the word is 3 although the field claims all four.
TEST_F(FenLoad, CastlingFieldGivesTheLostRights) {
    const struct {
        const char* fen;
        int parola;
    } casi[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 2 | 4},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", 1 | 8},
        // A right whose rook or king is not at home cannot be used.
        {"r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4},
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 3},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(CaricaPosizioneFEN(c.fen));
        EXPECT_EQ(ArrInfoArrocco[1], c.parola);
        // The word is kept both for ply 1 and in the game history, and the two must agree, since a
        // search from the game's position copies the history's word into ply 1.
        EXPECT_EQ(StoriaStausArrocco(), c.parola);
    }
}

// A FEN names the square the pawn passed over, but the generator works from the parent move. The
// loader has to rebuild that move: d6 with White to move becomes d7 to d5, and e3 with Black to
// move becomes e2 to e4. It must stand both before ply 1 and as the first move of the history.
TEST_F(FenLoad, EnPassantSquareBecomesTheParentDoubleStep) {
    const struct {
        const char* fen;
        structMossa padre;
    } casi[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {d7, d5, PZPEDONE, PZVUOTO, 0, 0}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {e2, e4, PZPEDONE, PZVUOTO, 0, 0}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(CaricaPosizioneFEN(c.fen));
        EXPECT_EQ(std::memcmp(&Mosse[0][0], &c.padre, sizeof c.padre), 0);
        EXPECT_EQ(std::memcmp(StoriaMossa(0), &c.padre, sizeof c.padre), 0);
        EXPECT_EQ(Turno, TurnoPartita);
    }
}

// The refused FENs follow one another without a reload, and each is compared with the same copy of
// the whole engine state. A refusal must therefore come before anything is changed, or put
// everything back.
TEST_F(FenLoad, RefusalSaysWhyAndLeavesTheGameAlone) {
    const struct {
        const char* fen;
        const char* perche;  // part of the reason given
    } rifiutate[] = {
        {"", "unreadable FEN"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "unreadable FEN"},            // seven ranks
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "unreadable FEN"},  // nine
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unreadable FEN"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unreadable FEN"},     // short rank
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unreadable FEN"},   // long rank
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "piece letter 'X'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move x"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1", "castling field"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling field"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1", "unreadable FEN"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "move counter"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 7", "unreadable FEN"},
        // Readable, but no double step explains the en-passant square.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", "follows no double step"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "follows no double step"},     // no pawn on d5
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d5 0 1", "follows no double step"},    // wrong rank
        {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "follows no double step"},  // d7 not left
        // Positions the program cannot play.
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "pawn on the first or last rank"},
        {"4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/4K3 w - - 0 1", "white has 25 pieces"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "white has 0 kings"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "white has 2 kings"},
        {"8/8/8/8/8/8/8/4K3 b - - 0 1", "black has 0 kings"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "side not to move is in check"},
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "side not to move is in check"},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1 extra", "unreadable FEN"},
    };
    ASSERT_TRUE(CaricaPosizioneFEN(KIWIPETE));
    ArrValMax[3] = 77;  // state no loader would leave, to see it kept
    const auto prima = std::make_unique<StatoMotore>(Globali);
    for (const auto& c : rifiutate) {
        SCOPED_TRACE(c.fen);
        std::string errore;
        EXPECT_FALSE(CaricaPosizioneFEN(c.fen, &errore));
        // Searching for part of the text leaves the rest of the message free to change; an empty
        // message fails, since each expected part has some text.
        EXPECT_NE(errore.find(c.perche), std::string::npos) << errore;
        EXPECT_TRUE(Globali == *prima);
    }
}

// The counterpart of the refusals above: a king in check is fine when its own side is to move,
// whether a rook or a pawn gives the check.
TEST_F(FenLoad, CheckOnlyOfTheSideToMoveIsAccepted) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/4r1K1 w - - 0 1", "4k3/3P4/8/8/8/8/8/4K3 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        std::string errore;
        EXPECT_TRUE(CaricaPosizioneFEN(fen, &errore)) << errore;
        EXPECT_TRUE(Invarianti());
    }
}

// VerificaInvarianti is given a word of lost rights, so 0 claims that all four still stand and
// needs both kings and all four rooks at home.
TEST_F(FenLoad, InvariantCheckKnowsWhereCastlingRightsNeedTheirPieces) {
    ASSERT_TRUE(CaricaPosizioneFEN("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    EXPECT_TRUE(VerificaInvarianti(0));
    // Each right in turn loses its rook, then the king goes: the word must say so.
    const struct {
        int casa;
        // The bits that must be set once the piece has left its square. A rook costs one right; a
        // king costs both of its side, 1 | 2 = 3 for e1 and 4 | 8 = 12 for e8.
        int bitsNecessari;
    } casi[] = {{h1, 1}, {a1, 2}, {h8, 4}, {a8, 8}, {e1, 3}, {e8, 12}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.casa);
        // Loaded afresh for each case, because the one before left a piece displaced.
        ASSERT_TRUE(CaricaPosizioneFEN("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
        // Move the piece to an empty square, lists kept true.
        const int da = c.casa, a = da == e1 ? f2 : da == e8 ? f7 : da ^ 8;
        // A cell holds the piece's list index above its low four bits, and a list entry holds the
        // square in the same place above the piece type. Only the square changes, so the entry is
        // rewritten and the cell is carried over as it is. For a rook, da ^ 8 is the neighbouring
        // rank on the same file: h1 goes to h2, a8 to a7.
        const int cella = Sc_P_C_CodP[da];
        int* lista = (cella & CASCOLORENERO) ? ArrPezziNeri : ArrPezziBia;
        lista[cella >> 4] = (a << 4) | (cella & 7);
        Sc_P_C_CodP[a] = cella;
        Sc_P_C_CodP[da] = CASVUOTO;
        std::string errore;
        EXPECT_FALSE(VerificaInvarianti(0, &errore));
        EXPECT_NE(errore.find("castling right"), std::string::npos) << errore;
        // Marking just these rights as lost is enough: the other side's, and the other rook's when
        // a rook moved, are still claimed and must still be accepted.
        EXPECT_TRUE(VerificaInvarianti(c.bitsNecessari));
    }
}

}  // namespace
