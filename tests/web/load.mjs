// A bounded load test, run by hand (not part of the suite):
//   node tests/web/load.mjs build/tevra-web [REQUESTS] [CLIENTS] [ROUNDS]
// CLIENTS concurrent clients fetch the page's files (every file under the
// page's folder, in turn) REQUESTS times in all; this is repeated ROUNDS
// times. Reports the times, and after each round what the server holds:
// open descriptors, threads, memory.
import {readdirSync, readFileSync, statSync} from "node:fs"
import {join, relative} from "node:path"

const [binary, requests = 3000, clients = 16, rounds = 3] = process.argv.slice(2).map((a, i) => i ? Number(a) : a)
process.env.TEVRA_WEB = binary
const {startServer, request} = await import("./helpers.mjs")

const root = process.env.TEVRA_WEB_ROOT ?? new URL("../../web", import.meta.url).pathname
const files = []
const walk = (dir) => {
    for (const name of readdirSync(dir)) {
        const full = join(dir, name)
        if (statSync(full).isDirectory()) walk(full)
        else files.push("/" + relative(root, full))
    }
}
walk(root)

const server = await startServer(["--web-root", root])
const rss = () => Number(readFileSync(`/proc/${server.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1])
const fds = () => readdirSync(`/proc/${server.pid}/fd`).length
const threads = () => readdirSync(`/proc/${server.pid}/task`).length
const snapshot = () => ({fds: fds(), threads: threads(), rssKiB: rss()})

console.log(`${files.length} files under ${root}; start`, JSON.stringify(snapshot()))
let failures = 0
const pct = (list, p) => list.length ? list.slice().sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(list.length * p))].toFixed(1) : "-"
for (let round = 1; round <= rounds; round++) {
    const times = []
    let next = 0
    const client = async () => {
        while (next < requests) {
            const path = files[next++ % files.length]
            const t0 = performance.now()
            const res = await request(server.url, "GET", path)
            times.push(performance.now() - t0)
            if (res.status !== 200) failures++
        }
    }
    const t0 = performance.now()
    await Promise.all(Array.from({length: clients}, client))
    const seconds = (performance.now() - t0) / 1000
    console.log(`round ${round}: ${times.length} requests in ${seconds.toFixed(1)} s (${(times.length / seconds).toFixed(0)}/s), failures ${failures}`)
    console.log(`  median ${pct(times, 0.5)} ms, p95 ${pct(times, 0.95)} ms, max ${pct(times, 1)} ms`)
    // Idle keep-alive connections close after 5 s: then count descriptors.
    await new Promise((r) => setTimeout(r, 6000))
    console.log("  after", JSON.stringify(snapshot()))
}
const {code} = await server.stop()
console.log(`server exit ${code}`)
