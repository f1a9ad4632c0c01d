// The input reader of the dialogue, alone on in-memory input.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "lettoreinput.h"

namespace {

// The reader over `testo` (NUL bytes included).
struct Ingresso {
    // The text is copied first and the stream opened on the member, because fmemopen reads from
    // the buffer it is given, which must live as long as the stream. The explicit size lets NUL
    // bytes through as data.
    explicit Ingresso(const std::string& t) : testo(t) {
        file = fmemopen(testo.data(), testo.size(), "r");
    }
    // The stream is closed here, before the member it reads from is destroyed.
    ~Ingresso() { std::fclose(file); }
    std::string testo;
    std::FILE* file;
};

std::vector<std::string> Parole(const std::string& testo) {
    Ingresso in(testo);
    LettoreInput l(in.file);
    std::vector<std::string> v;
    for (std::string p; l.Parola(p);) v.push_back(p);
    return v;
}

std::vector<std::string> Righe(const std::string& testo) {
    Ingresso in(testo);
    LettoreInput l(in.file);
    std::vector<std::string> v;
    for (std::string r; l.Riga(r);) v.push_back(r);
    return v;
}

using Lista = std::vector<std::string>;

TEST(Lettore, WordsAreSplitOnAnyBlankAndNeverCut) {
    const std::string lunga(300, 'x');
    EXPECT_EQ(Parole(""), Lista{});
    EXPECT_EQ(Parole(" \t\r\n\v\f "), Lista{});
    // "\r\n" counts as two blanks in a row and yields no empty word between them.
    EXPECT_EQ(Parole("new\te2e4\r\nquit"), (Lista{"new", "e2e4", "quit"}));
    EXPECT_EQ(Parole(lunga + " go"), (Lista{lunga, "go"}));
    // A NUL ends the word; the rest of it is dropped.
    EXPECT_EQ(Parole(std::string("e2e4\0zz go", 10)), (Lista{"e2e4", "go"}));
}

TEST(Lettore, LinesComeWithoutTheirEnd) {
    EXPECT_EQ(Righe(""), Lista{});
    // An empty line is a line of its own, and the last one counts even without a newline.
    EXPECT_EQ(Righe("xboard\n\nsd 5\nquit"), (Lista{"xboard", "", "sd 5", "quit"}));
    // The length 18 is needed because a std::string built from the bare literal would stop at the
    // NUL. The rest of that line is dropped, and reading goes on with "new".
    EXPECT_EQ(Righe(std::string("usermove\0e2e4\nnew\n", 18)), (Lista{"usermove", "new"}));
}

// A sign is consumed only together with a digit: "- 5" leaves "-" and "+go" stays whole. Values
// out of range stop at INT_MAX or INT_MIN, with all their digits consumed.
TEST(Lettore, AnIntegerOnlyWhereTheNextWordStartsWithOne) {
    const struct {
        const char* testo;
        bool letto;
        int valore;
        const char* poi;  // the next word read after it
    } casi[] = {
        {" 7 go", true, 7, "go"},
        {"+12x", true, 12, "x"},
        {"-3", true, -3, ""},
        {"99999999999 go", true, INT_MAX, "go"},
        {"-99999999999", true, INT_MIN, ""},
        {"x5", false, 0, "x5"},
        {"- 5", false, 0, "-"},
        {"+go", false, 0, "+go"},
        {"   ", false, 0, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        Ingresso in(c.testo);
        LettoreInput l(in.file);
        int v = 0;
        EXPECT_EQ(l.Intero(v), c.letto);
        if (c.letto) {
            EXPECT_EQ(v, c.valore);
        }
        // Starts empty, which is what the cases with nothing left to read expect.
        std::string poi;
        l.Parola(poi);
        EXPECT_EQ(poi, c.poi);
    }
}

TEST(Lettore, FirstWordOfALineAndTheIntegerAfterIt) {
    std::size_t dopo = 0;
    EXPECT_EQ(PrimaParola("  sd \t 6 7", dopo), "sd");
    int v = 0;
    // dopo comes from the PrimaParola call on the same line of text, so that call must go first.
    // Of "6 7" the first integer is taken.
    EXPECT_TRUE(InteroNelResto("  sd \t 6 7", dopo, v));
    EXPECT_EQ(v, 6);
    EXPECT_EQ(PrimaParola("sd", dopo), "sd");
    EXPECT_FALSE(InteroNelResto("sd", dopo, v));
    EXPECT_EQ(PrimaParola("sd x 5", dopo), "sd");
    // The integer must come next: "x" is not skipped to reach the 5.
    EXPECT_FALSE(InteroNelResto("sd x 5", dopo, v));
    EXPECT_EQ(PrimaParola(" \t ", dopo), "");
}

}  // namespace
