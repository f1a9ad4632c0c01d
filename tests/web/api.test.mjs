// tevra-web's JSON API against a real server and real tevra processes.
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {existsSync, readFileSync} from "node:fs"
import http from "node:http"
import {Chess} from "chess.js"
import {startServer, childPids, request, replay, legalMoves, seeded, ending, quietGame} from "./helpers.mjs"

// Games run to their end (the program mates a random mover long before this).
const PLIES = Number(process.env.TEVRA_WEB_PLIES ?? 200)

let server
before(async () => { server = await startServer(["--max-games", "4"]) })
after(async () => { await server?.stop() })

const api = (...args) => request(server.url, ...args)

// Everything the server says about a game must agree with chess.js.
function checkGame(game, side) {
    const chess = replay(game.moves)
    const after = `after ${chess.history().join(" ")}`
    assert.equal(game.side, side)
    assert.equal(game.turn, chess.turn() === "w" ? "white" : "black")
    const [placement, turn, castling] = chess.fen().split(" ")
    assert.deepEqual(game.fen.split(" ").slice(0, 3), [placement, turn, castling], `fen ${after}`)
    assert.equal(game.check, chess.inCheck())
    assert.deepEqual(game.san, chess.history(), `SAN ${after}`)
    const [status, reason] = ending(chess)
    assert.equal(game.status, status, `status ${after}`)
    assert.equal(game.reason, reason, `draw reason ${after}`)
    const result = {checkmate: chess.turn() === "w" ? "0-1" : "1-0", stalemate: "1/2-1/2", draw: "1/2-1/2", playing: "*"}
    assert.equal(game.result, result[status])
    if (game.status === "checkmate") assert.equal(game.winner, chess.turn() === "w" ? "black" : "white")
    assert.equal(game.thinking, false)
    if (game.status === "playing") {
        assert.equal(game.yourTurn, game.turn === side)
        assert.deepEqual(game.legalMoves, legalMoves(chess), `legal moves ${after}`)
    } else {
        assert.equal(game.yourTurn, false)
        assert.deepEqual(game.legalMoves, [])
    }
    for (const m of game.moves) assert.match(m, /^[a-h][1-8][a-h][1-8][qn]?$/)
    return chess
}

// The game's PGN: the seven tags, and chess.js reads back the same game.
async function checkPgn(game) {
    const res = await api("GET", `/api/games/${game.id}/pgn`)
    assert.equal(res.status, 200)
    assert.match(res.headers.get("content-type"), /^application\/x-chess-pgn/)
    const chess = new Chess()
    chess.loadPgn(res.text)
    assert.deepEqual(chess.history(), game.san)
    const tags = chess.getHeaders()
    assert.deepEqual(Object.keys(tags), ["Event", "Site", "Date", "Round", "White", "Black", "Result"])
    assert.equal(tags.Result, game.result)
    assert.equal(game.side === "white" ? tags.Black : tags.White, "TEVRA 05/12/2004")
    assert.match(tags.Date, /^\d{4}\.\d\d\.\d\d$/)
    assert.ok(res.text.split("\n").every((line) => line.length <= 80))
}

async function playRandomGame(side, seed, level = 0) {
    const random = seeded(seed)
    const created = await api("POST", "/api/games", {side, level})
    assert.equal(created.status, 201)
    let game = created.json
    assert.equal(game.level, level)
    assert.match(game.id, /^[0-9a-f]{32}$/)
    assert.equal(game.moves.length, side === "white" ? 0 : 1)
    checkGame(game, side)
    while (game.status === "playing" && game.moves.length < PLIES) {
        const choices = game.legalMoves
        const move = choices[Math.floor(random() * choices.length)]
        const res = await api("POST", `/api/games/${game.id}/moves`, {move})
        assert.equal(res.status, 200, res.text)
        assert.deepEqual(res.json.moves.slice(0, game.moves.length + 1), [...game.moves, move])
        // The program's reply is there, unless the person's move ended the game.
        const chessAfterPerson = replay(res.json.moves.slice(0, game.moves.length + 1))
        const over = ending(chessAfterPerson)[0] !== "playing"
        assert.equal(res.json.moves.length, game.moves.length + (over ? 1 : 2))
        game = res.json
        checkGame(game, side)
        assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, game)
    }
    await checkPgn(game)
    if (game.status !== "playing") {
        // Nothing more can be played, and nothing changes.
        const res = await api("POST", `/api/games/${game.id}/moves`, {move: "e2e4"})
        assert.equal(res.status, 422)
        assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, game)
    }
    assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
    return game
}

