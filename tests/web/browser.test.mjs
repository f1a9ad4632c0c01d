// The page in Debian's chromium, driven by playwright-core, served as plain
// files (no API: the engine is WebAssembly in the page's worker): whole games
// by clicks, drag, the keyboard and typed moves, browsing, flip, take-back,
// resignation, PGN and FEN, draws, promotion, levels, reloads on line and
// off, the games kept on the device, imports, two windows on one game, dark
// scheme and phone width. Screenshots go to TEVRA_WEB_ARTIFACTS.
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {mkdirSync, readFileSync, statSync} from "node:fs"
import {tmpdir} from "node:os"
import path from "node:path"
import {Chess} from "chess.js"
import {serveStatic, legalMoves, longGame, seeded, launchChromium} from "./helpers.mjs"

const AXE = new URL("./node_modules/axe-core/axe.min.js", import.meta.url).pathname

const ARTIFACTS = process.env.TEVRA_WEB_ARTIFACTS ?? path.join(tmpdir(), "tevra-web-artifacts")
// The installed page folder: build/web beside the tevra-web built with it.
const ROOT = process.env.TEVRA_WEB_ROOT ?? path.join(path.dirname(process.env.TEVRA_WEB), "web")
const TIMEOUT = 60000  // a bound for a hung page, not a measure: every wait is for a state

let server, browser

before(async () => {
    mkdirSync(ARTIFACTS, {recursive: true})
    statSync(path.join(ROOT, "engine", "client.js"))  // the page folder with its engine, or a clear failure
    server = await serveStatic(ROOT)
    browser = await launchChromium()
})

after(async () => {
    await browser?.close()
    await server?.stop()
    // Plain files only: the page never asks a server for a game.
    assert.deepEqual(server?.requests.filter((r) => /\/api\//.test(r)) ?? [], [])
})

async function openPage({viewport = {width: 1000, height: 700}, colorScheme = "light", context} = {}) {
    // Less motion: the pieces do not slide (the page honours the system's wish).
    context ??= await browser.newContext({viewport, colorScheme, reducedMotion: "reduce"})
    const page = await context.newPage()
    const errors = []
    page.on("pageerror", (e) => errors.push(e.message))
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
    page.setDefaultTimeout(TIMEOUT)
    return {page, context, errors}
}

const text = (page, id) => page.textContent(`[data-testid=${id}]`)
const sanOf = async (page) => (await text(page, "san-moves")).split(" ").filter(Boolean)
const until = (page, fn, arg) => page.waitForFunction(fn, arg, {timeout: TIMEOUT})
const statusIs = (page, re) => until(page, (source) =>
    new RegExp(source).test(document.querySelector("[data-testid=status]").textContent), re.source)
const messageIs = (page, re) => until(page, (source) =>
    new RegExp(source).test(document.querySelector("#message").textContent), re.source)

// Waits until the game holds `count` moves and the person may play: the
// status says so and the field takes a move.
async function waitForTurn(page, count) {
    await until(page, ([n]) => {
        const san = document.querySelector("[data-testid=san-moves]").textContent.split(" ").filter(Boolean)
        return san.length === n && /your turn/.test(document.querySelector("[data-testid=status]").textContent) &&
            !document.querySelector("[data-testid=move-input]").readOnly
    }, [count])
    return sanOf(page)
}

// The game as chess.js plays the SAN the page shows, from `fen`.
function chessOf(san, fen) {
    const chess = new Chess(fen)
    for (const m of san) chess.move(m)
    return chess
}

async function squareCentre(page, square) {
    await page.locator("[data-testid=board]").scrollIntoViewIfNeeded()
    const box = await page.locator(`[data-testid=board] rect[data-square=${square}]`).boundingBox()
    return {x: box.x + box.width / 2, y: box.y + box.height / 2}
}

const targetsShown = (page) => page.locator("[data-testid=board] .marker-dot").first().waitFor()

async function clickMove(page, from, to) {
    const a = await squareCentre(page, from)
    await page.mouse.click(a.x, a.y)
    await targetsShown(page)
    const b = await squareCentre(page, to)
    await page.mouse.click(b.x, b.y)
}

async function dragMove(page, from, to) {
    const a = await squareCentre(page, from)
    const b = await squareCentre(page, to)
    await page.mouse.move(a.x, a.y)
    await page.mouse.down()
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, {steps: 4})
    await page.mouse.move(b.x, b.y, {steps: 4})
    await page.mouse.up()
}

async function typeMove(page, word) {
    await page.fill("[data-testid=move-input]", word)
    await page.press("[data-testid=move-input]", "Enter")
}

// A game started from pasted text, the person playing `side` at `level`.
async function importGame(page, pasted, {side = "white", level = null} = {}) {
    await page.check(`input[name=side][value=${side}]`)
    if (level) await page.selectOption("[data-testid=level]", level)
    if (!await page.isVisible("[data-testid=import-text]")) await page.click("#import-box summary")
    await page.fill("[data-testid=import-text]", pasted)
    await page.click("[data-testid=import]")
}

// Resigning asks first: the question, then yes.
async function resign(page) {
    await page.click("[data-testid=resign]")
    await page.click("[data-testid=resign-yes]")
    await page.locator("[data-testid=result]").waitFor()
}

async function newPage(options) {
    const opened = await openPage(options)
    await opened.page.goto(server.url + "/")
    await waitForTurn(opened.page, 0)
    return opened
}

test("a whole game against the engine in the page, by clicks, drag, SAN and coordinates", async () => {
    const {page, context, errors} = await newPage()
    assert.match(await text(page, "status"), /White to move: your turn/)

    await clickMove(page, "g1", "f3")
    let san = await waitForTurn(page, 2)
    assert.equal(san[0], "Nf3")
    chessOf(san)  // the reply is legal SAN
    assert.match(await text(page, "announce"), new RegExp(`tevra played ${san[1].replace("+", "\\+")}`))
    assert.equal(await page.locator("[data-testid=board] .marker-last-move").count(), 2)
    assert.notEqual(await page.evaluate(() => document.activeElement?.dataset.testid), "move-input")

    // SAN typed, then coordinates typed: the focus stays in the field.
    const typed = chessOf(san).moves().find((m) => /^[de][34]$/.test(m)) ?? chessOf(san).moves()[0]
    await page.click("[data-testid=move-input]")
    await typeMove(page, typed)
    san = await waitForTurn(page, 4)
    assert.equal(san[2], typed)
    const coordinate = legalMoves(chessOf(san)).find((m) => m.startsWith("b1")) ?? legalMoves(chessOf(san))[0]
    await typeMove(page, coordinate)
    san = await waitForTurn(page, 6)
    const expected = chessOf(san.slice(0, 4)).move({from: coordinate.slice(0, 2), to: coordinate.slice(2, 4), promotion: coordinate[4]}).san
    assert.equal(san[4], expected)
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), "move-input")
    assert.match(await text(page, "moves"), /1\.\s*Nf3.*2\..*3\./s)
    await typeMove(page, "Ra8")
    await messageIs(page, /Not a legal move here: "Ra8"/)
    assert.deepEqual(await sanOf(page), san)

    // To the end: a dragged move, then seeded random moves typed against
    // the program's full strength, until the rules or the program end it.
    const chess = chessOf(san)
    const pawn = chess.moves({verbose: true}).find((m) => m.piece === "p") ?? chess.moves({verbose: true})[0]
    await dragMove(page, pawn.from, pawn.to)
    const random = seeded(29)
    for (;;) {
        await until(page, () => !/thinking/.test(document.querySelector("[data-testid=status]").textContent) &&
            (/your turn/.test(document.querySelector("[data-testid=status]").textContent) &&
             !document.querySelector("[data-testid=move-input]").readOnly ||
             !document.querySelector("[data-testid=result]").hidden))
        if (await page.isVisible("[data-testid=result]")) break
        const moves = legalMoves(chessOf(await sanOf(page)))
        assert.ok((await sanOf(page)).length < 400, "the game ends")
        await typeMove(page, moves[Math.floor(random() * moves.length)])
    }
    const final = chessOf(await sanOf(page))
    assert.ok(final.isGameOver(), "the page ends the game where the rules do")
    assert.match(await text(page, "result"), final.isCheckmate() ? /checkmate, (White|Black) wins/ : /½-½ draw by/)
    assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
    assert.deepEqual(errors, [])
    await context.close()
})

