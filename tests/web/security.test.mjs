// tevra-web against hostile clients, on loopback only: slow and oversized
// requests, one address holding every connection it can, bodies framed to be
// read two ways, foreign host names, the access token, the per-client quota,
// the connection cap, the page folder's links and what is not a file there,
// and the game folders of a run that was killed. Every loop is bounded. The
// tests wait for states, never for time: how long the replies took under
// attack is reported (diagnostics), not asserted.
import {test} from "node:test"
import assert from "node:assert/strict"
import http from "node:http"
import net from "node:net"
import {execFileSync, spawn} from "node:child_process"
import {existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync} from "node:fs"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {startServer, request} from "./helpers.mjs"

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const rssKiB = (pid) => Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1])

// One request with full control of its headers (fetch forbids Host), from a
// chosen loopback address.
function raw(base, {method = "GET", path = "/", headers = {}, body, localAddress} = {}) {
    const {hostname, port} = new URL(base)
    return new Promise((resolve, reject) => {
        const req = http.request({host: hostname.replace(/^\[|\]$/g, ""), port, method, path, headers, localAddress, agent: false}, (res) => {
            let text = ""
            res.setEncoding("utf8")
            res.on("data", (c) => { text += c })
            res.on("end", () => {
                let json = null
                try { json = JSON.parse(text) } catch { /* not JSON */ }
                resolve({status: res.statusCode, headers: res.headers, text, json})
            })
        })
        req.on("error", reject)
        req.setTimeout(15000, () => req.destroy(new Error(`${method} ${path}: no reply within 15 s`)))
        req.end(body)
    })
}

// Bytes over a bare socket from `localAddress`, a chunk every `pauseMs`;
// resolves with the first status line's code (0 when the server closed
// without one) once the server closes or answers.
function rawBytes(port, chunks, {pauseMs = 0, localAddress, onConnect} = {}) {
    return new Promise((resolve) => {
        const socket = net.connect({host: "127.0.0.1", port, localAddress})
        let got = ""
        let done = false
        const finish = () => {
            if (done) return
            done = true
            socket.destroy()
            const m = got.match(/^HTTP\/1\.[01] (\d{3})/)
            resolve(m ? Number(m[1]) : 0)
        }
        socket.on("data", (d) => {
            got += d
            if (/\r\n\r\n/.test(got)) finish()
        })
        socket.on("error", finish)
        socket.on("close", finish)
        const timer = setTimeout(finish, 20000)
        socket.on("close", () => clearTimeout(timer))
        socket.on("connect", async () => {
            onConnect?.()
            for (const c of chunks) {
                if (done || socket.destroyed) return
                if (!socket.write(c)) await new Promise((r) => socket.once("drain", r).once("close", r))
                if (pauseMs) await sleep(pauseMs)
            }
        })
    })
}

const json = {"Content-Type": "application/json"}

// Everything the server sends on one connection until it closes it.
function exchange(port, bytes) {
    return new Promise((resolve) => {
        const socket = net.connect({host: "127.0.0.1", port})
        let got = ""
        socket.on("connect", () => socket.write(bytes))
        socket.on("data", (d) => { got += d })
        socket.on("error", () => {})
        socket.on("close", () => resolve(got))
    })
}

const statuses = (text) => [...text.matchAll(/^HTTP\/1\.[01] (\d{3})/gm)].map((m) => Number(m[1]))

// Times of the replies to `ask`, and their figures for the report.
function stopwatch() {
    const times = []
    return {
        times,
        async time(ask) {
            const t0 = performance.now()
            const res = await ask()
            times.push(performance.now() - t0)
            return res
        },
        figures() {
            const sorted = times.slice().sort((a, b) => a - b)
            const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))].toFixed(0)
            return `${times.length} replies: median ${at(0.5)} ms, slowest ${at(1)} ms`
        },
    }
}

