// The engine interface over the engine's entry points.
#include "motore.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "generapseudo.h"
#include "insiemi.h"
#include "interfacciamento.h"
#include "mossaavversario.h"
#include "mossaprogramma.h"
#include "partita.h"
#include "perft.h"
#include "posizionefen.h"
#include "ricerca.h"
#include "ricercaforte.h"
#include "storiaparita.h"
#include "utility.h"
#include "varesterne.h"
#include "xxx.h"

namespace tevra {

static_assert(MAX_PERFT_DEPTH == PERFTMAXPROFONDITA);

// What the interface keeps beside the engine's own state: where the game's
// counters started, and the position of every half-move for repetitions.
struct GameRecord {
    int startHalfmoves = 0;
    int startFullmove = 1;
    int startSide = BIANCO;
    std::vector<std::string> positionKeys;  // entry i: the position after half-move i
};

struct EngineState {
    StatoMotore engine;
    GameRecord record;
};

namespace {

GameRecord gameRecord;

// The bit sets of the generators are derived from the piece lists; every
// search rebuilds them at its start, as it rebuilds the positional balance
// per ply, so a restored engine only needs the former made to match again.
void PutBack(const StatoMotore& saved) {
    Globali = saved;
    CostruisciInsiemi();
}

// Runs `query` on the engine, then puts the engine back as it was: the
// legality search moves the ordering squares and may reorder the piece lists,
// and the program's later choices depend on both.
template <class Query>
auto Preserving(Query query) {
    const auto saved = std::make_unique<StatoMotore>(Globali);
    struct Restore {
        const StatoMotore& saved;
        ~Restore() { PutBack(saved); }
    } restore{*saved};
    return query();
}

std::vector<structMossa> LegalRecords() {
    return Preserving([] {
        ElencaMosseLegali();
        return std::vector<structMossa>(&Mosse[1][1], &Mosse[1][1] + NrMosse[1]);
    });
}

// The square an en-passant capture of the side to move lands on, when one is
// legal; -1 otherwise. The legal moves are listed only after a double step
// beside a pawn that could take it.
int LegalEnPassantSquare() {
    const structMossa last = StoriaUltimaMossa();
    if ((last.CodPMosso & 7) != PZPEDONE || std::abs(last.CasDest - last.CasPart) != 16) return -1;
    const int pawn = TurnoPartita == BIANCO ? PEDONEBIANCO : PEDONENERO;
    const int file = last.CasDest % 8;
    bool beside = false;
    for (int side : {-1, 1})
        if (file + side >= 0 && file + side < 8) {
            const int cell = Sc_P_C_CodP[last.CasDest + side];
            beside = beside || (cell != CASVUOTO && (cell & 0xF) == pawn);
        }
    if (!beside) return -1;
    for (const structMossa& m : LegalRecords())
        if (m.EstMossa == ESTENPASS) return m.CasDest;
    return -1;
}

std::string PositionKey() { return CampiPosizioneFEN(LegalEnPassantSquare()); }

void BeginRecord(int halfmoves, int fullmove) {
    gameRecord = GameRecord{halfmoves, fullmove, TurnoPartita, {PositionKey()}};
}

void RecordMovePlayed() {
    // Positions reached behind the interface's back are not known: the list
    // starts again from here.
    if (gameRecord.positionKeys.size() != static_cast<std::size_t>(StoriaNrMosse()))
        gameRecord.positionKeys.clear();
    gameRecord.positionKeys.push_back(PositionKey());
}

std::string WordOf(const structMossa& m) { return DaMossaAStringa(m, MODECOORD); }

Phase PhaseOf(int fase) {
    switch (fase) {
        case FSMEDIOG: return Phase::Middlegame;
        case FSFINALE: return Phase::Endgame;
        default: return Phase::Opening;
    }
}

// The report of the search just run for the game's position; the root list
// Mosse[1] holds the legal moves with their values.
SearchReport Report(unsigned long long movesBefore, std::chrono::steady_clock::duration took) {
    SearchReport r;
    r.found = NrMosse[1] > 0;
    r.depth = level;
    r.phase = PhaseOf(faseGioco);
    r.movesMade = ContaMosseRicerca - movesBefore;
    r.seconds = std::chrono::duration<double>(took).count();
    for (int i = 1; i <= NrMosse[1]; i++) r.root.push_back({WordOf(Mosse[1][i]), Mosse[1][i].ValoreNodo});
    return r;
}

// The shape of a move word: the refusal, or None with the from and to squares.
MoveRefusal Shape(const std::string& word, const MoveWordOptions& options, int& from, int& to) {
    if (word.size() != 4 && word.size() != 5) return MoveRefusal::Malformed;
    from = DaCoordinateACasa(word[0], word[1]);
    to = DaCoordinateACasa(word[2], word[3]);
    if (from < 0 || to < 0) return MoveRefusal::Malformed;
    if (word.size() == 4) return MoveRefusal::None;
    // A fifth letter only on a pawn's step to the last rank.
    const char letter = word[4];
    const int cell = Sc_P_C_CodP[from];
    const bool pawn = cell != CASVUOTO && (cell & 7) == PZPEDONE;
    const int rank = to >> 3;
    if (std::string("qrbn").find(letter) == std::string::npos || !pawn || (rank != 0 && rank != 7))
        return MoveRefusal::Malformed;
    if (options.promotionLetters.find(letter) == std::string::npos) return MoveRefusal::UnsupportedPromotion;
    return MoveRefusal::None;
}

const char* ReasonOf(MoveRefusal refusal) {
    switch (refusal) {
        case MoveRefusal::Malformed: return "malformed move";
        case MoveRefusal::UnsupportedPromotion:
            return "illegal move (the program promotes to a queen or a knight only)";
        case MoveRefusal::Illegal: return "illegal move";
        default: return "";
    }
}

// The pieces left cannot mate: both sides' (side -1), or BIANCO's or NERO's
// pieces alone.
bool InsufficientMaterial(int side = -1) {
    int knights = 0;
    int bishops = 0;
    int bishopSquareColours = 0;  // bit 0 light, bit 1 dark
    for (int square = 0; square < NUMEROCASE; square++) {
        const int cell = Sc_P_C_CodP[square];
        if (cell == CASVUOTO) continue;
        if (side >= 0 && ((cell & CASCOLORENERO) ? NERO : BIANCO) != side) continue;
        switch (cell & 7) {
            case PZRE: break;
            case PZCAVALLO: knights++; break;
            case PZALFIERE:
                bishops++;
                bishopSquareColours |= 1 << ((square / 8 + square % 8) & 1);
                break;
            default: return false;  // a pawn, rook or queen can still mate
        }
    }
    if (knights > 0) return knights == 1 && bishops == 0;
    return bishops == 0 || bishopSquareColours != 3;
}

}  // namespace

void StartEngine(std::FILE* dialogue) {
    ReimpostaStatoProcesso();
    FileUscita = dialogue;
    NewGame();
}

void NewGame() {
    InizializzaNuovaPartita();
    BeginRecord(0, 1);
}

bool LoadFen(const std::string& fen, std::string* reason) {
    if (!CaricaPosizioneFEN(fen, reason)) return false;
    // The loader has checked the counters for form; absent they start the game.
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    const int halfmoves = fields.size() > 4 ? std::stoi(fields[4]) : 0;
    const int fullmove = fields.size() > 5 ? std::max(1, std::stoi(fields[5])) : 1;
    BeginRecord(halfmoves, fullmove);
    return true;
}

std::string Fen() { return ScriviFEN(LegalEnPassantSquare(), HalfmoveClock(), FullmoveNumber()); }

int HalfmoveClock() {
    int clock = gameRecord.startHalfmoves;
    for (int i = 1; i <= StoriaNrMosse(); i++) {
        const structMossa* m = StoriaMossa(i);
        clock = (m->CodPMosso & 7) == PZPEDONE || m->CodPCatt != PZVUOTO ? 0 : clock + 1;
    }
    return clock;
}

int FullmoveNumber() {
    return gameRecord.startFullmove + (StoriaNrMosse() + (gameRecord.startSide == NERO ? 1 : 0)) / 2;
}

std::string CanonicalMove(const std::string& word, const MoveWordOptions& options) {
    int from, to;
    if (Shape(word, options, from, to) != MoveRefusal::None) return {};
    const std::vector<std::string> legal = LegalMoves();
    for (const std::string& candidate : {word, word + 'q'})
        if (std::binary_search(legal.begin(), legal.end(), candidate)) return candidate;
    return {};
}

PlayResult PlayMove(const std::string& word, const MoveWordOptions& options) {
    PlayResult result;
    int from, to;
    result.refusal = Shape(word, options, from, to);
    if (result.refusal == MoveRefusal::None) {
        // The intake takes its words for the opponent of a program colour it
        // would otherwise claim: force mode keeps it from doing so.
        const int forceMode = ForceMode;
        const int programColour = ColoreProgramma;
        ForceMode = TRUE;
        // Rook and bishop promotions are the opponent's only, taken on request.
        const bool under = word.size() == 5 && (word[4] == 'r' || word[4] == 'b');
        const bool played = (under ? SeLegaleEseguiSottopromozione(word.c_str())
                                   : SeLegaleEseguiMossaAvversario(word.c_str())) != FALSE;
        ForceMode = forceMode;
        ColoreProgramma = programColour;
        if (!played) result.refusal = MoveRefusal::Illegal;
    }
    if (result.refusal != MoveRefusal::None) {
        result.reason = ReasonOf(result.refusal);
        return result;
    }
    result.played = true;
    result.move = WordOf(StoriaUltimaMossa());
    RecordMovePlayed();
    return result;
}

std::vector<std::string> LegalMoves() {
    std::vector<std::string> words;
    for (const structMossa& m : LegalRecords()) words.push_back(WordOf(m));
    std::sort(words.begin(), words.end());
    return words;
}

std::string San(const std::string& word) {
    const std::string move = CanonicalMove(word);
    if (move.empty()) return {};
    return Preserving([&move] {
        ElencaMosseLegali();
        const std::vector<structMossa> legal(&Mosse[1][1], &Mosse[1][1] + NrMosse[1]);
        int index = 0;
        while (WordOf(legal[index]) != move) index++;
        const structMossa& m = legal[index];
        const auto square = [](int s) { return std::string{static_cast<char>('a' + s % 8), static_cast<char>('8' - s / 8)}; };
        const auto letter = [](const structMossa& x) { return "QPBRNK"[x.CodPMosso & 7]; };
        const bool capture = m.CodPCatt != PZVUOTO || m.EstMossa == ESTENPASS;

        std::string san;
        if (m.EstMossa == ESTARRCORTO) {
            san = "O-O";
        } else if (m.EstMossa == ESTARRLUNGO) {
            san = "O-O-O";
        } else if ((m.CodPMosso & 7) == PZPEDONE) {
            if (capture) san = std::string{square(m.CasPart)[0], 'x'};
            san += square(m.CasDest);
            if (m.EstMossa == ESTPROMDONNA) san += "=Q";
            if (m.EstMossa == ESTPROMCAV) san += "=N";
        } else {
            san = letter(m);
            // The origin's file, else its rank, else both, when another piece
            // of the same kind can go there too.
            bool clash = false, sameFile = false, sameRank = false;
            for (const structMossa& o : legal) {
                if (letter(o) != letter(m) || o.CasDest != m.CasDest || o.CasPart == m.CasPart) continue;
                clash = true;
                sameFile |= o.CasPart % 8 == m.CasPart % 8;
                sameRank |= o.CasPart / 8 == m.CasPart / 8;
            }
            const std::string from = square(m.CasPart);
            if (clash) san += !sameFile ? from.substr(0, 1) : !sameRank ? from.substr(1) : from;
            if (capture) san += 'x';
            san += square(m.CasDest);
        }
        GiocaMossaRadice(index + 1);
        if (InCheck()) san += LegalRecords().empty() ? '#' : '+';
        return san;
    });
}

bool WhiteToMove() { return TurnoPartita == BIANCO; }

bool HasMatingMaterial(bool white) { return !InsufficientMaterial(white ? BIANCO : NERO); }

// ScaccoNeri: a black piece attacks the white king; ScaccoBianchi the other way round.
bool InCheck() { return (TurnoPartita == BIANCO ? ScaccoNeri() : ScaccoBianchi()) != FALSE; }

GameStatus Status() {
    if (LegalRecords().empty()) return InCheck() ? GameStatus::Checkmate : GameStatus::Stalemate;
    if (InsufficientMaterial()) return GameStatus::DrawInsufficientMaterial;
    const auto& keys = gameRecord.positionKeys;
    if (!keys.empty() && std::count(keys.begin(), keys.end(), keys.back()) >= 3) return GameStatus::DrawThreefold;
    if (HalfmoveClock() >= 100) return GameStatus::DrawFiftyMove;
    return GameStatus::Playing;
}

const char* StatusName(GameStatus status) {
    switch (status) {
        case GameStatus::Playing: return "playing";
        case GameStatus::Checkmate: return "checkmate";
        case GameStatus::Stalemate: return "stalemate";
        case GameStatus::DrawThreefold: return "draw by threefold repetition";
        case GameStatus::DrawFiftyMove: return "draw by the fifty-move rule";
        case GameStatus::DrawInsufficientMaterial: return "draw by insufficient material";
    }
    return "?";
}

SearchReport PlayProgramMove() {
    const unsigned long long before = ContaMosseRicerca;
    const auto start = std::chrono::steady_clock::now();
    char word[16] = {};
    const bool found = GeneraEdEseguiMossaProgramma(word) != FALSE;
    SearchReport r = Report(before, std::chrono::steady_clock::now() - start);
    r.found = found;
    if (found) {
        r.move = word;
        r.value = ValoreUltimaMossaTevra;
        RecordMovePlayed();
    }
    return r;
}

SearchReport Analyse() {
    Turno = TurnoPartita;
    ImpostaFaseEProfondita();
    const unsigned long long before = ContaMosseRicerca;
    const auto start = std::chrono::steady_clock::now();
    RicorsioneManager();
    return Report(before, std::chrono::steady_clock::now() - start);
}

int ProgramDepth() {
    return Preserving([] {
        ImpostaFaseEProfondita();
        return level;
    });
}

RootMoveUnderSearch CurrentRootMove() {
    // The walk keeps its ply in a register; the root list and its index are
    // the tables'. Moves found illegal have left the list, so the index counts
    // the legal ones tried.
    if (NrMosse[1] < 1) return {};
    const int i = std::clamp(Z[1], 1, NrMosse[1]);
    return {WordOf(Mosse[1][i]), i};
}

namespace {

std::vector<std::string> rootMovesAllowed;

// Drops the root moves not named, unless that would drop them all.
void KeepRootMovesAllowed() {
    auto named = [](const structMossa& m) {
        return std::find(rootMovesAllowed.begin(), rootMovesAllowed.end(), WordOf(m)) != rootMovesAllowed.end();
    };
    if (std::none_of(&Mosse[1][1], &Mosse[1][NrMosse[1] + 1], named)) return;
    int kept = 0;
    for (int i = 1; i <= NrMosse[1]; i++)
        if (named(Mosse[1][i])) Mosse[1][++kept] = Mosse[1][i];
    NrMosse[1] = kept;
}

}  // namespace

LimitedSearchReport PlayProgramMoveWithin(const SearchLimits& limits) {
    rootMovesAllowed = limits.rootMoves;
    FiltroRadice = limits.rootMoves.empty() ? nullptr : KeepRootMovesAllowed;
    ControlloRicerca = limits.abandon;
    const unsigned long long before = ContaMosseRicerca;
    const auto start = std::chrono::steady_clock::now();
    const EsitoRicerca e = CercaMossaProgramma(limits.depth);
    const auto took = std::chrono::steady_clock::now() - start;
    FiltroRadice = nullptr;
    ControlloRicerca = nullptr;

    LimitedSearchReport r;
    r.abandoned = e.abbandonata;
    r.depth = e.profondita;
    r.phase = PhaseOf(faseGioco);
    r.movesMade = ContaMosseRicerca - before;
    r.seconds = std::chrono::duration<double>(took).count();
    if (r.abandoned || e.nrMosse == 0) return r;
    static_cast<SearchReport&>(r) = Report(before, took);
    r.abandoned = false;
    r.score = ScoreOf(e.valorePosizione, e.mattoInPly);
    char word[16] = {};
    GiocaMossaScelta(limits.programPick ? TRUE : FALSE, word);
    r.move = word;
    r.value = ValoreUltimaMossaTevra;
    RecordMovePlayed();
    return r;
}

Score ScoreOf(int value, int matePly) {
    if (matePly != 0) {
        const long long plies = matePly < 0 ? -static_cast<long long>(matePly) : matePly;
        const long long moves = (plies + 1) / 2;
        return {true, matePly > 0 ? moves : -moves};
    }
    return {false, static_cast<long long>(value) * 100 / VALOREBASEPEDONE};
}

namespace {

// The keys of the game's positions since its last pawn move or capture,
// the position to move last.
std::vector<std::uint64_t> KeysSinceIrreversible() {
    const auto& keys = gameRecord.positionKeys;
    const std::size_t n = std::min(keys.size(), static_cast<std::size_t>(HalfmoveClock()) + 1);
    std::vector<std::uint64_t> out;
    for (std::size_t i = keys.size() - n; i < keys.size(); i++) out.push_back(ChiaveDaCampiFEN(keys[i]));
    return out;
}

constexpr int CENTIPAWN_UNITS_NUM = VALOREBASEPEDONE;  // engine units per 100 centipawns

int Units(int centipawns) { return static_cast<int>(static_cast<long long>(centipawns) * CENTIPAWN_UNITS_NUM / 100); }

Score StrongScore(int value) {
    if (value > VALOREMATTOFORTE - 1000) return ScoreOf(value, VALOREMATTOFORTE - value);
    if (value < -(VALOREMATTOFORTE - 1000)) return ScoreOf(value, -(VALOREMATTOFORTE + value));
    return ScoreOf(value, 0);
}

}  // namespace

StrongReport StrongSearch(const StrongLimits& limits) {
    LimitiForte l;
    l.profondita = std::clamp(limits.depth, 0, MAX_SEARCH_DEPTH - 1);
    l.nodi = limits.nodes;
    l.hashMB = static_cast<std::size_t>(std::max(1, limits.hashMB));
    l.abbandona = limits.abandon;
    if (limits.moveSeconds > 0) {
        l.secondiMorbidi = l.secondiDuri = limits.moveSeconds;
    } else if (limits.clockSeconds > 0) {
        ClockLimits clock;
        clock.time = std::llround(limits.clockSeconds * 1000);
        clock.increment = std::llround(std::max(0.0, limits.incrementSeconds) * 1000);
        clock.movesToGo = limits.movesToGo;
        const TimeBudget budget = PlanTime(clock, 0);
        l.secondiMorbidi = static_cast<double>(budget.target) / 1000;
        l.secondiDuri = static_cast<double>(budget.hard) / 1000;
    }
    l.storia = KeysSinceIrreversible();
    l.semimosse = HalfmoveClock();
    if (limits.noise > 0) {
        l.rumore = Units(limits.noise);
        l.sale = static_cast<std::uint32_t>(NumeroCasuale());
    }
    l.radiceEsatta = limits.pickMargin > 0 || limits.exactRoot;

    const auto start = std::chrono::steady_clock::now();
    const EsitoForte e = RicercaForte(l);
    StrongReport r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.found = e.nrMosse > 0;
    r.depth = e.profondita;
    r.phase = PhaseOf(faseGioco);
    r.movesMade = e.nodi;
    r.stopped = e.interrotta;
    for (const MossaValutata& m : e.radice) r.root.push_back({WordOf(m.mossa), m.valore});
    if (!r.found) return r;
    std::size_t chosen = 0;
    if (limits.pickMargin > 0 && e.radice.size() > 1) {
        // Weighted by how near the best each move is: the best most often.
        const long long window = Units(limits.pickMargin);
        std::vector<long long> weights;
        long long total = 0;
        for (const MossaValutata& m : e.radice) {
            const long long behind = static_cast<long long>(e.valore) - m.valore;
            if (behind > window) break;
            weights.push_back(window - behind + 1);
            total += weights.back();
        }
        long long x = NumeroCasuale() % total;
        while (x >= weights[chosen]) x -= weights[chosen++];
    }
    r.move = WordOf(e.radice[chosen].mossa);
    r.value = e.radice[chosen].valore;
    r.score = StrongScore(r.value);
    return r;
}

Score StrongRootScore(int value) { return StrongScore(value); }

StrongReport PlayStrongMove(const StrongLimits& limits) {
    StrongReport r = StrongSearch(limits);
    if (r.found) PlayMove(r.move);
    return r;
}

void ClearStrongTable() { SvuotaTabellaForte(); }

void SeedRandom(unsigned int seed) { ImpostaSemeCasuale(seed); }

LimitedSearchReport PlayLevelMove(const Level& level, const StrongLimits& strong, const SearchLimits& ownLimits) {
    if (level.own) return PlayProgramMoveWithin(ownLimits);
    StrongLimits s = strong;
    if (level.depth > 0) s.depth = s.depth > 0 ? std::min(s.depth, level.depth) : level.depth;
    // Without a clock or any budget, a fixed one, so the level answers.
    if (s.depth == 0 && s.nodes == 0 && s.moveSeconds == 0 && s.clockSeconds == 0) s.nodes = level.nodes;
    s.noise = level.noise;
    s.pickMargin = level.pickMargin;
    const StrongReport sr = PlayStrongMove(s);
    LimitedSearchReport r;
    static_cast<SearchReport&>(r) = sr;
    r.score = sr.score;
    return r;
}

Snapshot TakeSnapshot() { return {std::make_shared<const EngineState>(EngineState{Globali, gameRecord})}; }

void RestoreSnapshot(const Snapshot& snapshot) {
    PutBack(snapshot.state->engine);
    gameRecord = snapshot.state->record;
}

namespace {

// Perft starts at ply 1 below the game's last move, with the game's castling word.
template <class Count>
auto FromGamePosition(Count count) {
    return Preserving([&] {
        Mosse[0][0] = StoriaUltimaMossa();
        Z[0] = 0;
        ArrInfoArrocco[1] = StoriaStausArrocco();
        Turno = TurnoPartita;
        lev = 1;
        levm1 = 0;
        return count();
    });
}

}  // namespace

unsigned long long Perft(int depth) {
    return FromGamePosition([&] { return ::Perft(depth); });
}

std::vector<std::pair<std::string, unsigned long long>> PerftDivide(int depth) {
    auto lines = FromGamePosition([&] {
        std::vector<std::pair<std::string, unsigned long long>> split;
        for (const PerftRamo& r : PerftDivisa(depth)) split.emplace_back(DaMossaACoordinate(r.Mossa), r.Nodi);
        return split;
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace tevra