test("browse the game with the list, the buttons and the keys; flip", async () => {
    const {page, context, errors} = await newPage()
    await typeMove(page, "e4")
    await waitForTurn(page, 2)
    await typeMove(page, "d4")
    const san = await waitForTurn(page, 4)
    const placement = (ply) => chessOf(san.slice(0, ply)).fen().split(" ")[0]
    const shown = async (ply) => {
        await until(page, (fen) => document.querySelector("[data-testid=fen-text]").textContent.startsWith(fen + " "),
                    placement(ply))
        return (await text(page, "fen-text")).split(" ")[0]
    }

    await page.click("[data-testid=nav-back]")
    assert.equal(await shown(3), placement(3))
    assert.equal(await page.isVisible("[data-testid=nav-live]"), true)
    await until(page, () => document.querySelector("[data-testid=move-input]").readOnly)
    // Browsing is said, with the way back.
    assert.match(await text(page, "status"), /earlier position.*Back to the game/)
    await page.locator("h1").click()
    await page.keyboard.press("ArrowLeft")
    assert.equal(await shown(2), placement(2))
    await page.keyboard.press("Home")
    assert.equal(await shown(0), placement(0))
    await page.keyboard.press("ArrowRight")
    assert.equal(await shown(1), placement(1))
    await page.click("[data-testid=moves] button[data-ply='3']")
    assert.equal(await shown(3), placement(3))
    assert.equal(await page.locator("[data-testid=board] g[data-piece]").count(), 32)
    await page.click("[data-testid=nav-forward]")
    await page.locator("[data-testid=nav-live]").waitFor({state: "hidden"})
    await page.click("[data-testid=nav-back]")
    await page.click("[data-testid=nav-live]")
    await page.locator("[data-testid=nav-live]").waitFor({state: "hidden"})
    await waitForTurn(page, 4)

    // Flip: black at the bottom, then back.
    const whiteAtBottom = (yes) => until(page, (yes) => {
        const y = (square) => document.querySelector(`[data-testid=board] rect[data-square=${square}]`)?.getBoundingClientRect().y
        const a1 = y("a1"), a8 = y("a8")
        return a1 !== undefined && a8 !== undefined && (a1 > a8) === yes
    }, yes)
    await whiteAtBottom(true)
    await page.click("[data-testid=flip]")
    await until(page, () => document.querySelector("[data-testid=flip]").getAttribute("aria-pressed") === "true")
    await whiteAtBottom(false)
    await page.click("[data-testid=flip]")
    await until(page, () => document.querySelector("[data-testid=flip]").getAttribute("aria-pressed") === "false")
    await whiteAtBottom(true)
    assert.deepEqual(errors, [])
    await context.close()
})