test("whole games against a seeded random mover, every reply legal", async (t) => {
    const endings = []
    for (const [side, seed, level] of [["white", 11, 0], ["black", 29, 0], ["white", 5, 1], ["black", 8, 2]]) {
        const game = await playRandomGame(side, seed, level)
        endings.push(`${game.status}${game.reason ? ` (${game.reason})` : ""} at ${game.moves.length}`)
    }
    t.diagnostic(`endings: ${endings.join(", ")}`)
    assert.equal(childPids(server.pid).length, 0)
})

test("each error leaves the game as it was", async () => {
    const game = (await api("POST", "/api/games", {side: "white"})).json
    const id = game.id
    const same = async () => assert.deepEqual((await api("GET", `/api/games/${id}`)).json, game)
    const cases = [
        [400, "POST", `/api/games/${id}/moves`, "{not json"],
        [400, "POST", `/api/games/${id}/moves`, {}],
        [400, "POST", `/api/games/${id}/moves`, {move: 42}],
        [400, "POST", `/api/games/${id}/moves`, "[\"e2e4\"]"],
        [400, "POST", "/api/games", {side: "green"}],
        [400, "POST", "/api/games", {}],
        [400, "POST", "/api/games", "side=white"],
        [400, "POST", "/api/games", {side: "white", level: 5}],
        [400, "POST", "/api/games", {side: "white", level: -1}],
        [400, "POST", "/api/games", {side: "white", level: "2"}],
        [400, "POST", "/api/games", {side: "white", level: 1.5}],
        [400, "POST", "/api/games", {side: "white", moves: "e2e4"}],
        [400, "POST", "/api/games", {side: "white", moves: ["e2e4", 7]}],
        [422, "POST", "/api/games", {side: "white", moves: ["e2e4", "e2e4"]}],
        [422, "POST", `/api/games/${id}/takeback`],
        [404, "POST", "/api/games/0123456789abcdef0123456789abcdef/takeback"],
        [404, "POST", "/api/games/0123456789abcdef0123456789abcdef/resign"],
        [404, "POST", "/api/games/0123456789abcdef0123456789abcdef/leave"],
        [404, "GET", "/api/games/0123456789abcdef0123456789abcdef/pgn"],
        [403, "POST", `/api/games/${id}/resign`, undefined, {Origin: "http://example.com"}],
        [403, "POST", `/api/games/${id}/takeback`, undefined, {Origin: "http://example.com"}],
        [422, "POST", `/api/games/${id}/moves`, {move: "e2e5"}],
        [422, "POST", `/api/games/${id}/moves`, {move: "e7e5"}],
        [422, "POST", `/api/games/${id}/moves`, {move: "E2E4"}],
        [422, "POST", `/api/games/${id}/moves`, {move: "e1g1"}],
        [422, "POST", `/api/games/${id}/moves`, {move: ""}],
        [413, "POST", `/api/games/${id}/moves`, JSON.stringify({move: "e2e4", pad: "x".repeat(70000)})],
        [404, "GET", "/api/games/0123456789abcdef0123456789abcdef"],
        [404, "POST", "/api/games/0123456789abcdef0123456789abcdef/moves", {move: "e2e4"}],
        [404, "DELETE", "/api/games/0123456789abcdef0123456789abcdef"],
        [405, "GET", "/api/games"],
        [405, "PUT", `/api/games/${id}`, {}],
        [404, "GET", "/api/nothing"],
        [404, "GET", "/nothing.html"],
        [404, "GET", "/..%2f..%2fetc%2fpasswd"],
        [404, "GET", "/vendor/../../CMakeLists.txt"],
        [403, "POST", `/api/games/${id}/moves`, {move: "e2e4"}, {Origin: "http://example.com"}],
    ]
    const children = childPids(server.pid).length
    for (const [status, method, path, body, headers] of cases) {
        const res = await api(method, path, body, headers)
        assert.equal(childPids(server.pid).length, children, "no game was made")
        assert.equal(res.status, status, `${method} ${path} ${JSON.stringify(body)?.slice(0, 40)}: ${res.text.slice(0, 100)}`)
        if (path.startsWith("/api/")) assert.equal(typeof res.json?.error, "string", `${method} ${path}`)
        await same()
    }
    // A move sent twice at once: one is played, the other finds it is not the
    // person's turn (or, once the reply is in, a move no longer legal).
    const both = await Promise.all([1, 2].map(() => api("POST", `/api/games/${id}/moves`, {move: "e2e4"})))
    assert.deepEqual(both.map((r) => r.status).sort(), [200, 422])
    const now = (await api("GET", `/api/games/${id}`)).json
    assert.equal(now.moves.length, 2)
    assert.equal(now.moves[0], "e2e4")
    assert.equal((await api("DELETE", `/api/games/${id}`)).status, 204)
    assert.equal((await api("DELETE", `/api/games/${id}`)).status, 404)
})

