// tevra-web's own parts: the position as the engine library sees it, one
// game's process, and the table of games.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <utility>

#include "engine_process.h"
#include "games.h"
#include "rules.h"
#include "server.h"

using namespace tevra::web;

namespace {

PositionInfo After(const std::vector<std::string>& moves) {
    PositionInfo info;
    std::size_t refused = 99;
    EXPECT_TRUE(AnalysePosition(moves, info, &refused)) << "refused move " << refused;
    return info;
}

}  // namespace

TEST(WebRules, StartPosition) {
    const auto p = After({});
    EXPECT_EQ(p.legalMoves.size(), 20u);
    EXPECT_TRUE(p.whiteToMove);
    EXPECT_FALSE(p.inCheck);
    EXPECT_EQ(p.fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(WebRules, FenFields) {
    struct Case {
        std::vector<std::string> moves;
        std::string fen;
    };
    const Case cases[] = {
        {{"e2e4"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
        // An en-passant square only when the capture is there to be made.
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
        {{"e2e4", "e7e5", "e1e2", "g8f6", "e2e1"}, "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/8/PPPP1PPP/RNBQKBNR b kq - 3 3"},
        {{"g1f3", "g8f6", "h1g1", "b8c6", "g1h1", "a8b8"}, "1rbqkb1r/pppppppp/2n2n2/8/8/5N2/PPPPPPPP/RNBQKB1R w Qk - 6 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(After(c.moves).fen, c.fen);
}

TEST(WebRules, MateAndStalemate) {
    const auto mate = After({"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_TRUE(mate.legalMoves.empty());
    EXPECT_TRUE(mate.inCheck);
    EXPECT_TRUE(mate.whiteToMove);

    const auto stalemate = After({"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6",
                                  "c7d7", "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"});
    EXPECT_TRUE(stalemate.legalMoves.empty());
    EXPECT_FALSE(stalemate.inCheck);
    EXPECT_FALSE(stalemate.whiteToMove);

    const auto check = After({"e2e4", "f7f6", "d1h5"});
    EXPECT_TRUE(check.inCheck);
    EXPECT_EQ(check.legalMoves, (std::vector<std::string>{"g7g6"}));
}

TEST(WebRules, PromotionsQueenAndKnightOnly) {
    const std::vector<std::string> game = {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"};
    const auto p = After(game);
    for (const char* m : {"b7a8q", "b7a8n", "b7b8q", "b7b8n"})
        EXPECT_NE(std::find(p.legalMoves.begin(), p.legalMoves.end(), m), p.legalMoves.end()) << m;
    for (const auto& m : p.legalMoves) EXPECT_TRUE(m.size() == 4 || m[4] == 'q' || m[4] == 'n') << m;
    // The game record's form of a word, or its refusal.
    for (const auto& [word, canonical] : std::vector<std::pair<std::string, std::string>>{
             {"b7a8", "b7a8q"}, {"b7a8n", "b7a8n"}, {"b7a8r", ""}, {"b7a8Q", ""}, {"e2e4x", ""}}) {
        auto words = game;
        words.push_back(word);
        PositionInfo info;
        std::vector<std::string> moves;
        EXPECT_EQ(AnalysePosition(words, info, nullptr, nullptr, 0, &moves), !canonical.empty()) << word;
        if (!canonical.empty()) {
            EXPECT_EQ(moves.back(), canonical);
        }
    }
    auto knight = game;
    knight.push_back("b7a8n");
    EXPECT_EQ(After(knight).fen.substr(0, 8), "N2qkbnr/");
}

// SAN as chess.js writes it: captures, en passant, promotions, castling,
// pieces named by file and by rank, check and mate.
TEST(WebRules, San) {
    struct Case {
        std::vector<std::string> moves;
        std::vector<std::string> san;
    };
    const Case cases[] = {
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e5f6"}, {"e4", "d5", "e5", "f5", "exf6"}},
        {{"g1f3", "g8f6", "b1c3", "b8c6", "c3e4", "c6e5", "f3g5", "e5g4", "g5h3", "g4h6", "e4g5", "h6g4"},
         {"Nf3", "Nf6", "Nc3", "Nc6", "Ne4", "Ne5", "Nfg5", "Neg4", "Nh3", "Nh6", "Neg5", "Nhg4"}},
        {{"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8q"},
         {"a4", "b5", "axb5", "a6", "bxa6", "Bb7", "axb7", "Nc6", "bxa8=Q"}},
        {{"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8n"},
         {"a4", "b5", "axb5", "a6", "bxa6", "Bb7", "axb7", "Nc6", "bxa8=N"}},
        {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "d7d6", "d2d3", "c8g4", "b1c3", "d8d7", "c1e3", "e8c8"},
         {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O", "d6", "d3", "Bg4", "Nc3", "Qd7", "Be3", "O-O-O"}},
        {{"f2f3", "e7e5", "g2g4", "d8h4"}, {"f3", "e5", "g4", "Qh4#"}},
        {{"e2e4", "f7f6", "d1h5"}, {"e4", "f6", "Qh5+"}},
        {{"h2h3", "b7b6", "c2c3", "d7d5", "d1a4", "d8d7", "a4a3", "c7c5", "g2g3", "c8a6", "f2f4", "d7e6",
          "g3g4", "e6e3", "b2b4", "g8f6", "d2d4", "a6d3", "h1h2", "b8c6", "f1g2", "e8d7", "f4f5", "d7d6",
          "b4b5", "e3e2", "g1e2", "f6d7", "e1d1", "d7b8", "e2f4", "g7g5", "f5f6", "c6b4", "f4d5", "b8c6"},
         {}},
    };
    for (const auto& c : cases) {
        PositionInfo info;
        std::vector<std::string> san;
        ASSERT_TRUE(AnalysePosition(c.moves, info, nullptr, &san));
        if (c.san.empty()) {
            EXPECT_EQ(san.back(), "N8c6");  // the knight from b8, beside the one from b4
        } else {
            EXPECT_EQ(san, c.san);
        }
        // From the middle on only: the same names.
        std::vector<std::string> tail;
        ASSERT_TRUE(AnalysePosition(c.moves, info, nullptr, &tail, c.moves.size() / 2));
        EXPECT_EQ(tail, std::vector<std::string>(san.begin() + static_cast<long>(c.moves.size() / 2), san.end()));
    }
}

TEST(WebRules, RefusedMoveIsNamed) {
    PositionInfo info;
    std::size_t refused = 99;
    EXPECT_FALSE(AnalysePosition({"e2e4", "e7e5", "e4e5"}, info, &refused));
    EXPECT_EQ(refused, 2u);
    EXPECT_FALSE(AnalysePosition({"e7e5"}, info, &refused));
    EXPECT_EQ(refused, 0u);
}

TEST(WebEngineProcess, PlaysInItsOwnFolderAndLeavesNothing) {
    std::string folder;
    {
        EngineProcess engine(TEVRA_PROGRAM, std::chrono::seconds(60));
        folder = engine.Folder();
        ASSERT_TRUE(engine.Send("e2e4"));
        std::string reply;
        ASSERT_EQ(engine.AwaitMove(&reply), EngineProcess::Reply::Move);
        EXPECT_TRUE(AnalysePosition({"e2e4", reply}, *std::make_unique<PositionInfo>())) << reply;
        EXPECT_TRUE(std::filesystem::exists(folder + "/TEVRA016Debug.txt"));
        EXPECT_TRUE(engine.Alive());
        // A word it refuses means the two sides disagree: a failure.
        ASSERT_TRUE(engine.Send("e2e4"));
        EXPECT_EQ(engine.AwaitMove(&reply), EngineProcess::Reply::Failed);
        engine.Kill();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(WebEngineProcess, NoLegalMoveAndDeath) {
    EngineProcess engine(TEVRA_PROGRAM, std::chrono::seconds(60));
    // Force mode: the program plays nothing until "go", then has no move.
    for (const char* line : {"force", "f2f3", "e7e5", "g2g4", "d8h4", "go"}) ASSERT_TRUE(engine.Send(line));
    std::string reply;
    EXPECT_EQ(engine.AwaitMove(&reply), EngineProcess::Reply::NoLegalMove);
    engine.Kill();
    EXPECT_EQ(engine.AwaitMove(&reply), EngineProcess::Reply::Failed);
    // Its output closes a moment before it can be reaped.
    for (int i = 0; i < 200 && engine.Alive(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(engine.Alive());
}

TEST(WebEngineProcess, ReplyTimeout) {
    EngineProcess engine(TEVRA_PROGRAM, std::chrono::milliseconds(200));
    std::string reply;
    // Nothing asked of it: no move comes.
    EXPECT_EQ(engine.AwaitMove(&reply), EngineProcess::Reply::Failed);
    EXPECT_TRUE(engine.Alive());
}

// A game ended between a request finding it and taking its lock: the request
// answers as for a game that is gone, and never reaches for the process the
// end has let go.
TEST(WebGames, GameEndedWhileARequestFindsIt) {
    struct Case {
        const char* name;
        std::function<void(GameTable&, const std::string&)> end;
    };
    const Case cases[] = {
        {"deleted", [](GameTable& t, const std::string& id) { EXPECT_EQ(t.Delete(id).status, 204); }},
        {"swept", [](GameTable& t, const std::string&) { EXPECT_EQ(t.Sweep(), 1u); }},
    };
    const std::function<ApiResult(GameTable&, const std::string&)> requests[] = {
        [](GameTable& t, const std::string& id) { return t.Move(id, R"({"move":"e2e4"})"); },
        [](GameTable& t, const std::string& id) { return t.Get(id); },
    };
    for (const auto& c : cases) {
        for (const auto& request : requests) {
            SCOPED_TRACE(c.name);
            GameTable* table = nullptr;
            GameOptions options;
            options.enginePath = TEVRA_PROGRAM;
            options.idleTimeout = std::chrono::seconds(-1);  // a sweep ends every game not busy
            options.afterFind = [&](const std::string& id) {
                if (GameTable* t = std::exchange(table, nullptr)) c.end(*t, id);
            };
            GameTable games(options);
            const ApiResult created = games.Create(R"({"side":"white"})");
            ASSERT_EQ(created.status, 201);
            const std::string id = created.body["id"];
            table = &games;
            const ApiResult result = request(games, id);
            EXPECT_EQ(result.status, 404) << result.body.dump();
            EXPECT_EQ(table, nullptr) << "the request never found the game";
            EXPECT_EQ(games.Size(), 0u);
        }
    }
}

// Who may name the server in the Host header: loopback's names with the
// port, and beyond loopback the listening address and the names given.
TEST(WebServerAccess, AllowedHosts) {
    struct Case {
        std::string host;
        int port;
        std::vector<std::string> names;
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", 8080, {}, {"127.0.0.1:8080", "localhost:8080", "[::1]:8080"}},
        {"::1", 80, {}, {"127.0.0.1:80", "127.0.0.1", "localhost:80", "localhost", "[::1]:80", "[::1]"}},
        {"192.0.2.7", 8080, {"chess.lan"},
         {"127.0.0.1:8080", "localhost:8080", "[::1]:8080", "192.0.2.7:8080", "chess.lan:8080"}},
        {"FD00::2", 9000, {"fd00::3"},
         {"127.0.0.1:9000", "localhost:9000", "[::1]:9000", "[fd00::2]:9000", "[fd00::3]:9000"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllowedHosts(c.host, c.port, c.names), c.allowed) << c.host;

    for (const char* host : {"127.0.0.1", "127.8.9.10", "localhost", "::1", "[::1]"}) EXPECT_TRUE(IsLoopback(host)) << host;
    for (const char* host : {"127.0.0.1.attacker.example", "localhost.example", "0.0.0.0", "::", "192.0.2.7", "127.1", ""})
        EXPECT_FALSE(IsLoopback(host)) << host;
}

TEST(WebServerAccess, TokenAndQuotaFollowTheAddress) {
    struct Case {
        std::vector<const char*> args;
        bool token;              // required
        std::size_t perClient;   // games one address may hold
        const char* urlPattern;  // what is printed, for port 8080
    };
    const Case cases[] = {
        {{}, false, 8, "http://127.0.0.1:8080/"},
        {{"--max-games", "5"}, false, 5, "http://127.0.0.1:8080/"},
        {{"--require-token"}, true, 8, "http://127.0.0.1:8080/\\?token=[0-9a-f]{48}"},
        {{"--host", "::1", "--require-token", "--token", "0123456789abcdef"}, true, 8, "http://\\[::1\\]:8080/"},
        {{"--host", "192.0.2.7"}, true, 2, "http://192.0.2.7:8080/\\?token=[0-9a-f]{48}"},
        {{"--host", "192.0.2.7", "--games-per-client", "4", "--token", "0123456789abcdef"}, true, 4, "http://192.0.2.7:8080/"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("tevra-web")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        ServerOptions options;
        std::string error;
        ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        SettleOptions(options);
        EXPECT_EQ(options.requireToken, c.token) << c.urlPattern;
        EXPECT_EQ(options.gamesPerClient, c.perClient) << c.urlPattern;
        EXPECT_EQ(options.token.empty(), !c.token) << c.urlPattern;
        EXPECT_TRUE(std::regex_match(PublicUrl(options, 8080), std::regex(c.urlPattern))) << PublicUrl(options, 8080);
    }
    // A token short or fit for no URL, a host name that is none.
    for (std::vector<const char*> args : {std::vector<const char*>{"--token", "short"}, {"--token", "0123456789abcdef/"},
                                          {"--allow-host", "a b"}, {"--max-connections", "0"}}) {
        args.insert(args.begin(), "tevra-web");
        ServerOptions options;
        std::string error;
        EXPECT_FALSE(ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error)) << args[1];
    }
    EXPECT_TRUE(SameSecret("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(SameSecret("0123456789abcdef", "0123456789abcdeF"));
    EXPECT_FALSE(SameSecret("0123456789abcdef", "0123456789abcde"));
}