test("take back, resign, the result banner, PGN copied and FEN shown, rematch", async () => {
    const {page, context, errors} = await newPage()
    await context.grantPermissions(["clipboard-read", "clipboard-write"], {origin: server.url})
    assert.equal(await page.isDisabled("[data-testid=takeback]"), true)
    await typeMove(page, "e4")
    await waitForTurn(page, 2)
    await typeMove(page, "Nc3")
    const four = await waitForTurn(page, 4)
    await page.click("[data-testid=takeback]")
    assert.deepEqual(await waitForTurn(page, 2), four.slice(0, 2))
    await until(page, (fen) => document.querySelector("[data-testid=fen-text]").textContent.startsWith(fen + " "),
                chessOf(four.slice(0, 2)).fen().split(" ")[0])
    await typeMove(page, "Nf3")
    const san = await waitForTurn(page, 4)
    assert.equal(san[2], "Nf3")

    // Resigning asks first; no leaves the game as it was.
    await page.click("[data-testid=resign]")
    await page.locator("[data-testid=resign-yes]").waitFor()
    await page.click("[data-testid=resign-no]")
    await page.locator("[data-testid=resign-yes]").waitFor({state: "hidden"})
    assert.equal(await page.isVisible("[data-testid=result]"), false)
    assert.deepEqual(await waitForTurn(page, 4), san)
    await resign(page)
    assert.equal(await text(page, "result"), "0-1 White resigns")
    assert.match(await text(page, "status"), /You resigned/)
    assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
    assert.equal(await page.isDisabled("[data-testid=resign]"), true)
    // The ended game shows no move field, and New game once.
    assert.equal(await page.isVisible("[data-testid=move-input]"), false)
    assert.equal(await page.locator("button:visible", {hasText: /^New game$/}).count(), 1)

    await page.click("details.export summary")
    await page.click("[data-testid=pgn]")
    await until(page, () => /PGN copied/.test(document.querySelector("[data-testid=announce]").textContent))
    const copied = await page.evaluate(() => navigator.clipboard.readText())
    assert.equal(copied, await text(page, "pgn-text"))
    const chess = new Chess()
    chess.loadPgn(copied)
    assert.deepEqual(chess.history(), san)
    const tags = chess.getHeaders()
    assert.deepEqual(Object.keys(tags), ["Event", "Site", "Date", "Round", "White", "Black", "Result", "BlackElo"])
    assert.equal(tags.Black, "TEVRA 05/12/2004")
    // The program's rating is its level's, as the level select shows it.
    assert.match(await page.textContent("[data-testid=level] option:checked"), new RegExp(`about ${tags.BlackElo}\\b`))
    assert.equal(tags.Result, "0-1")
    assert.equal(await text(page, "fen-text"), chess.fen())
    await page.screenshot({path: path.join(ARTIFACTS, "web-resigned.png")})

    // Rematch: colours swapped.
    await page.click("[data-testid=rematch]")
    await waitForTurn(page, 1)
    assert.match(await text(page, "status"), /Black to move: your turn/)
    assert.equal(await page.isVisible("[data-testid=result]"), false)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a PGN and a FEN imported start where they should; refused ones say why", async () => {
    const {page, context, errors} = await newPage()
    // Three times the start position, once the person plays Ng8: a draw.
    await importGame(page, '[Event "x"]\n\n1. Nf3 Nf6 2. Ng1 {back} Ng8 3. Nf3 (3. e4) Nf6 4. Ng1 *', {side: "black"})
    assert.deepEqual(await waitForTurn(page, 7), ["Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1"])
    await typeMove(page, "Ng8")
    await page.locator("[data-testid=result]").waitFor()
    assert.equal(await text(page, "result"), "½-½ draw by threefold repetition")
    assert.match(await text(page, "status"), /Draw by threefold repetition/)
    assert.match(await text(page, "announce"), /draw by threefold repetition/)
    assert.equal(await page.isDisabled("[data-testid=move-input]"), true)

    // A FEN with black to move, the person black: the move list starts at 1...
    const fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"
    await importGame(page, fen, {side: "black"})
    await waitForTurn(page, 0)
    assert.equal(await text(page, "fen-text"), fen)
    await typeMove(page, "Kd7")
    const san = await waitForTurn(page, 2)
    assert.equal(san[0], "Kd7")
    assert.match(await text(page, "moves"), /^\s*1\.\s*Kd7\s*2\./)

    // A FEN with white to move, the person black: the program begins.
    await importGame(page, "7k/8/8/8/8/8/8/KR6 w - - 0 40", {side: "black"})
    await waitForTurn(page, 1)
    chessOf(await sanOf(page), "7k/8/8/8/8/8/8/KR6 w - - 0 40")

    const refusals = [
        ["8/8/8/8/8/8/8/8 w - - 0 1", /The position cannot be played: .+/],
        ["1. e4 e5 2. Ke3", /Move 2\. Ke3 is not legal there/],
        ["hello", /neither a FEN nor a PGN/],
    ]
    const before = await sanOf(page)
    for (const [pasted, why] of refusals) {
        await importGame(page, pasted)
        await messageIs(page, why)
        assert.deepEqual(await sanOf(page), before, "the game shown stays")
    }
    assert.deepEqual(errors, [])
    await context.close()
})