test("64 slow clients trickling headers from four addresses: a normal client is answered throughout", async (t) => {
    const server = await startServer(["--max-games", "2"])
    const {port} = new URL(server.url)
    try {
        // Each sends a request line, then one header line a second; the
        // server ends it after its header deadline (408), and it comes back.
        let stop = false
        let connected = 0
        let cut = 0
        let onCut = () => {}
        const trickler = async (i) => {
            const localAddress = `127.0.0.${2 + i % 4}`
            while (!stop) {
                const lines = [`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`]
                for (let i = 0; i < 30; i++) lines.push(`X-Slow-${i}: ${i}\r\n`)
                const status = await rawBytes(port, lines, {pauseMs: 1000, localAddress, onConnect: () => connected++})
                if (status === 408) {
                    cut++
                    onCut()
                }
            }
        }
        const slow = Array.from({length: 64}, (_, i) => trickler(i))
        await until(() => connected >= 64)

        const clock = stopwatch()
        const timed = (...args) => clock.time(() => request(server.url, ...args))
        let game = (await timed("POST", "/api/games", {side: "white"})).json
        for (const move of ["e2e4", "d2d4", "g1f3", "f1c4", "b1c3", "d1e2", "c1e3", "a2a3"]) {
            if (game.status !== "playing") break
            const chosen = game.legalMoves.includes(move) ? move : game.legalMoves[0]
            const res = await timed("POST", `/api/games/${game.id}/moves`, {move: chosen})
            assert.equal(res.status, 200, res.text)
            game = res.json
            assert.equal((await timed("GET", "/app.js")).status, 200)
        }
        // Until every slow client has met its deadline once: a request at
        // each cut.
        while (cut < 64) {
            await new Promise((r) => { onCut = r })
            assert.equal((await timed("GET", `/api/games/${game.id}`)).status, 200)
        }
        assert.equal((await timed("DELETE", `/api/games/${game.id}`)).status, 204)
        stop = true
        await Promise.all(slow)
        t.diagnostic(`${clock.figures()}; slow clients cut ${cut} times`)
    } finally {
        await server.stop()
    }
})

// Waits for `ready()`, asking again at each turn of the event loop.
async function until(ready) {
    while (!ready()) await new Promise((r) => setImmediate(r))
}