test("the page and its files are served, nothing else", async () => {
    const page = await api("GET", "/")
    assert.equal(page.status, 200)
    for (const hook of ["board", "move-input", "moves", "status", "new-game"])
        assert.match(page.text, new RegExp(`data-testid="${hook}"`))
    const script = await api("GET", "/app.js")
    assert.equal(script.status, 200)
    assert.match(script.headers.get("content-type"), /javascript/)
    assert.equal((await api("GET", "/vendor/cm-chessboard/src/Chessboard.js")).status, 200)
    assert.equal((await api("GET", "/vendor/cm-chessboard/LICENSE")).status, 200)
    // Another name for 127.0.0.1 (DNS rebinding) is refused; localhost is not.
    const {port} = new URL(server.url)
    const statusFor = (host) => new Promise((resolve, reject) => {
        http.get({host: "127.0.0.1", port, path: "/", headers: {Host: host}}, (res) => {
            res.resume()
            resolve(res.statusCode)
        }).on("error", reject)
    })
    assert.equal(await statusFor(`evil.example:${port}`), 403)
    assert.equal(await statusFor(`localhost:${port}`), 200)
})

test("the game cap, and DELETE ends the game's process", async () => {
    const ids = []
    for (let i = 0; i < 4; i++) {
        const res = await api("POST", "/api/games", {side: i % 2 ? "black" : "white"})
        assert.equal(res.status, 201)
        ids.push(res.json.id)
    }
    assert.equal(childPids(server.pid).length, 4)
    const refused = await api("POST", "/api/games", {side: "white"})
    assert.equal(refused.status, 503)
    assert.equal(typeof refused.json.error, "string")
    assert.equal(childPids(server.pid).length, 4)

    const before = childPids(server.pid).map((c) => c.pid)
    assert.equal((await api("DELETE", `/api/games/${ids.pop()}`)).status, 204)
    const after = childPids(server.pid).map((c) => c.pid)
    assert.equal(after.length, 3)
    const gone = before.filter((p) => !after.includes(p))
    assert.equal(gone.length, 1)
    assert.equal(existsSync(`/proc/${gone[0]}`), false, "the process is reaped, not a zombie")

    const again = await api("POST", "/api/games", {side: "white"})
    assert.equal(again.status, 201)
    ids.push(again.json.id)
    for (const id of ids) assert.equal((await api("DELETE", `/api/games/${id}`)).status, 204)
    assert.deepEqual(childPids(server.pid), [])
})

// The pid of the one process serving a game, found as the child that is new.
function newChild(before) {
    const pids = childPids(server.pid).map((c) => c.pid).filter((p) => !before.includes(p))
    assert.equal(pids.length, 1)
    return pids[0]
}
const children = () => childPids(server.pid).map((c) => c.pid)

