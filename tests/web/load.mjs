// A bounded load test, run by hand (not part of the suite):
//   node tests/web/load.mjs build/tevra-web [GAMES] [CLIENTS] [MOVES] [ROUNDS]
// CLIENTS concurrent clients create GAMES games in all (half as white, half
// as black), play MOVES random legal moves in each, and delete them; this is
// repeated ROUNDS times. Reports the times, and after each round what the
// server holds: child processes, game folders, open descriptors, memory.
import {readdirSync, readFileSync} from "node:fs"
import {tmpdir} from "node:os"

const [binary, games = 300, clients = 16, moves = 3, rounds = 3] = process.argv.slice(2).map((a, i) => i ? Number(a) : a)
process.env.TEVRA_WEB = binary
const {startServer, childPids, request, seeded} = await import("./helpers.mjs")

const server = await startServer(["--max-games", String(clients)])
const rss = () => Number(readFileSync(`/proc/${server.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1])
const fds = () => readdirSync(`/proc/${server.pid}/fd`).length
const threads = () => readdirSync(`/proc/${server.pid}/task`).length
const folders = () => readdirSync(tmpdir()).filter((n) => n.startsWith("tevra-web-")).length
const snapshot = () => ({children: childPids(server.pid).length, folders: folders(), fds: fds(), threads: threads(), rssKiB: rss()})

console.log("start", JSON.stringify(snapshot()))
const latencies = {create: [], move: [], delete: []}
let failures = 0
const timed = async (kind, fn) => {
    const t0 = performance.now()
    const res = await fn()
    latencies[kind].push(performance.now() - t0)
    return res
}

async function client(id, count, round) {
    const random = seeded(round * 1000 + id)
    for (let g = 0; g < count; g++) {
        const side = (id + g) % 2 ? "black" : "white"
        const created = await timed("create", () => request(server.url, "POST", "/api/games", {side}))
        if (created.status !== 201) { failures++; continue }
        let game = created.json
        for (let m = 0; m < moves && game.status === "playing"; m++) {
            const move = game.legalMoves[Math.floor(random() * game.legalMoves.length)]
            const res = await timed("move", () => request(server.url, "POST", `/api/games/${game.id}/moves`, {move}))
            if (res.status !== 200) { failures++; break }
            game = res.json
        }
        const del = await timed("delete", () => request(server.url, "DELETE", `/api/games/${game.id}`))
        if (del.status !== 204) failures++
    }
}

const pct = (list, p) => list.length ? list.slice().sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(list.length * p))].toFixed(1) : "-"
for (let round = 1; round <= rounds; round++) {
    for (const k of Object.keys(latencies)) latencies[k] = []
    const t0 = performance.now()
    const per = Math.ceil(games / clients)
    await Promise.all(Array.from({length: clients}, (_, i) => client(i, Math.min(per, games - i * per), round)))
    const seconds = (performance.now() - t0) / 1000
    const requests = Object.values(latencies).reduce((n, l) => n + l.length, 0)
    console.log(`round ${round}: ${latencies.create.length} games, ${latencies.move.length} moves, ${requests} requests in ${seconds.toFixed(1)} s (${(requests / seconds).toFixed(0)}/s), failures ${failures}`)
    for (const [k, l] of Object.entries(latencies)) console.log(`  ${k}: median ${pct(l, 0.5)} ms, p95 ${pct(l, 0.95)} ms, max ${pct(l, 1)} ms`)
    // Idle keep-alive connections close after 5 s: then count descriptors.
    await new Promise((r) => setTimeout(r, 6000))
    console.log("  after", JSON.stringify(snapshot()))
}
const {code} = await server.stop()
console.log(`server exit ${code}; game folders left ${folders()}`)