test("one address cannot take every connection: 300 slow ones from it leave the player served", async (t) => {
    const server = await startServer()
    const {port} = new URL(server.url)
    // The attacker opens 300 connections from 127.0.0.2, each a request
    // begun and never finished, and opens each again as soon as the server
    // ends it or turns it away; the player is 127.0.0.1.
    let stop = false
    let refused = 0
    const sockets = new Set()
    const attacker = async () => {
        while (!stop) {
            const status = await new Promise((resolve) => {
                const s = net.connect({host: "127.0.0.1", port, localAddress: "127.0.0.2"})
                sockets.add(s)
                let got = ""
                s.on("connect", () => s.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Slow: `))
                s.on("data", (d) => { got += d })
                s.on("error", () => {})
                s.on("close", () => {
                    sockets.delete(s)
                    resolve(Number(got.match(/^HTTP\/1\.[01] (\d{3})/)?.[1] ?? 0))
                })
            })
            if (status !== 408) refused++
        }
    }
    const crowd = Array.from({length: 300}, attacker)
    try {
        // The server has turned the attacker away: its share is taken.
        await until(() => refused > 0)
        const clock = stopwatch()
        const host = {Host: `127.0.0.1:${port}`}
        for (let i = 0; i < 20; i++) {
            const res = await clock.time(() => raw(server.url, {path: "/app.js", headers: host, localAddress: "127.0.0.1"}))
            assert.equal(res.status, 200, `request ${i}: ${res.text}`)
        }
        t.diagnostic(`under attack, the player: ${clock.figures()}; the attacker was turned away ${refused} times`)
    } finally {
        stop = true
        for (const s of sockets) s.destroy()
        await Promise.all(crowd)
        await server.stop()
    }
})

test("a body framed any other way than chunked alone is refused and the connection closed", async (t) => {
    const server = await startServer()
    const {port} = new URL(server.url)
    try {
        const host = `Host: 127.0.0.1:${port}\r\n`
        // After each header, what a reader that ignores the coding takes
        // for the next request.
        const smuggled = `GET /smuggled HTTP/1.1\r\n${host}\r\n`
        const cases = [
            [501, "Transfer-Encoding: gzip\r\n"],
            [501, "Transfer-Encoding: identity\r\n"],
            [501, "Transfer-Encoding: chunked, identity\r\n"],
            [501, "Transfer-Encoding: gzip, chunked\r\n"],
            [501, "Transfer-Encoding: xchunked\r\n"],
            [400, "Transfer-Encoding: chunked, chunked\r\n"],
            [400, "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"],
            [400, "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n"],
            [400, "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n"],
            [400, "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n"],
            [400, "Content-Length: 3\r\nTransfer-Encoding: identity\r\n"],
            [400, "Content-Length: 3\r\nContent-Length: 4\r\n"],
            [400, "Transfer-Encoding:\r\n"],
        ]
        const answers = []
        for (const [status, fields] of cases) {
            const got = statuses(await exchange(port, `GET / HTTP/1.1\r\n${host}${fields}\r\n${smuggled}`))
            answers.push(`${JSON.stringify(fields)} ${got.join(",")}`)
            assert.deepEqual(got, [status], fields)
        }
        const old = statuses(await exchange(port, `GET / HTTP/1.0\r\n${host}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n${smuggled}`))
        answers.push(`HTTP/1.0 with chunked ${old.join(",")}`)
        assert.deepEqual(old, [400], "HTTP/1.0 knows no transfer coding")
        // Chunked alone, in any case, is read as its chunks, and the request
        // after it as one; the connection then closes as asked.
        const body = "3\r\nabc\r\n0\r\n\r\n"
        for (const coding of ["chunked", "Chunked", " chunked "]) {
            const got = statuses(await exchange(port, `GET / HTTP/1.1\r\n${host}Transfer-Encoding:${coding}\r\n\r\n${body}` +
                `GET /nothing HTTP/1.1\r\n${host}Connection: close\r\n\r\n`))
            assert.deepEqual(got, [200, 404], coding)
        }
        t.diagnostic(answers.join("; "))
    } finally {
        await server.stop()
    }
})

test("what is not a regular file in the page folder is not served, and holds no worker", {timeout: 60000}, async (t) => {
    const root = mkdtempSync(join(tmpdir(), "tevra-test-root-"))
    try {
        writeFileSync(join(root, "index.html"), "<!doctype html><title>t</title>")
        execFileSync("mkfifo", [join(root, "pipe.html")])
        mkdirSync(join(root, "folder.html"))
        const server = await startServer(["--web-root", root])
        try {
            // More at once than the server has workers: none may wait for a
            // writer to the FIFO.
            const clock = stopwatch()
            const answers = await Promise.all(Array.from({length: 12}, () => clock.time(() => request(server.url, "GET", "/pipe.html"))))
            for (const res of answers) assert.equal(res.status, 404)
            assert.equal((await request(server.url, "GET", "/folder.html")).status, 404)
            assert.equal((await request(server.url, "GET", "/")).status, 200)
            t.diagnostic(`12 requests for a FIFO at once: 404 each; ${clock.figures()}`)
        } finally {
            await server.stop()
        }
    } finally {
        rmSync(root, {recursive: true, force: true})
    }
})

test("bodies and headers are counted however they come", async (t) => {
    const server = await startServer()
    const {port} = new URL(server.url)
    try {
        const host = `Host: 127.0.0.1:${port}\r\n`
        // 5 MB of chunked body, 64 KB a chunk.
        const chunk = `10000\r\n${"x".repeat(0x10000)}\r\n`
        const chunked = [`POST /api/games HTTP/1.1\r\n${host}Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n`,
            ...Array(80).fill(chunk), "0\r\n\r\n"]
        assert.equal(await rawBytes(port, chunked), 413)
        const rss = rssKiB(server.pid)
        assert.ok(rss < 64 * 1024, `the server holds ${rss} KiB`)
        t.diagnostic(`after 5 MB of chunked body: ${rss} KiB resident`)

        const fields = (n) => Array.from({length: n}, (_, i) => `X-${i}: v\r\n`).join("")
        const cases = [
            [431, `GET / HTTP/1.1\r\n${host}${fields(100000)}\r\n`],   // 100,000 header lines
            [431, `GET / HTTP/1.1\r\n${host}${fields(150)}\r\n`],      // few bytes, too many fields
            [431, `GET /${"a".repeat(20000)} HTTP/1.1\r\n${host}\r\n`], // a request line too long
            [413, `POST /api/games HTTP/1.1\r\n${host}Content-Type: application/json\r\nContent-Length: 70000\r\n\r\n`],
            [400, `POST /api/games HTTP/1.1\r\n${host}Content-Type: application/json\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n`],
            [200, `GET / HTTP/1.1\r\n${host}${fields(90)}\r\n`],
        ]
        for (const [status, bytes] of cases)
            assert.equal(await rawBytes(port, [bytes]), status, bytes.slice(0, 60))
        assert.ok(rssKiB(server.pid) < 64 * 1024)
    } finally {
        await server.stop()
    }
})

test("only loopback's own names, with the port, reach the server", async () => {
    const server = await startServer()
    const {port} = new URL(server.url)
    try {
        const game = (await request(server.url, "POST", "/api/games", {side: "white"})).json
        const paths = [["GET", "/"], ["GET", "/app.js"], ["GET", "/nothing"], ["POST", "/api/games"],
            ["GET", `/api/games/${game.id}`], ["POST", `/api/games/${game.id}/moves`], ["DELETE", `/api/games/${game.id}`]]
        const foreign = [`127.0.0.1.attacker.example:${port}`, `localhost.attacker.example:${port}`,
            `attacker.example:${port}`, `127.0.0.2:${port}`, "127.0.0.1", `127.0.0.1:${Number(port) + 1}`,
            `[::1]:${port}.example`, `127.0.0.1:${port}@attacker.example`]
        for (const host of foreign) {
            for (const [method, path] of paths) {
                // The attack: the other site's page, its Origin its own name.
                const headers = {Host: host, Origin: `http://${host}`, ...json}
                const res = await raw(server.url, {method, path, headers, body: method === "POST" ? '{"side":"white","move":"e2e4"}' : undefined})
                assert.equal(res.status, 403, `${host} ${method} ${path}`)
            }
        }
        // No host name at all, and two of them.
        for (const bytes of ["GET / HTTP/1.1\r\n\r\n", "GET / HTTP/1.0\r\n\r\n",
            `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nHost: attacker.example\r\n\r\n`])
            assert.equal(await rawBytes(port, [bytes]), 403, bytes)
        assert.equal((await request(server.url, "GET", `/api/games/${game.id}`)).json.moves.length, 0, "nothing was played")
        for (const host of [`127.0.0.1:${port}`, `localhost:${port}`, `LOCALHOST:${port}`, `[::1]:${port}`])
            assert.equal((await raw(server.url, {headers: {Host: host}})).status, 200, host)
        // A change from another site's page, and one that is not JSON.
        const move = {method: "POST", path: `/api/games/${game.id}/moves`, body: '{"move":"e2e4"}'}
        const host = `127.0.0.1:${port}`
        const refusals = [
            [403, {Host: host, Origin: "http://attacker.example", ...json}],
            [403, {Host: host, Origin: "null", ...json}],
            [403, {Host: host, Origin: `http://localhost:${port}`, ...json}],
            [415, {Host: host}],
            [415, {Host: host, "Content-Type": "text/plain"}],
            [415, {Host: host, "Content-Type": "application/x-www-form-urlencoded"}],
            [415, {Host: host, "Content-Type": "multipart/form-data; boundary=x"}],
        ]
        for (const [status, headers] of refusals) {
            const res = await raw(server.url, {...move, headers})
            assert.equal(res.status, status, JSON.stringify(headers))
            assert.equal(typeof res.json?.error, "string")
        }
        assert.equal((await raw(server.url, {...move, headers: {Host: host, Origin: `http://${host}`, "Content-Type": "application/json; charset=utf-8"}})).status, 200)
        assert.equal((await request(server.url, "DELETE", `/api/games/${game.id}`)).status, 204)
    } finally {
        await server.stop()
    }
})

const ipv6Loopback = existsSync("/proc/net/if_inet6") && /^0{31}1 .* lo$/m.test(readFileSync("/proc/net/if_inet6", "utf8"))

test("listening on [::1] works", {skip: !ipv6Loopback && "no IPv6 loopback here"}, async () => {
    const server = await startServer(["--host", "::1"])
    try {
        assert.match(server.url, /^http:\/\/\[::1\]:\d+$/)
        assert.equal((await request(server.url, "GET", "/")).status, 200)
        const created = await request(server.url, "POST", "/api/games", {side: "black"})
        assert.equal(created.status, 201)
        assert.equal(created.json.moves.length, 1)
        assert.equal((await request(server.url, "DELETE", `/api/games/${created.json.id}`)).status, 204)
    } finally {
        await server.stop()
    }
})

test("a server that requires the token refuses the API without it", async () => {
    const server = await startServer(["--require-token"])
    try {
        const token = server.token
        assert.match(token, /^[0-9a-f]{48}$/)
        const {port} = new URL(server.url)
        const cookie = `tevra_token_${port}`
        const refused = [{}, {Cookie: `${cookie}=wrong`}, {Cookie: `${cookie}=${token}x`}, {Cookie: `tevra_token_1=${token}`},
            {Authorization: `Bearer ${token.slice(1)}`}, {Authorization: token}]
        for (const headers of refused) {
            const res = await request(server.url, "POST", "/api/games", {side: "white"}, headers)
            assert.equal(res.status, 401, JSON.stringify(headers))
            assert.equal(typeof res.json.error, "string")
            assert.equal((await request(server.url, "GET", "/api/games/0123", undefined, headers)).status, 401)
        }
        // The page itself is no secret; the address printed sets the cookie.
        assert.equal((await request(server.url, "GET", "/")).status, 200)
        assert.equal((await raw(server.url, {path: "/?token=wrong", headers: {Host: `127.0.0.1:${port}`}})).status, 401)
        const landing = await raw(server.url, {path: `/?token=${token}`, headers: {Host: `127.0.0.1:${port}`}})
        assert.equal(landing.status, 303)
        assert.equal(landing.headers.location, "/")
        const [setCookie] = landing.headers["set-cookie"]
        assert.match(setCookie, new RegExp(`^${cookie}=${token};`))
        assert.match(setCookie, /; HttpOnly/)
        assert.match(setCookie, /; SameSite=Strict/)
        for (const headers of [{Cookie: `a=b; ${cookie}=${token}; c=d`}, {Authorization: `Bearer ${token}`}]) {
            const created = await request(server.url, "POST", "/api/games", {side: "white"}, headers)
            assert.equal(created.status, 201, JSON.stringify(headers))
            assert.equal((await request(server.url, "DELETE", `/api/games/${created.json.id}`, undefined, headers)).status, 204)
        }
    } finally {
        await server.stop()
    }
    // A token given is not printed.
    const given = await startServer(["--require-token", "--token", "a-given-token-0123456789"])
    try {
        assert.equal(given.token, null)
        const headers = {Authorization: "Bearer a-given-token-0123456789"}
        assert.equal((await request(given.url, "GET", "/api/games/0123", undefined, headers)).status, 404)
    } finally {
        await given.stop()
    }
})

test("each client address holds at most its quota of games", async () => {
    const server = await startServer(["--max-games", "3", "--games-per-client", "2"])
    try {
        const create = (localAddress) => raw(server.url, {method: "POST", path: "/api/games", localAddress,
            headers: {Host: new URL(server.url).host, ...json}, body: '{"side":"white"}'})
        const first = [await create("127.0.0.1"), await create("127.0.0.1")]
        for (const res of first) assert.equal(res.status, 201)
        const over = await create("127.0.0.1")
        assert.equal(over.status, 429)
        assert.match(over.json.error, /games open/)
        // Another client is not held back by the first one's games...
        const other = await create("127.0.0.2")
        assert.equal(other.status, 201)
        // ...only by the table's own cap.
        assert.equal((await create("127.0.0.3")).status, 503)
        assert.equal((await request(server.url, "DELETE", `/api/games/${first[0].json.id}`)).status, 204)
        const again = await create("127.0.0.1")
        assert.equal(again.status, 201)
        for (const id of [first[1].json.id, other.json.id, again.json.id])
            assert.equal((await request(server.url, "DELETE", `/api/games/${id}`)).status, 204)
    } finally {
        await server.stop()
    }
})

test("the game room's requests pass the same checks; a take-back of an ended game needs a place", async () => {
    const server = await startServer(["--max-games", "2", "--games-per-client", "1"])
    const host = new URL(server.url).host
    const call = (method, path, body, localAddress = "127.0.0.1", headers = {}) =>
        raw(server.url, {method, path, localAddress, headers: {Host: host, ...json, ...headers}, body})
    try {
        // Mate by the person's last move: the game ends and holds no place.
        const mated = await call("POST", "/api/games", '{"side":"black","moves":["f2f3","e7e5","g2g4","d8h4"]}')
        assert.equal(mated.status, 201)
        assert.equal(mated.json.status, "checkmate")
        const id = mated.json.id
        for (const route of ["takeback", "resign", "leave"]) {
            const path = `/api/games/${id}/${route}`
            for (const [status, headers] of [
                [403, {Host: "attacker.example"}],
                [403, {Origin: "http://attacker.example"}],
                [415, {"Content-Type": "text/plain"}],
                [415, {"Content-Type": ""}],
            ]) {
                const res = await call("POST", path, "", "127.0.0.1", headers)
                assert.equal(res.status, status, `${route} ${JSON.stringify(headers)}`)
                assert.equal(typeof res.json?.error, "string")
            }
            assert.equal((await call("GET", path)).status, 405, route)
        }
        assert.equal((await call("GET", `/api/games/${id}/pgn`, undefined, "127.0.0.1", {Host: "attacker.example"})).status, 403)
        // The person's game under way fills the quota: the ended one cannot come back...
        const playing = await call("POST", "/api/games", '{"side":"white"}')
        assert.equal(playing.status, 201)
        assert.equal((await call("POST", `/api/games/${id}/takeback`, "")).status, 429)
        // ...nor with the table full...
        assert.equal((await call("DELETE", `/api/games/${playing.json.id}`)).status, 204)
        const others = [await call("POST", "/api/games", '{"side":"white"}', "127.0.0.2"),
            await call("POST", "/api/games", '{"side":"white"}', "127.0.0.3")]
        for (const res of others) assert.equal(res.status, 201)
        assert.equal((await call("POST", `/api/games/${id}/takeback`, "")).status, 503)
        assert.equal((await call("GET", `/api/games/${id}`)).json.status, "checkmate")
        // ...but with a place it is under way again, the person to move, and holds it.
        assert.equal((await call("DELETE", `/api/games/${others[0].json.id}`)).status, 204)
        const back = await call("POST", `/api/games/${id}/takeback`, "")
        assert.equal(back.status, 200)
        assert.equal(back.json.status, "playing")
        assert.deepEqual(back.json.moves, ["f2f3", "e7e5", "g2g4"])
        assert.equal(back.json.yourTurn, true)
        assert.equal((await call("POST", "/api/games", '{"side":"white"}', "127.0.0.4")).status, 503)
    } finally {
        await server.stop()
    }
})

test("security headers on every reply", async () => {
    const server = await startServer()
    try {
        const replies = [await request(server.url, "GET", "/"), await request(server.url, "GET", "/app.js"),
            await request(server.url, "GET", "/nothing"), await request(server.url, "GET", "/api/games/0123"),
            await request(server.url, "POST", "/api/games", "{}")]
        for (const res of replies) {
            const csp = res.headers.get("content-security-policy")
            assert.match(csp, /default-src 'self'/)
            assert.match(csp, /script-src 'self'(;|$)/, "no inline script")
            assert.match(csp, /frame-ancestors 'none'/)
            assert.equal(res.headers.get("x-frame-options"), "DENY")
            assert.equal(res.headers.get("x-content-type-options"), "nosniff")
            assert.equal(res.headers.get("referrer-policy"), "no-referrer")
        }
        assert.equal(replies[3].headers.get("cache-control"), "no-store")
    } finally {
        await server.stop()
    }
})

test("the connection cap answers the excess at once", async () => {
    const server = await startServer(["--max-connections", "4"])
    const {port} = new URL(server.url)
    const idle = []
    try {
        // Four clients, one connection each (each one's share of four).
        for (let i = 0; i < 4; i++) {
            const s = net.connect({host: "127.0.0.1", port, localAddress: `127.0.0.${2 + i}`})
            s.on("error", () => {})
            await new Promise((r) => s.once("connect", r))
            idle.push(s)
        }
        // Once the server has taken the four, a fifth client is told no.
        const ask = () => raw(server.url, {headers: {Host: `127.0.0.1:${port}`}, localAddress: "127.0.0.1"})
        let res = await ask()
        for (let i = 0; i < 1000 && res.status !== 503; i++) res = await ask()
        assert.equal(res.status, 503)
        assert.equal(res.headers["retry-after"], "1")
        for (const s of idle) s.destroy()
        let status = 0
        for (let i = 0; i < 1000 && status !== 200; i++) status = (await ask()).status
        assert.equal(status, 200)
    } finally {
        for (const s of idle) s.destroy()
        await server.stop()
    }
})

test("no link leads out of the page folder", async () => {
    const root = mkdtempSync(join(tmpdir(), "tevra-test-root-"))
    const outside = mkdtempSync(join(tmpdir(), "tevra-test-outside-"))
    try {
        writeFileSync(join(root, "index.html"), "<!doctype html><title>t</title>")
        writeFileSync(join(outside, "secret.txt"), "secret")
        mkdirSync(join(root, "sub"))
        symlinkSync("/etc/passwd", join(root, "passwd"))
        symlinkSync(join(outside, "secret.txt"), join(root, "secret.txt"))
        symlinkSync(outside, join(root, "out"))
        symlinkSync("..", join(root, "sub", "up"))
        symlinkSync("index.html", join(root, "alias.html"))
        const server = await startServer(["--web-root", root])
        try {
            // Links that stay inside are followed.
            const cases = [[404, "/passwd"], [404, "/secret.txt"], [404, "/out/secret.txt"], [404, "/sub/up/sub/up/../../passwd"],
                [404, "/sub/up"], [404, "/%2e%2e/etc/passwd"], [404, "/sub/%2e%2e/%2e%2e/etc/passwd"],
                [200, "/"], [200, "/alias.html"], [200, "/sub/up/index.html"]]
            for (const [status, path] of cases) {
                const res = await request(server.url, "GET", path)
                assert.equal(res.status, status, path)
                assert.doesNotMatch(res.text, /root:|secret/)
            }
        } finally {
            await server.stop()
        }
    } finally {
        rmSync(root, {recursive: true, force: true})
        rmSync(outside, {recursive: true, force: true})
    }
})

// A process's start time since boot, as the server names its folders.
const startTime = (pid) => readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[19]

test("game folders of a server that is gone are removed at start, no others", async () => {
    const tmp = mkdtempSync(join(tmpdir(), "tevra-test-tmp-"))
    try {
        const gone = spawn("true")
        await new Promise((r) => gone.on("exit", r))
        const elsewhere = mkdtempSync(join(tmpdir(), "tevra-test-target-"))
        writeFileSync(join(elsewhere, "keep"), "")
        const folders = {
            [`tevra-web-${gone.pid}-12345-aB3dE9`]: false,                          // its server is gone
            [`tevra-web-${process.pid}-1-Zz0000`]: false,                            // the id reused by another process
            [`tevra-web-${process.pid}-${startTime(process.pid)}-Qq1111`]: true,     // a server still running
            ["tevra-web-Aa2222"]: true,                                              // not named by a server
            [`tevra-web-${gone.pid}-12345-toolong7`]: true,
            ["something-else"]: true,
        }
        for (const name of Object.keys(folders)) {
            mkdirSync(join(tmp, name))
            writeFileSync(join(tmp, name, "TEVRA016Debug.txt"), "")
        }
        symlinkSync(elsewhere, join(tmp, `tevra-web-${gone.pid}-12345-Ll3333`))  // a link, not a folder
        const server = await startServer([], {TMPDIR: tmp})
        try {
            for (const [name, kept] of Object.entries(folders)) assert.equal(existsSync(join(tmp, name)), kept, name)
            assert.ok(lstatSync(join(tmp, `tevra-web-${gone.pid}-12345-Ll3333`)).isSymbolicLink())
            assert.ok(existsSync(join(elsewhere, "keep")))
            // Its own games' folders carry its name.
            const game = (await request(server.url, "POST", "/api/games", {side: "white"})).json
            const own = readdirSync(tmp).filter((n) => n.startsWith(`tevra-web-${server.pid}-${startTime(server.pid)}-`))
            assert.equal(own.length, 1)
            assert.equal((await request(server.url, "DELETE", `/api/games/${game.id}`)).status, 204)
        } finally {
            await server.stop()
        }
        rmSync(elsewhere, {recursive: true, force: true})
    } finally {
        rmSync(tmp, {recursive: true, force: true})
    }
})
