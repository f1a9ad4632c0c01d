// Shared by the API and browser tests: a tevra-web of their own on a free
// loopback port, its child processes, and chess.js's view of a game.
import {spawn} from "node:child_process"
import {readdirSync, readFileSync} from "node:fs"
import {Chess} from "chess.js"
import {chromium} from "playwright-core"

export const SERVER = process.env.TEVRA_WEB
if (!SERVER) throw new Error("set TEVRA_WEB to the tevra-web executable")

// The address printed may carry the access token: `url` is the address
// without it, `token` the token, `printed` the address as printed.
export async function startServer(args = [], env = {}) {
    const proc = spawn(SERVER, ["--port", "0", ...args], {stdio: ["ignore", "pipe", "inherit"], env: {...process.env, ...env}})
    const printed = await new Promise((resolve, reject) => {
        let out = ""
        proc.stdout.on("data", (chunk) => {
            out += chunk
            const m = out.match(/serving (http:\/\/\S+)\n/)
            if (m) resolve(new URL(m[1]))
        })
        proc.on("exit", (code) => reject(new Error(`tevra-web exited with ${code}: ${out}`)))
    })
    const url = printed.origin
    // The token in the query, or as the page's path: /TOKEN/.
    const token = printed.searchParams.get("token") ?? printed.pathname.match(/^\/([^/]+)\/$/)?.[1] ?? null
    const exited = new Promise((resolve) => proc.on("exit", (code, signal) => resolve({code, signal})))
    return {
        url, token, printed: printed.href, proc, pid: proc.pid, exited,
        async stop() {
            if (proc.exitCode === null) proc.kill("SIGTERM")
            return exited
        }
    }
}

// Processes whose parent is `pid`, read from /proc.
export function childPids(pid) {
    const children = []
    for (const name of readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue
        try {
            const stat = readFileSync(`/proc/${name}/stat`, "utf8")
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ")
            if (Number(fields[1]) === pid) children.push({pid: Number(name), state: fields[0]})
        } catch { /* gone meanwhile */ }
    }
    return children
}

export async function request(base, method, path, body, headers = {}) {
    const options = {method, headers: {...headers}}
    if (body !== undefined) options.body = typeof body === "string" ? body : JSON.stringify(body)
    // A change goes as JSON, with a body or not, as the page sends it.
    if (body !== undefined || method === "POST") options.headers["Content-Type"] ??= "application/json"
    const res = await fetch(base + path, options)
    const text = await res.text()
    let json = null
    try { json = text ? JSON.parse(text) : null } catch { /* not JSON */ }
    return {status: res.status, json, text, headers: res.headers}
}

// chess.js replaying a game given in coordinate form.
export function replay(moves) {
    const chess = new Chess()
    for (const m of moves) {
        const move = chess.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
        if (!move) throw new Error(`illegal move ${m} after ${chess.history().join(" ")}`)
    }
    return chess
}

// Legal moves in coordinate form, promotions to queen and knight only (the
// only ones the program knows).
export function legalMoves(chess) {
    return chess.moves({verbose: true})
        .filter((m) => !m.promotion || m.promotion === "q" || m.promotion === "n")
        .map((m) => m.from + m.to + (m.promotion ?? ""))
        .sort()
}

// How chess.js would end the game here: [status, draw reason].
export function ending(chess) {
    if (chess.isCheckmate()) return ["checkmate", undefined]
    if (chess.isStalemate()) return ["stalemate", undefined]
    if (chess.isInsufficientMaterial()) return ["draw", "insufficient-material"]
    if (chess.isThreefoldRepetition()) return ["draw", "threefold"]
    if (chess.isDrawByFiftyMoves()) return ["draw", "fifty-move"]
    return ["playing", undefined]
}

// Moves in coordinate form that open the game and then shuffle pieces
// without a capture, a pawn move or a position seen before, so that the
// half-move clock reaches `quiet`. Seeded, so a failure can be replayed.
export function quietGame(quiet, seed) {
    for (let attempt = 0; ; attempt++) {
        const moves = quietTry(quiet, seeded(seed + attempt))
        if (moves) return moves
    }
}

function quietTry(quiet, random) {
    const chess = new Chess()
    const opening = ["e2e4", "e7e5", "d2d4", "d7d5", "b2b3", "b7b6", "g2g3", "g7g6"]
    for (const m of opening) chess.move({from: m.slice(0, 2), to: m.slice(2, 4)})
    const seen = new Set([chess.fen().split(" ").slice(0, 4).join(" ")])
    const moves = [...opening]
    for (let i = 0; i < quiet; i++) {
        const choices = chess.moves({verbose: true}).filter((m) => {
            if (m.captured || m.piece === "p") return false
            chess.move(m)
            const ok = !seen.has(chess.fen().split(" ").slice(0, 4).join(" ")) && !chess.inCheck() && !chess.isGameOver()
            chess.undo()
            return ok
        })
        if (!choices.length) return null
        const m = choices[Math.floor(random() * choices.length)]
        chess.move(m)
        seen.add(chess.fen().split(" ").slice(0, 4).join(" "))
        moves.push(m.from + m.to)
    }
    return moves
}

// A seeded random game of `plies` moves that the rules never end on the way.
export function longGame(plies, seed) {
    for (let attempt = 0; ; attempt++) {
        const random = seeded(seed + attempt)
        const chess = new Chess()
        const moves = []
        while (moves.length < plies) {
            // Tried in a random order until one leaves the game going.
            const choices = legalMoves(chess)
            let played = null
            while (choices.length && !played) {
                const [m] = choices.splice(Math.floor(random() * choices.length), 1)
                chess.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
                if (ending(chess)[0] === "playing") played = m
                else chess.undo()
            }
            if (!played) break
            moves.push(played)
        }
        if (moves.length === plies) return moves
    }
}

// A small seeded generator (mulberry32), so a failing game can be replayed.
export function seeded(seed) {
    let a = seed >>> 0
    return () => {
        a = (a + 0x6D2B79F5) >>> 0
        let t = a
        t = Math.imul(t ^ (t >>> 15), t | 1)
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
}

// The page folder served as plain files, as any static host would: no API,
// nothing but GET and HEAD of the files under `root`.
export async function serveStatic(root) {
    const {createServer} = await import("node:http")
    const {readFile, stat} = await import("node:fs/promises")
    const path = await import("node:path")
    const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
                   ".css": "text/css", ".svg": "image/svg+xml", ".png": "image/png", ".wasm": "application/wasm",
                   ".json": "application/json", ".webmanifest": "application/manifest+json"}
    const requests = []
    const server = createServer(async (req, res) => {
        requests.push(`${req.method} ${req.url}`)
        let file = path.join(root, decodeURIComponent(new URL(req.url, "http://x").pathname))
        if (!file.startsWith(path.resolve(root))) { res.writeHead(403).end(); return }
        try {
            if ((await stat(file)).isDirectory()) file = path.join(file, "index.html")
            const body = await readFile(file)
            res.writeHead(200, {"Content-Type": types[path.extname(file)] ?? "application/octet-stream",
                                "Cache-Control": "no-cache"})
            res.end(req.method === "HEAD" ? undefined : body)
        } catch {
            res.writeHead(404).end()
        }
    })
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve))
    return {
        url: `http://127.0.0.1:${server.address().port}`, requests,
        stop: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve) }),
    }
}

// Debian's chromium, headless, quiet on the network: never a downloaded
// browser. Playwright gives every launch a fresh --user-data-dir of its own,
// removed on close.
export function launchChromium() {
    return chromium.launch({
        executablePath: "/usr/bin/chromium",
        args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    })
}