test("a killed engine is replaced and the game replayed into it, idle or thinking", async () => {
    const before = children()
    let game = (await api("POST", "/api/games", {side: "white"})).json
    game = (await api("POST", `/api/games/${game.id}/moves`, {move: "e2e4"})).json
    const first = newChild(before)
    process.kill(first, "SIGKILL")
    for (let i = 0; i < 50 && children().includes(first); i++) {
        // A read reaps it; the game goes on as it was.
        assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, game)
        await new Promise((r) => setTimeout(r, 20))
    }
    assert.ok(!children().includes(first), "the dead process is reaped")
    let res = await api("POST", `/api/games/${game.id}/moves`, {move: "d2d4"})
    assert.equal(res.status, 200, res.text)
    game = res.json
    assert.equal(game.moves.length, 4)
    checkGame(game, "white")
    const second = newChild(before)

    // Killed while it thinks: the move's request gets its reply from the next one.
    const stop = children().includes(second) && process.kill(second, "SIGSTOP")
    assert.ok(stop)
    const pending = api("POST", `/api/games/${game.id}/moves`, {move: game.legalMoves[0]})
    await new Promise((r) => setTimeout(r, 100))
    process.kill(second, "SIGKILL")
    res = await pending
    assert.equal(res.status, 200, res.text)
    assert.equal(res.json.moves.length, 6)
    checkGame(res.json, "white")
    assert.notEqual(newChild(before), second)
    assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
    assert.deepEqual(children(), before)
})

test("while the program thinks, a read shows the person's move and the program's turn", async () => {
    const before = children()
    const game = (await api("POST", "/api/games", {side: "black"})).json
    const engine = newChild(before)
    process.kill(engine, "SIGSTOP")
    const move = game.legalMoves.find((m) => m === "e7e5") ?? game.legalMoves[0]
    const pending = api("POST", `/api/games/${game.id}/moves`, {move})
    let seen
    for (let i = 0; i < 100; i++) {
        seen = (await api("GET", `/api/games/${game.id}`)).json
        if (seen.thinking) break
        await new Promise((r) => setTimeout(r, 10))
    }
    assert.equal(seen.thinking, true)
    assert.deepEqual(seen.moves, [...game.moves, move])
    assert.equal(seen.turn, "white")
    assert.equal(seen.yourTurn, false)
    assert.deepEqual(seen.legalMoves, [])
    // Nothing else is taken meanwhile.
    assert.equal((await api("POST", `/api/games/${game.id}/moves`, {move: "a7a6"})).status, 422)
    assert.equal((await api("POST", `/api/games/${game.id}/takeback`)).status, 422)
    process.kill(engine, "SIGCONT")
    const res = await pending
    assert.equal(res.status, 200)
    assert.equal(res.json.moves.length, 3)
    checkGame(res.json, "black")
    assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
})

test("take-back of the last pair, then play goes on; nothing to take back is refused", async () => {
    for (const side of ["white", "black"]) {
        let game = (await api("POST", "/api/games", {side, level: 2})).json
        const opening = game.moves.length
        assert.equal((await api("POST", `/api/games/${game.id}/takeback`)).status, 422)
        const random = seeded(side === "white" ? 3 : 4)
        for (let i = 0; i < 3; i++) {
            const move = game.legalMoves[Math.floor(random() * game.legalMoves.length)]
            game = (await api("POST", `/api/games/${game.id}/moves`, {move})).json
        }
        const played = game.moves
        let res = await api("POST", `/api/games/${game.id}/takeback`)
        assert.equal(res.status, 200, res.text)
        assert.deepEqual(res.json.moves, played.slice(0, -2))
        checkGame(res.json, side)
        assert.equal(res.json.yourTurn, true)
        // Played on: the program answers from the position taken back to.
        res = await api("POST", `/api/games/${game.id}/moves`, {move: res.json.legalMoves.at(-1)})
        assert.equal(res.status, 200, res.text)
        checkGame(res.json, side)
        assert.equal(res.json.moves.length, played.length)
        // Back to the start, then no further.
        for (let n = res.json.moves.length; n > opening; n -= 2)
            assert.equal((await api("POST", `/api/games/${game.id}/takeback`)).status, 200)
        const start = (await api("GET", `/api/games/${game.id}`)).json
        assert.equal(start.moves.length, opening)
        const refused = await api("POST", `/api/games/${game.id}/takeback`)
        assert.equal(refused.status, 422)
        assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, start)
        assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
    }
})

