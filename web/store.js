// Games kept on the device, in IndexedDB. Each stored game carries a version,
// bumped by every change: a change made from a version that is no longer the
// stored one is refused, so two windows on one game never fork it. Windows
// tell each other of a change on a BroadcastChannel.
const DB_NAME = "tevra"
const STORE = "games"
const CURRENT_KEY = "tevra-current"
const CHANNEL = "tevra-games"

let opened = null

function db() {
    opened ??= new Promise((resolve, reject) => {
        const req = indexedDB.open(DB_NAME, 1)
        req.onupgradeneeded = () => req.result.createObjectStore(STORE, {keyPath: "id"})
        req.onsuccess = () => resolve(req.result)
        req.onerror = () => reject(req.error)
    })
    return opened
}

const done = (req) => new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result)
    req.onerror = () => reject(req.error)
})

async function store(mode) {
    return (await db()).transaction(STORE, mode).objectStore(STORE)
}

export async function getGame(id) {
    return (await done((await store("readonly")).get(id))) ?? null
}

// Every stored game, the newest first.
export async function allGames() {
    const games = await done((await store("readonly")).getAll())
    return games.sort((a, b) => b.created - a.created)
}

// Stores `game` if the stored copy is still at `game.version` (or there is
// none): {ok: true, game} with the version bumped, or {ok: false, game} with
// the stored copy as it now stands.
export async function saveGame(game) {
    const games = await store("readwrite")
    const stored = await done(games.get(game.id))
    if (stored && stored.version !== game.version) return {ok: false, game: stored}
    const saved = {...game, version: game.version + 1, updated: Date.now()}
    await done(games.put(saved))
    channel?.postMessage({id: saved.id, version: saved.version})
    return {ok: true, game: saved}
}

export async function deleteGame(id) {
    await done((await store("readwrite")).delete(id))
    channel?.postMessage({id, deleted: true})
}

// The game a new window opens: the one last started or opened on this device.
export const currentId = () => localStorage.getItem(CURRENT_KEY)
export const setCurrentId = (id) => localStorage.setItem(CURRENT_KEY, id)

const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(CHANNEL) : null

// Calls `listener({id, version, deleted})` when another window changes a game.
export function onChange(listener) {
    channel?.addEventListener("message", (e) => listener(e.data))
}
