// tevra-web against hostile clients, on loopback only: slow and oversized
// requests, one address holding every connection it can, bodies framed to be
// read two ways, foreign host names, the access token and where a browser
// sends it, the connection cap, the page folder's links and what is not a
// file there. Every loop is bounded. The
// tests wait for states, never for time: how long the replies took under
// attack is reported (diagnostics), not asserted.
import {test} from "node:test"
import assert from "node:assert/strict"
import http from "node:http"
import net from "node:net"
import {execFileSync} from "node:child_process"
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync} from "node:fs"
import {tmpdir} from "node:os"
import {dirname, join} from "node:path"
import {SERVER, startServer, request, launchChromium} from "./helpers.mjs"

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
                resolve({status: res.statusCode, headers: res.headers, text})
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
    const server = await startServer()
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
        const timed = (path) => clock.time(() => request(server.url, "GET", path))
        for (const path of ["/", "/index.html", "/", "/index.html"]) assert.equal((await timed(path)).status, 200)
        // Until every slow client has met its deadline once: a request at
        // each cut.
        while (cut < 64) {
            await new Promise((r) => { onCut = r })
            assert.equal((await timed("/")).status, 200)
        }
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
            const res = await clock.time(() => raw(server.url, {path: "/", headers: host, localAddress: "127.0.0.1"}))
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
        const chunked = [`GET / HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n`,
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
            [413, `GET / HTTP/1.1\r\n${host}Content-Length: 70000\r\n\r\n`],
            [400, `GET / HTTP/1.1\r\n${host}Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n`],
            [200, `GET / HTTP/1.1\r\n${host}${fields(90)}\r\n`],
        ]
        for (const [status, bytes] of cases)
            assert.equal(await rawBytes(port, [bytes]), status, bytes.slice(0, 60))
        assert.ok(rssKiB(server.pid) < 64 * 1024)
    } finally {
        await server.stop()
    }
})

test("only loopback's own names, with the port, reach the server; only GET and HEAD", async () => {
    const server = await startServer()
    const {port} = new URL(server.url)
    try {
        const paths = [["GET", "/"], ["GET", "/index.html"], ["GET", "/nothing"], ["HEAD", "/"], ["POST", "/"], ["PUT", "/index.html"]]
        const foreign = [`127.0.0.1.attacker.example:${port}`, `localhost.attacker.example:${port}`,
            `attacker.example:${port}`, `127.0.0.2:${port}`, "127.0.0.1", `127.0.0.1:${Number(port) + 1}`,
            `[::1]:${port}.example`, `127.0.0.1:${port}@attacker.example`]
        for (const host of foreign) {
            for (const [method, path] of paths) {
                // The attack: the other site's page, its Origin its own name.
                const headers = {Host: host, Origin: `http://${host}`}
                const res = await raw(server.url, {method, path, headers, body: method === "GET" || method === "HEAD" ? undefined : "x"})
                assert.equal(res.status, 403, `${host} ${method} ${path}`)
            }
        }
        // No host name at all, and two of them.
        for (const bytes of ["GET / HTTP/1.1\r\n\r\n", "GET / HTTP/1.0\r\n\r\n",
            `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nHost: attacker.example\r\n\r\n`])
            assert.equal(await rawBytes(port, [bytes]), 403, bytes)
        for (const host of [`127.0.0.1:${port}`, `localhost:${port}`, `LOCALHOST:${port}`, `[::1]:${port}`])
            assert.equal((await raw(server.url, {headers: {Host: host}})).status, 200, host)
        // Files are only read.
        const host = `127.0.0.1:${port}`
        for (const method of ["POST", "PUT", "DELETE", "PATCH", "OPTIONS"]) {
            const res = await raw(server.url, {method, path: "/index.html", headers: {Host: host}, body: method === "OPTIONS" ? undefined : "x"})
            assert.equal(res.status, 405, method)
            assert.equal(res.headers.allow, "GET, HEAD")
        }
        assert.equal(await rawBytes(port, [`BREW / HTTP/1.1\r\nHost: ${host}\r\n\r\n`]), 501)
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
    } finally {
        await server.stop()
    }
})

