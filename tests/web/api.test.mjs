// tevra-web's JSON API against a real server and real tevra processes.
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {existsSync} from "node:fs"
import http from "node:http"
import {startServer, childPids, request, replay, legalMoves, seeded} from "./helpers.mjs"

// Games run to their end (the program mates a random mover long before this).
const PLIES = Number(process.env.TEVRA_WEB_PLIES ?? 200)

let server
before(async () => { server = await startServer(["--max-games", "4"]) })
after(async () => { await server?.stop() })

const api = (...args) => request(server.url, ...args)

// Everything the server says about a game must agree with chess.js.
function checkGame(game, side) {
    const chess = replay(game.moves)
    assert.equal(game.side, side)
    assert.equal(game.turn, chess.turn() === "w" ? "white" : "black")
    const [placement, turn, castling] = chess.fen().split(" ")
    assert.deepEqual(game.fen.split(" ").slice(0, 3), [placement, turn, castling], `fen after ${game.moves.join(" ")}`)
    assert.equal(game.check, chess.inCheck())
    const expected = chess.isCheckmate() ? "checkmate" : chess.isStalemate() ? "stalemate" : "playing"
    assert.equal(game.status, expected, `status after ${game.moves.join(" ")}`)
    if (game.status === "checkmate") assert.equal(game.winner, chess.turn() === "w" ? "black" : "white")
    if (game.status === "playing") {
        assert.equal(game.yourTurn, game.turn === side)
        assert.deepEqual(game.legalMoves, legalMoves(chess), `legal moves after ${game.moves.join(" ")}`)
    } else {
        assert.equal(game.yourTurn, false)
        assert.deepEqual(game.legalMoves, [])
    }
    for (const m of game.moves) assert.match(m, /^[a-h][1-8][a-h][1-8][qn]?$/)
    return chess
}

async function playRandomGame(side, seed) {
    const random = seeded(seed)
    const created = await api("POST", "/api/games", {side})
    assert.equal(created.status, 201)
    let game = created.json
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
        const over = chessAfterPerson.isCheckmate() || chessAfterPerson.isStalemate()
        assert.equal(res.json.moves.length, game.moves.length + (over ? 1 : 2))
        game = res.json
        checkGame(game, side)
        assert.deepEqual((await api("GET", `/api/games/${game.id}`)).json, game)
    }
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
    for (const [side, seed] of [["white", 11], ["black", 29]])
        endings.push((await playRandomGame(side, seed)).status)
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
    for (const [status, method, path, body, headers] of cases) {
        const res = await api(method, path, body, headers)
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

test("an engine that dies ends its game with status error, the others go on", async () => {
    const victim = (await api("POST", "/api/games", {side: "white"})).json
    const [child] = childPids(server.pid)
    process.kill(child.pid, "SIGKILL")
    let game
    for (let i = 0; i < 50; i++) {
        game = (await api("GET", `/api/games/${victim.id}`)).json
        if (game.status === "error") break
        await new Promise((r) => setTimeout(r, 20))
    }
    assert.equal(game.status, "error")
    assert.equal(typeof game.error, "string")
    assert.deepEqual(game.moves, [])
    assert.equal((await api("POST", `/api/games/${victim.id}/moves`, {move: "e2e4"})).status, 422)
    assert.deepEqual(childPids(server.pid), [], "the dead process is reaped")

    const other = (await api("POST", "/api/games", {side: "white"})).json
    const res = await api("POST", `/api/games/${other.id}/moves`, {move: "d2d4"})
    assert.equal(res.status, 200)
    assert.equal(res.json.moves.length, 2)

    // Killed while it thinks: the move's request fails with the game in error.
    const [thinking] = childPids(server.pid)
    const pending = api("POST", `/api/games/${other.id}/moves`, {move: res.json.legalMoves[0]})
    process.kill(thinking.pid, "SIGKILL")
    const failed = await pending
    if (failed.status !== 200) {
        assert.equal(failed.status, 502)
        assert.equal(failed.json.status, "error")
    }
    for (const id of [victim.id, other.id]) assert.equal((await api("DELETE", `/api/games/${id}`)).status, 204)
    assert.deepEqual(childPids(server.pid), [])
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