test("resign: the program wins, its process ends, nothing more is taken", async () => {
    const before = children()
    let game = (await api("POST", "/api/games", {side: "black"})).json
    game = (await api("POST", `/api/games/${game.id}/moves`, {move: game.legalMoves[0]})).json
    assert.equal(children().length, before.length + 1)
    const res = await api("POST", `/api/games/${game.id}/resign`)
    assert.equal(res.status, 200)
    assert.equal(res.json.status, "resigned")
    assert.equal(res.json.winner, "white")
    assert.equal(res.json.result, "1-0")
    assert.equal(res.json.yourTurn, false)
    assert.deepEqual(res.json.moves, game.moves)
    assert.deepEqual(children(), before, "the process ended at once")
    for (const [method, path, body] of [["POST", "resign"], ["POST", "takeback"], ["POST", "moves", {move: "a7a6"}]])
        assert.equal((await api(method, `/api/games/${game.id}/${path}`, body)).status, 422, path)
    assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, res.json)
    await checkPgn(res.json)
    assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
})

test("a draw by threefold repetition, ended by the person's move: the program is not asked", async () => {
    const before = children()
    const shuffle = ["g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"]
    const created = await api("POST", "/api/games", {side: "black", moves: shuffle})
    assert.equal(created.status, 201, created.text)
    checkGame(created.json, "black")
    assert.equal(created.json.status, "playing")
    const res = await api("POST", `/api/games/${created.json.id}/moves`, {move: "f6g8"})
    assert.equal(res.status, 200)
    assert.equal(res.json.moves.length, 8)
    assert.equal(res.json.status, "draw")
    assert.equal(res.json.reason, "threefold")
    checkGame(res.json, "black")
    assert.deepEqual(children(), before, "the process ended with the game")
    await checkPgn(res.json)
    // Taken back, the game is under way again with a process of its own.
    const back = await api("POST", `/api/games/${created.json.id}/takeback`)
    assert.equal(back.status, 200)
    assert.equal(back.json.moves.length, 7)
    checkGame(back.json, "black")
    assert.equal(children().length, before.length + 1)
    assert.equal((await api("DELETE", `/api/games/${created.json.id}`)).status, 204)
})

test("a draw by the fifty-move rule at exactly the hundredth half-move", async () => {
    const moves = quietGame(99, 7)
    const side = moves.length % 2 ? "black" : "white"
    const created = await api("POST", "/api/games", {side, moves})
    assert.equal(created.status, 201, created.text)
    checkGame(created.json, side)
    assert.equal(created.json.fen.split(" ")[4], "99")
    const chess = replay(moves)
    const quiet = chess.moves({verbose: true}).find((m) => {
        if (m.captured || m.piece === "p") return false
        chess.move(m)
        const mate = chess.isCheckmate()
        chess.undo()
        return !mate
    })
    const res = await api("POST", `/api/games/${created.json.id}/moves`, {move: quiet.from + quiet.to})
    assert.equal(res.status, 200)
    assert.equal(res.json.status, "draw")
    assert.equal(res.json.reason, "fifty-move")
    checkGame(res.json, side)
    assert.equal((await api("DELETE", `/api/games/${created.json.id}`)).status, 204)
})

test("the program against itself at level 1 until a draw by insufficient material", async (t) => {
    // Two games relayed: each side's program move is the other game's person's move.
    const endings = []
    for (let round = 0; round < 4 && !endings.includes("draw (insufficient-material)"); round++) {
        let white = (await api("POST", "/api/games", {side: "black", level: 1})).json  // the program is white
        let black = (await api("POST", "/api/games", {side: "white", level: 1})).json
        let moves = white.moves
        while (moves.length < 400) {
            const into = moves.length % 2 ? black : white
            const res = await api("POST", `/api/games/${into.id}/moves`, {move: moves.at(-1)})
            assert.equal(res.status, 200, res.text)
            const game = res.json
            checkGame(game, moves.length % 2 ? "white" : "black")
            if (moves.length % 2) black = game
            else white = game
            moves = game.moves
            if (game.status !== "playing") {
                endings.push(`${game.status}${game.reason ? ` (${game.reason})` : ""}`)
                break
            }
        }
        for (const g of [white, black]) assert.equal((await api("DELETE", `/api/games/${g.id}`)).status, 204)
    }
    t.diagnostic(`endings: ${endings.join(", ")}`)
    assert.ok(endings.includes("draw (insufficient-material)"), endings.join(", "))
})