test("promotion offers every piece in a modal dialog that any change of the game closes; the knight is played", async () => {
    const {page, context, errors} = await newPage()
    const dialog = page.locator("#promotion")
    const pgn = "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6"
    await importGame(page, pgn)
    await waitForTurn(page, 8)
    await clickMove(page, "b7", "a8")
    await dialog.waitFor({state: "visible"})
    assert.deepEqual(await dialog.locator("button[data-piece]:not(.cancel):visible").allTextContents(),
                     ["Queen", "Rook", "Bishop", "Knight"])
    await page.locator("[data-testid=board] g[data-piece=wp][data-square=a8]").waitFor()
    await page.screenshot({path: path.join(ARTIFACTS, "web-promotion.png")})
    // The focus stays inside; Escape cancels, the pawn goes back.
    for (let i = 0; i < 6; i++) {
        await page.keyboard.press(i % 2 ? "Shift+Tab" : "Tab")
        assert.ok(await page.evaluate(() => document.querySelector("#promotion").contains(document.activeElement)), `Tab ${i}`)
    }
    await page.keyboard.press("Escape")
    await dialog.waitFor({state: "hidden"})
    await page.locator("[data-testid=board] g[data-piece=wp][data-square=b7]").waitFor()
    // While it is open a typed move waits; a new game closes it.
    await clickMove(page, "b7", "a8")
    await dialog.waitFor({state: "visible"})
    await typeMove(page, "Ra2")
    await messageIs(page, /Choose the piece for the promotion first/)
    assert.equal((await sanOf(page)).length, 8)
    await page.click("[data-testid=new-game]")
    await dialog.waitFor({state: "hidden"})
    await waitForTurn(page, 0)

    await importGame(page, pgn)
    await waitForTurn(page, 8)
    await clickMove(page, "b7", "a8")
    await dialog.locator("button[data-piece=n]").click()
    const san = await waitForTurn(page, 10)
    assert.equal(san[8], "bxa8=N")
    chessOf(san)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a long game: move numbers from 100 on are shown whole", async () => {
    const {page, context, errors} = await newPage({viewport: {width: 375, height: 740}})
    const chess = new Chess()
    for (const m of longGame(220, 5)) chess.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
    await importGame(page, chess.pgn())
    await waitForTurn(page, 220)
    const numbers = page.locator("[data-testid=moves] .number")
    assert.equal(await numbers.count(), 110)
    for (const i of [98, 99, 109]) {
        const cell = numbers.nth(i)
        assert.equal(await cell.textContent(), `${i + 1}.`)
        assert.ok(await cell.evaluate((e) => e.scrollWidth <= e.clientWidth), `number ${i + 1} clipped`)
    }
    assert.deepEqual(errors, [])
    await context.close()
})

test("keyboard play on the board: arrows and Enter, and what a screen reader hears", async () => {
    const {page, context, errors} = await newPage()
    await page.focus("[data-testid=board]")
    await page.keyboard.press("ArrowUp")  // the cursor appears on e1
    await page.keyboard.press("ArrowUp")
    assert.match(await page.getAttribute("[data-testid=board]", "aria-label"), /e2, white pawn/)
    await page.keyboard.press("Enter")
    await targetsShown(page)
    await page.keyboard.press("ArrowUp")
    await page.keyboard.press("ArrowUp")
    assert.match(await page.getAttribute("[data-testid=board]", "aria-label"), /e4, empty; holding the piece from e2/)
    await page.keyboard.press("Enter")
    const san = await waitForTurn(page, 2)
    assert.equal(san[0], "e4")
    assert.match(await text(page, "announce"), /tevra played/)
    // The board's name follows the move: the pawn now stands on e4.
    assert.equal(await page.getAttribute("[data-testid=board]", "aria-label"), "Chessboard: e4, white pawn")
    assert.match(await page.textContent("#board-pieces"), /White: king e1, queen d1, .*pawn e4/)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a level chosen, kept over a reload; the game resumes after a reload on line and off", async () => {
    const {page, context, errors} = await newPage()
    await page.selectOption("[data-testid=level]", "2")
    await page.click("[data-testid=new-game]")
    await waitForTurn(page, 0)
    await typeMove(page, "d4")
    const san = await waitForTurn(page, 2)
    await page.reload()
    assert.deepEqual(await waitForTurn(page, 2), san)
    assert.equal(await page.inputValue("[data-testid=level]"), "2")

    // Once a service worker is active (its install kept every file), the
    // network may go. This page itself may stay uncontrolled: a worker that
    // activates while the reload is under way claims no page, yet serves the
    // next navigation.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
    await context.setOffline(true)
    await page.reload()
    assert.deepEqual(await waitForTurn(page, 2), san)
    await typeMove(page, "c4")
    assert.equal((await waitForTurn(page, 4))[2], "c4")
    await context.setOffline(false)
    assert.deepEqual(errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e)), [])
    await context.close()
})

