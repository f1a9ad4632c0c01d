// Keeps the page, the board and the engine on the device, so that the page
// reloads and plays with the network gone. The network is asked first, so a
// new version of any file is taken as soon as it is served; the copy kept is
// the answer when the network fails.
const CACHE = "tevra-page-1"
const FILES = [
    "./", "index.html", "style.css", "app.js", "board.js", "game.js", "pgn.js", "store.js", "view.js",
    "analysis.js", "arrows.js", "openings.js", "openings-data.js",
    "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
    "clock.js", "levels.js",
    "vendor/cm-chessboard/src/Chessboard.js",
    "vendor/cm-chessboard/src/extensions/markers/Markers.js",
    "vendor/cm-chessboard/src/lib/Svg.js", "vendor/cm-chessboard/src/lib/Utils.js",
    "vendor/cm-chessboard/src/model/ChessboardState.js", "vendor/cm-chessboard/src/model/Extension.js",
    "vendor/cm-chessboard/src/model/Position.js", "vendor/cm-chessboard/src/view/ChessboardView.js",
    "vendor/cm-chessboard/src/view/PositionAnimationsQueue.js", "vendor/cm-chessboard/src/view/VisualMoveInput.js",
    "vendor/cm-chessboard/assets/chessboard.css", "vendor/cm-chessboard/assets/pieces/standard.svg",
    "vendor/cm-chessboard/assets/extensions/markers/markers.css",
    "vendor/cm-chessboard/assets/extensions/markers/markers.svg",
    "engine/client.js", "engine/worker.js", "engine/answer.js", "engine/analyse.js", "engine/tevra-engine.js", "engine/tevra-engine.wasm",
]

self.addEventListener("install", (e) => {
    e.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()))
})

self.addEventListener("activate", (e) => {
    e.waitUntil((async () => {
        for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name)
        await self.clients.claim()
    })())
})

self.addEventListener("fetch", (e) => {
    const request = e.request
    if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return
    e.respondWith((async () => {
        const cache = await caches.open(CACHE)
        try {
            const response = await fetch(request)
            if (response.ok) await cache.put(request, response.clone())
            return response
        } catch (error) {
            const kept = await cache.match(request, {ignoreSearch: true})
            if (kept) return kept
            throw error
        }
    })())
})