test("levels: the cap reaches the program's command line; none at full strength", async () => {
    for (const level of [0, 1, 3]) {
        const before = children()
        const game = (await api("POST", "/api/games", {side: "white", level})).json
        assert.equal(game.level, level)
        const args = readFileSync(`/proc/${newChild(before)}/cmdline`, "utf8").split("\0").filter(Boolean)
        assert.deepEqual(args.slice(1), level ? ["--max-depth", String(level)] : [])
        assert.equal((await api("DELETE", `/api/games/${game.id}`)).status, 204)
    }
    // Without "level", the program's own play.
    assert.equal((await api("POST", "/api/games", {side: "white"})).json.level, 0)
})

test("places: an ended game holds none; a left page's game ends after a short grace unless read again", async () => {
    const small = await startServer(["--max-games", "1", "--idle-seconds", "2"])
    const call = (...args) => request(small.url, ...args)
    try {
        const first = (await call("POST", "/api/games", {side: "white"})).json
        assert.equal((await call("POST", "/api/games", {side: "white"})).status, 503)
        assert.equal((await call("POST", `/api/games/${first.id}/resign`)).status, 200)
        const second = await call("POST", "/api/games", {side: "black"})
        assert.equal(second.status, 201)
        // The ended game can still be read a while, but cannot come back to take the place.
        assert.equal((await call("GET", `/api/games/${first.id}`)).json.status, "resigned")

        // Left, then read again within the grace (a reload): it stays.
        assert.equal((await call("POST", `/api/games/${second.json.id}/leave`)).status, 204)
        assert.equal((await call("GET", `/api/games/${second.json.id}`)).status, 200)
        await new Promise((r) => setTimeout(r, 2500))
        assert.equal((await call("GET", `/api/games/${second.json.id}`)).status, 200)
        // Left for good: it ends, and so does its process.
        assert.equal((await call("POST", `/api/games/${second.json.id}/leave`)).status, 204)
        for (let i = 0; i < 80 && childPids(small.pid).length; i++) await new Promise((r) => setTimeout(r, 100))
        assert.deepEqual(childPids(small.pid), [])
        assert.equal((await call("GET", `/api/games/${second.json.id}`)).status, 404)
        assert.equal((await call("GET", `/api/games/${first.id}`)).status, 404)
    } finally {
        await small.stop()
    }
})

test("idle games end by themselves; the server's end ends every game", async () => {
    const idle = await startServer(["--idle-seconds", "1"])
    try {
        const game = (await request(idle.url, "POST", "/api/games", {side: "black"})).json
        assert.equal(childPids(idle.pid).length, 1)
        // Watched from outside only: asking about a game keeps it alive.
        for (let i = 0; i < 50 && childPids(idle.pid).length; i++) await new Promise((r) => setTimeout(r, 100))
        assert.equal((await request(idle.url, "GET", `/api/games/${game.id}`)).status, 404)
        assert.deepEqual(childPids(idle.pid), [])

        await request(idle.url, "POST", "/api/games", {side: "white"})
        await request(idle.url, "POST", "/api/games", {side: "black"})
        const pids = childPids(idle.pid).map((c) => c.pid)
        assert.equal(pids.length, 2)
        const {code} = await idle.stop()
        assert.equal(code, 0)
        for (const pid of pids) assert.equal(existsSync(`/proc/${pid}`), false)
    } finally {
        await idle.stop()
    }
})

test("a port in use is an error, not a shared port", async () => {
    const {port} = new URL(server.url)
    const {spawnSync} = await import("node:child_process")
    const second = spawnSync(process.env.TEVRA_WEB, ["--port", port], {timeout: 10000, encoding: "utf8"})
    assert.equal(second.status, 1, second.stdout + second.stderr)
    assert.match(second.stderr, /cannot listen/)
})