// A context whose engine worker holds each think until the test releases
// one: the program is caught thinking for as long as a test needs. (The
// service worker is kept out, so that the worker's script is the test's.)
async function heldEngineContext() {
    const context = await browser.newContext({viewport: {width: 1000, height: 700}, serviceWorkers: "block", reducedMotion: "reduce"})
    await context.route("**/engine/worker.js", (route) => {
        if (new URL(route.request().url()).search) return route.continue()
        return route.fulfill({contentType: "text/javascript", body: `
            import "./worker.js?held"
            const answer = self.onmessage, held = []
            let credit = 0  // thinks released before they came
            const drain = () => { while (credit && held.length) { credit--; answer(held.shift()) } }
            new BroadcastChannel("release-thinks").onmessage = () => { credit++; drain() }
            self.onmessage = (e) => { if (e.data.op === "think") { held.push(e); drain() } else answer(e) }`})
    })
    return context
}
const release = (page) => page.evaluate(() => new BroadcastChannel("release-thinks").postMessage(1))

test("the program thinks in a worker: the page answers meanwhile; a take-back drops its move", async () => {
    const {page, context, errors} = await openPage({context: await heldEngineContext()})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await typeMove(page, "e4")
    await statusIs(page, /Black to move: tevra is thinking/)
    await until(page, () => /thinking… [1-9]\d* s/.test(document.querySelector("[data-testid=thinking]").textContent))
    await page.click("[data-testid=flip]")
    await until(page, () => document.querySelector("[data-testid=flip]").getAttribute("aria-pressed") === "true")
    await page.click("[data-testid=nav-back]")
    await until(page, () => document.querySelector("[data-testid=fen-text]").textContent.startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR "))
    await page.click("[data-testid=nav-live]")
    await statusIs(page, /tevra is thinking/)
    await release(page)
    await waitForTurn(page, 2)

    // Taken back while it thinks: its move never comes.
    await typeMove(page, "Nf3")
    await statusIs(page, /tevra is thinking/)
    await page.click("[data-testid=takeback]")
    await waitForTurn(page, 2)
    await typeMove(page, "d4")
    await statusIs(page, /tevra is thinking/)
    await release(page)
    const san = await waitForTurn(page, 4)
    assert.equal(san[2], "d4")
    assert.deepEqual(errors, [])
    await context.close()
})

test("games on the device: a finished game listed, opened, replayed, exported, deleted", async () => {
    const {page, context, errors} = await newPage()
    await typeMove(page, "e4")
    const san = await waitForTurn(page, 2)
    await resign(page)
    const entries = page.locator("[data-testid=past-games] [data-testid=past-game]")
    await until(page, () => /0-1/.test(document.querySelector("[data-testid=past-game]").textContent))
    assert.match(await entries.first().textContent(), /you white · own play \(level \d+, about \d+\) · 0-1 · 1 move/)

    // A new game (the banner's: the form's button gives way to it) is a new entry; the finished one stays.
    assert.equal(await page.isVisible("[data-testid=new-game]"), false)
    await page.click("[data-testid=again]")
    await waitForTurn(page, 0)
    await until(page, () => document.querySelectorAll("[data-testid=past-game]").length === 2)
    await page.reload()
    await waitForTurn(page, 0)
    await entries.nth(1).locator(".open").click()
    await page.locator("[data-testid=result]").waitFor()
    assert.equal(await text(page, "result"), "0-1 White resigns")
    assert.deepEqual(await sanOf(page), san)
    // Replayed move by move.
    await page.click("[data-testid=nav-start]")
    await until(page, () => document.querySelector("[data-testid=fen-text]").textContent.startsWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR "))
    await page.click("[data-testid=nav-forward]")
    await until(page, (fen) => document.querySelector("[data-testid=fen-text]").textContent === fen, chessOf(san.slice(0, 1)).fen())

    const download = page.waitForEvent("download")
    await page.click("[data-testid=export-all]")
    const file = await (await download).path()
    const games = readFileSync(file, "utf8").split(/\n(?=\[Event )/)
    assert.equal(games.length, 2)
    const chess = new Chess()
    chess.loadPgn(games[0])
    assert.deepEqual(chess.history(), san)
    assert.equal(chess.getHeaders().Result, "0-1")

    // The game shown cannot be deleted; the other one can.
    assert.equal(await entries.nth(1).locator(".delete").isDisabled(), true)
    await entries.nth(0).locator(".delete").click()
    await until(page, () => document.querySelectorAll("[data-testid=past-game]").length === 1)
    assert.deepEqual(errors, [])
    await context.close()
})

test("two windows on one game: the other follows; a stale one's move is refused, then it shows the game", async () => {
    const {page, context, errors} = await newPage()
    // The second window hears nothing from the first (as a frozen tab would not).
    await context.addInitScript(() => { if (window.name === "stale") delete window.BroadcastChannel })
    const stale = await openPage({context})
    await stale.page.evaluate(() => { window.name = "stale" })
    await stale.page.goto(server.url + "/")
    await waitForTurn(stale.page, 0)
    const follower = await openPage({context})
    await follower.page.goto(server.url + "/")
    await waitForTurn(follower.page, 0)

    await typeMove(page, "e4")
    const san = await waitForTurn(page, 2)
    assert.deepEqual(await waitForTurn(follower.page, 2), san)
    assert.deepEqual(await sanOf(stale.page), [])
    await typeMove(stale.page, "d4")
    await messageIs(stale.page, /changed in another window/)
    assert.deepEqual(await waitForTurn(stale.page, 2), san)
    assert.deepEqual(await waitForTurn(page, 2), san, "the game is as the first window left it")
    assert.deepEqual([...errors, ...stale.errors, ...follower.errors], [])
    await context.close()
})

test("side drawn at random, dark colour scheme, phone width", async () => {
    const {page, context, errors} = await newPage({viewport: {width: 375, height: 740}, colorScheme: "dark"})
    const [r, g, b] = (await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).match(/\d+/g).map(Number)
    assert.ok(r + g + b < 150, `a dark background, not rgb(${r}, ${g}, ${b})`)
    const ink = (await page.evaluate(() => getComputedStyle(document.body).color)).match(/\d+/g).map(Number)
    assert.ok(ink[0] + ink[1] + ink[2] > 500, "light text")

    // Random: both colours come up in a few games.
    const sides = new Set()
    await page.check("[data-testid=side-random]")
    for (let games = 1; sides.size < 2; games++) {
        assert.ok(games < 30, "both colours drawn")
        const shownId = () => page.evaluate(() => document.querySelector("[data-testid=past-game]:has([aria-current=true])")?.dataset.id)
        const before = await shownId()
        await page.click("[data-testid=new-game]")
        await until(page, (before) => document.querySelector("[data-testid=past-game]:has([aria-current=true])")?.dataset.id !== before &&
            /your turn/.test(document.querySelector("[data-testid=status]").textContent) &&
            !document.querySelector("[data-testid=move-input]").readOnly, before)
        sides.add((await text(page, "status")).startsWith("White") ? "white" : "black")
    }
    await page.check("input[name=side][value=black]")
    const before = await page.evaluate(() => document.querySelector("[data-testid=past-game]:has([aria-current=true])")?.dataset.id)
    await page.click("[data-testid=new-game]")
    // The new game shown, not the one before it (which may also stand at black's first move).
    await until(page, (before) => document.querySelector("[data-testid=past-game]:has([aria-current=true])")?.dataset.id !== before, before)
    let san = await waitForTurn(page, 1)
    assert.ok((await squareCentre(page, "a1")).y < (await squareCentre(page, "a8")).y)
    const answer = chessOf(san).moves({verbose: true}).find((m) => /^[a-h]7$/.test(m.from) && /^[a-h]5$/.test(m.to))
    await dragMove(page, answer.from, answer.to)
    san = await waitForTurn(page, 3)
    assert.equal(san[1], answer.san)
    const box = await page.locator("[data-testid=board]").boundingBox()
    assert.ok(box.x >= 0 && box.x + box.width <= 375, JSON.stringify(box))
    assert.ok(box.width > 300)
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 375))
    for (const hook of ["takeback", "resign", "flip", "nav-back", "nav-forward", "level", "import", "export-all"]) {
        await page.locator(`[data-testid=${hook}]`).scrollIntoViewIfNeeded().catch(() => {})
        const hb = await page.locator(`[data-testid=${hook}]`).boundingBox()
        if (hb) assert.ok(hb.x >= 0 && hb.x + hb.width <= 375, hook)
    }
    await page.waitForLoadState("networkidle")  // the pieces' sprite
    await page.screenshot({path: path.join(ARTIFACTS, "web-phone-dark.png"), fullPage: true})
    assert.deepEqual(errors, [])
    await context.close()
})

test("screenshots: desktop light and dark", async () => {
    for (const colorScheme of ["light", "dark"]) {
        const {page, context, errors} = await newPage({viewport: {width: 1200, height: 800}, colorScheme})
        await importGame(page, "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6")
        await waitForTurn(page, 8)
        await typeMove(page, "O-O")
        await waitForTurn(page, 10)
        await page.click("#import-box summary")  // folded again
        await page.waitForLoadState("networkidle")
        await page.screenshot({path: path.join(ARTIFACTS, `web-desktop-${colorScheme}.png`)})
        assert.deepEqual(errors, [])
        await context.close()
    }
})

test("an engine that cannot load: the page says so, and no control looks as if it could act", async () => {
    const context = await browser.newContext({serviceWorkers: "block", reducedMotion: "reduce"})
    await context.route("**/engine/tevra-engine.wasm", (route) => route.fulfill({status: 404, body: ""}))
    const {page} = await openPage({context})
    await page.goto(server.url + "/")
    await statusIs(page, /The engine could not be loaded/)
    assert.match(await page.textContent("#message"), /tevra-engine\.wasm: 404/)
    for (const hook of ["takeback", "resign", "nav-start", "nav-back", "nav-forward", "nav-end", "new-game", "import"])
        assert.equal(await page.isDisabled(`[data-testid=${hook}]`), true, hook)
    assert.equal(await page.getAttribute("[data-testid=move-input]", "readonly"), "")
    await context.close()
})

// WCAG's contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
    const luminance = (css) => {
        const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map((v) => {
            const c = Number(v) / 255
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
        })
        return 0.2126 * r + 0.7152 * g + 0.0722 * bl
    }
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x)
    return (hi + 0.05) / (lo + 0.05)
}