test("under a token the page lies at /TOKEN/ only, and no cookie carries it", async () => {
    const server = await startServer(["--require-token"])
    try {
        const {token} = server
        assert.match(token, /^[0-9a-f]{48}$/)
        assert.equal(server.printed, `${server.url}/${token}/`)
        const host = {Host: new URL(server.url).host}
        const refused = ["/", "/index.html", `/?token=${token}`, `/${token.slice(1)}/`, `/${token}x/`, `/${token.toUpperCase()}/`,
            `/x/${token}/`, `/%2F${token}/`, `/${token.slice(0, -1)}%${token.slice(-1)}/`]
        for (const path of refused) {
            const res = await raw(server.url, {path, headers: host})
            assert.equal(res.status, 403, path)
            assert.doesNotMatch(res.text, /<title>/, path)
        }
        const page = await raw(server.url, {path: `/${token}/`, headers: host})
        assert.equal(page.status, 200)
        assert.match(page.text, /<title>/)
        assert.equal((await raw(server.url, {path: `/${token}/index.html?x=1`, headers: host})).status, 200)
        assert.equal((await raw(server.url, {path: `/${token}/../index.html`, headers: host})).status, 404)
        const bare = await raw(server.url, {path: `/${token}`, headers: host})
        assert.equal(bare.status, 308)
        assert.equal(bare.headers.location, `/${token}/`)
        for (const res of [page, bare]) assert.equal(res.headers["set-cookie"], undefined)
    } finally {
        await server.stop()
    }
    // A token given is not printed.
    const given = await startServer(["--require-token", "--token", "a-given-token-0123456789"])
    try {
        assert.equal(given.token, null)
        assert.equal((await request(given.url, "GET", "/a-given-token-0123456789/")).status, 200)
        assert.equal((await request(given.url, "GET", "/")).status, 403)
    } finally {
        await given.stop()
    }
})

test("a browser that opened the room sends its token to no other port of the host", {timeout: 120000}, async (t) => {
    const server = await startServer(["--require-token"])
    // Another service on another port of the same host, keeping all it is sent.
    const seen = []
    const other = http.createServer((req, res) => {
        seen.push(`${req.method} ${req.url} ${JSON.stringify(req.headers)}`)
        res.setHeader("Content-Type", "text/html")
        res.end("<!doctype html><title>other</title><img src=/pixel.png>")
    })
    await new Promise((r) => other.listen(0, "127.0.0.1", r))
    const browser = await launchChromium()
    try {
        const page = await (await browser.newContext()).newPage()
        // The page's own files come under the token's path.
        const files = []
        page.on("response", (res) => {
            if (/\.(css|js)$/.test(new URL(res.url()).pathname)) files.push(`${res.status()} ${new URL(res.url()).pathname}`)
        })
        const opened = await page.goto(server.printed)
        assert.equal(opened.status(), 200)
        await page.waitForLoadState("load")
        // Then the other port, with what its page asks for.
        await page.goto(`http://127.0.0.1:${other.address().port}/`)
        await page.waitForLoadState("load")
        assert.ok(seen.length >= 2, seen.join("\n"))
        for (const request of seen) assert.ok(!request.includes(server.token), `the other port was sent the token: ${request}`)
        assert.ok(files.length > 0, "the page loads files of its own")
        // A build without emscripten (the sanitizers') has a page folder with
        // no engine: that one file is missing, asked for under the token too.
        const engineBuilt = existsSync(join(dirname(SERVER), "web", "engine", "tevra-engine.js"))
        for (const f of files) {
            const missing = !engineBuilt && /\/engine\/tevra-engine\.js$/.test(f)
            assert.match(f, new RegExp(`^${missing ? 404 : 200} /${server.token}/`))
        }
        t.diagnostic(`the other port was asked ${seen.length} times, never with the token; the room's files: ${files.length}`)
    } finally {
        await browser.close()
        await new Promise((r) => other.close(r))
        await server.stop()
    }
})

test("security headers on every reply", async () => {
    const server = await startServer()
    try {
        const replies = [await request(server.url, "GET", "/"), await request(server.url, "GET", "/index.html"),
            await request(server.url, "GET", "/nothing"), await request(server.url, "POST", "/", "{}")]
        for (const res of replies) {
            const csp = res.headers.get("content-security-policy")
            assert.match(csp, /default-src 'self'/)
            assert.match(csp, /script-src 'self' 'wasm-unsafe-eval'(;|$)/, "no inline script; WebAssembly compiled")
            assert.match(csp, /frame-ancestors 'none'/)
            assert.equal(res.headers.get("x-frame-options"), "DENY")
            assert.equal(res.headers.get("x-content-type-options"), "nosniff")
            assert.equal(res.headers.get("referrer-policy"), "no-referrer")
        }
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