test("a wide window: the board grows, its coordinates read clearly, axe finds nothing serious", async () => {
    for (const colorScheme of ["light", "dark"]) {
        const {page, context, errors} = await newPage({viewport: {width: 1366, height: 768}, colorScheme})
        const box = await page.locator("[data-testid=board]").boundingBox()
        assert.ok(box.width >= 650, `the board is ${box.width} px wide in a 1366 x 768 window`)
        assert.ok(box.y + box.height <= 768, "and fits its height")
        const [ink, paper] = await page.evaluate(() => [
            getComputedStyle(document.querySelector("[data-testid=board] .coordinate")).fill,
            getComputedStyle(document.querySelector("[data-testid=board] .border")).fill])
        assert.ok(contrast(ink, paper) >= 4.5, `coordinates ${ink} on ${paper}: ${contrast(ink, paper).toFixed(1)}:1`)

        // The page playing, browsing, asking about a resignation, and ended.
        const serious = async (state) => {
            await page.addScriptTag({path: AXE})
            const {violations} = await page.evaluate(() => window.axe.run(document, {resultTypes: ["violations"]}))
            const bad = violations.filter((v) => v.impact === "serious" || v.impact === "critical")
            assert.deepEqual(bad.map((v) => `${state}: ${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`), [])
        }
        await page.click("#import-box summary")
        await page.click("details.export summary")
        await serious("playing")
        await typeMove(page, "e4")
        await waitForTurn(page, 2)
        await page.click("[data-testid=nav-back]")
        await page.click("[data-testid=resign]")
        await serious("browsing, asked to resign")
        await page.click("[data-testid=resign-yes]")
        await page.locator("[data-testid=result]").waitFor()
        await serious("ended")
        assert.deepEqual(errors, [])
        await context.close()
    }
})

// The clocks run on Playwright's fake clock: it moves on as real time does,
// and the test moves it on by a minute at once.
const clockMs = async (page, attribute = "data-ms") => Object.fromEntries(await Promise.all(["white", "black"].map(
    async (side) => [side, Number(await page.getAttribute(`[data-testid=clock-${side}]`, attribute))])))
const pgnClocks = async (page) => [...(await text(page, "pgn-text")).matchAll(/\{\[%clk (\d+):(\d\d):(\d\d)\.(\d)\]\}/g)]
    .map(([, h, m, s, t]) => ((Number(h) * 60 + Number(m)) * 60 + Number(s)) * 1000 + Number(t) * 100)

// As %clk writes a time: in tenths, rounded down.
const inTenths = ({white, black}) => [white, black].map((ms) => Math.floor(ms / 100) * 100)

async function timedPage() {
    const opened = await openPage()
    await opened.page.clock.install()
    await opened.page.goto(server.url + "/")
    // The game a first visit starts, shown before the test starts its own.
    await waitForTurn(opened.page, 0)
    return opened
}

test("a flag falls for the person at 1+0: lost, or drawn against no mating material; the PGN has the clocks", async () => {
    for (const {pasted, move, status, result, pgnResult} of [
        {pasted: null, move: "e4", status: /You lost on time: tevra wins/, result: /^0-1 White lost on time$/, pgnResult: "0-1"},
        // Black keeps a king and a knight: nothing that can mate.
        {pasted: "4kn2/8/8/8/8/8/8/Q3K3 w - - 0 1", move: "Qa2", status: /Draw by timeout vs insufficient material/,
         result: /^½-½ draw by timeout vs insufficient material$/, pgnResult: "1/2-1/2"},
    ]) {
        const {page, context, errors} = await timedPage()
        await page.selectOption("[data-testid=time-control]", "60")
        if (pasted) await importGame(page, pasted)
        else await page.click("[data-testid=new-game]")
        // The timed game shown, not the untimed one the first visit started.
        await page.locator("[data-testid=clock-white]").waitFor()
        await waitForTurn(page, 0)
        assert.deepEqual(await clockMs(page, "data-position-ms"), {white: 60000, black: 60000})
        await page.clock.fastForward(1500)
        await typeMove(page, move)
        await waitForTurn(page, 2)
        const atTwo = await clockMs(page, "data-position-ms")
        assert.ok(atTwo.white <= 58500 && atTwo.black <= 60000, JSON.stringify(atTwo))
        assert.deepEqual(await pgnClocks(page), inTenths(atTwo))
        assert.equal(await page.getAttribute("[data-testid=clock-white]", "data-low"), "false")
        // Under 10 s: tenths, and the low-time sign.
        await page.clock.fastForward(atTwo.white - 9000)
        await until(page, () => document.querySelector("[data-testid=clock-white]").dataset.low === "true")
        assert.match(await page.textContent("[data-testid=clock-white] .time"), /^0:0\d\.\d$/)
        assert.equal(await page.getAttribute("[data-testid=clock-black]", "data-low"), "false")
        await page.clock.fastForward(10000)
        await statusIs(page, status)
        assert.match(await text(page, "result"), result)
        assert.deepEqual(await clockMs(page), {white: 0, black: atTwo.black})
        assert.equal(await page.isVisible("[data-testid=move-input]"), false)

        const chess = new Chess()
        chess.loadPgn(await text(page, "pgn-text"))
        const tags = chess.getHeaders()
        assert.equal(tags.TimeControl, "60")
        assert.equal(tags.Result, pgnResult)
        assert.equal(tags.Termination, "time forfeit")
        // The select lists the engine's ladder with its ratings, strongest first, its own play chosen.
        const options = await page.locator("[data-testid=level] option").allTextContents()
        assert.ok(options.length > 2 && options.every((o) => /^Level \d+, about \d+/.test(o)), String(options))
        const ratings = options.map((o) => Number(/about (\d+)/.exec(o)[1]))
        assert.deepEqual(ratings, [...ratings].sort((a, b) => b - a))
        const own = await page.textContent("[data-testid=level] option:checked")
        assert.match(own, /own play/)
        assert.equal(tags.BlackElo, /about (\d+)/.exec(own)[1])
        assert.match(tags.Event, /level \d/)
        assert.deepEqual(await pgnClocks(page), inTenths(atTwo))
        assert.deepEqual(errors, [])
        await context.close()
    }
})

test("a take-back puts both clocks back as they were at that position, and they survive a reload", async () => {
    const {page, context, errors} = await timedPage()
    await page.selectOption("[data-testid=time-control]", "180+2")
    await page.click("[data-testid=new-game]")
    await page.locator("[data-testid=clock-white]").waitFor()
    await waitForTurn(page, 0)
    await page.clock.fastForward(5000)
    await typeMove(page, "e4")
    await waitForTurn(page, 2)
    // Each side's time once it moved, its increment added.
    const atTwo = await clockMs(page, "data-position-ms")
    assert.ok(atTwo.white <= 177000 && atTwo.black <= 182000, JSON.stringify(atTwo))
    assert.deepEqual(await pgnClocks(page), inTenths(atTwo))
    await page.clock.fastForward(7000)
    await typeMove(page, "d4")
    await waitForTurn(page, 4)
    const atFour = await clockMs(page, "data-position-ms")
    assert.ok(atFour.white <= atTwo.white - 5000, JSON.stringify(atFour))
    await page.click("[data-testid=takeback]")
    await waitForTurn(page, 2)
    assert.deepEqual(await clockMs(page, "data-position-ms"), atTwo)
    assert.deepEqual(await pgnClocks(page), inTenths(atTwo))
    // Black's clock stands; White's runs from where it stood.
    let shown = await clockMs(page)
    assert.equal(shown.black, atTwo.black)
    assert.ok(shown.white <= atTwo.white)
    // A reload works the clocks out from the stored times: the one that runs has run meanwhile.
    await page.clock.fastForward(4000)
    await page.reload()
    await waitForTurn(page, 2)
    assert.deepEqual(await clockMs(page, "data-position-ms"), atTwo)
    shown = await clockMs(page)
    assert.equal(shown.black, atTwo.black)
    assert.ok(shown.white <= atTwo.white - 4000, JSON.stringify(shown))
    assert.equal(await page.inputValue("[data-testid=time-control]"), "180+2")
    assert.deepEqual(errors, [])
    await context.close()
})

test("a game saved before the ladder plays on at its depth cap, without a rating or a clock", async () => {
    const {page, context, errors} = await newPage()
    // As the page stored games then: the depth cap in `level`, no ladder, no clock.
    await page.evaluate(() => new Promise((resolve, reject) => {
        const req = indexedDB.open("tevra", 1)
        req.onsuccess = () => {
            const put = req.result.transaction("games", "readwrite").objectStore("games").put({
                id: "before-the-ladder", created: Date.now(), updated: Date.now(), version: 1, side: "white", level: 1,
                startFen: null, moves: [], sans: [], fens: ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"],
                importedPlies: 0, status: "playing", result: "*", winner: null,
            })
            put.onsuccess = () => { localStorage.setItem("tevra-current", "before-the-ladder"); resolve() }
            put.onerror = () => reject(put.error)
        }
        req.onerror = () => reject(req.error)
    }))
    // What the page asks of its engine worker, kept for the test.
    await context.addInitScript(() => {
        const post = Worker.prototype.postMessage
        window.sentToEngine = []
        Worker.prototype.postMessage = function (message, ...rest) {
            window.sentToEngine.push(message)
            return post.call(this, message, ...rest)
        }
    })
    await page.reload()
    await waitForTurn(page, 0)
    await typeMove(page, "e4")
    const san = await waitForTurn(page, 2)
    // Its think asked the engine as before: the depth cap, no level, no clock.
    const thinks = await page.evaluate(() => window.sentToEngine.filter((m) => m.op === "think"))
    assert.deepEqual(thinks.map(({game, maxDepth, level, clock}) => ({moves: game.moves, maxDepth, level, clock})),
                     [{moves: ["e2e4"], maxDepth: 1, level: undefined, clock: undefined}])
    assert.equal(san.length, 2)
    assert.equal(await page.isVisible("[data-testid=clock-white]"), false)
    const chess = new Chess()
    chess.loadPgn(await text(page, "pgn-text"))
    const headers = chess.getHeaders()
    assert.equal(headers.Event, "Casual game, level 1")
    assert.equal(headers.BlackElo, undefined)
    assert.equal(headers.TimeControl, undefined)
    assert.match(await page.locator("[data-testid=past-game][data-id=before-the-ladder]").textContent(), /depth 1/)
    assert.deepEqual(errors, [])
    await context.close()
})
