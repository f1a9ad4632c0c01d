// The page in Debian's chromium, driven by playwright-core: moves by clicks,
// drag, the keyboard and typed SAN, the program's replies, browsing the game,
// flip, take-back, resignation, PGN and FEN, a draw, levels, a reload while
// the program thinks, a game the server lost, dark scheme and phone width.
// Screenshots go to TEVRA_WEB_ARTIFACTS.
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {mkdirSync} from "node:fs"
import {tmpdir} from "node:os"
import path from "node:path"
import {chromium} from "playwright-core"
import {Chess} from "chess.js"
import {startServer, childPids, replay, legalMoves, longGame} from "./helpers.mjs"

const ARTIFACTS = process.env.TEVRA_WEB_ARTIFACTS ?? path.join(tmpdir(), "tevra-web-artifacts")

let server, browser

before(async () => {
    mkdirSync(ARTIFACTS, {recursive: true})
    server = await startServer()
    browser = await chromium.launch({
        executablePath: "/usr/bin/chromium",
        args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync"],
        // playwright gives every launch a fresh --user-data-dir of its own, removed on close.
    })
})

after(async () => {
    await browser?.close()
    await server?.stop()
})

async function openPage({viewport = {width: 1000, height: 700}, colorScheme = "light"} = {}) {
    const context = await browser.newContext({viewport, colorScheme})
    const page = await context.newPage()
    const errors = []
    page.on("pageerror", (e) => errors.push(e.message))
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
    return {page, context, errors}
}

const text = (page, id) => page.textContent(`[data-testid=${id}]`)
const sanOf = async (page) => (await text(page, "san-moves")).split(" ").filter(Boolean)
const statusIs = (page, re) => page.waitForFunction((source) =>
    new RegExp(source).test(document.querySelector("[data-testid=status]").textContent), re.source, {timeout: 30000})

// Waits until the game holds `count` moves and it is the person's turn again.
async function waitForTurn(page, count) {
    await page.waitForFunction(([n]) => {
        const san = document.querySelector("[data-testid=san-moves]").textContent.split(" ").filter(Boolean)
        return san.length === n && /your turn/.test(document.querySelector("[data-testid=status]").textContent)
    }, [count], {timeout: 30000})
    return sanOf(page)
}

// The game as chess.js plays the SAN the page shows.
function chessOf(san) {
    const chess = new Chess()
    for (const m of san) chess.move(m)
    return chess
}

async function squareCentre(page, square) {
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

// A new game whose first moves are given (both sides'), sent by the page's
// own New game button: the request is extended on its way.
async function newGameFrom(page, side, moves) {
    await page.route("**/api/games", async (route) => {
        const body = route.request().postDataJSON()
        await route.continue({postData: JSON.stringify({...body, moves})})
    })
    await page.check(`input[name=side][value=${side}]`)
    const created = page.waitForResponse((r) => r.request().method() === "POST" && r.url().endsWith("/api/games"))
    await page.click("[data-testid=new-game]")
    assert.equal((await created).status(), 201)
    await page.unroute("**/api/games")
}

// The process serving the game this page starts with `start`.
async function engineOf(start) {
    const before = childPids(server.pid).map((c) => c.pid)
    await start()
    const pids = childPids(server.pid).map((c) => c.pid).filter((p) => !before.includes(p))
    assert.equal(pids.length, 1)
    return pids[0]
}

test("play as white by clicks and by SAN and coordinates typed; focus stays put", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    assert.deepEqual(await waitForTurn(page, 0), [])
    assert.match(await text(page, "status"), /White to move: your turn/)

    await clickMove(page, "g1", "f3")
    let san = await waitForTurn(page, 2)
    assert.equal(san[0], "Nf3")
    chessOf(san)  // the reply is legal SAN
    assert.match(await text(page, "announce"), new RegExp(`tevra played ${san[1].replace("+", "\\+")}`))
    // The reply stands on the board, and the last move is marked.
    assert.equal(await page.locator("[data-testid=board] .marker-last-move").count(), 2)
    assert.notEqual(await page.evaluate(() => document.activeElement?.dataset.testid), "move-input")

    // SAN typed, then coordinates typed: the focus stays in the field.
    const chess = chessOf(san)
    const typed = chess.moves().find((m) => /^[de][34]$/.test(m)) ?? chess.moves()[0]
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
    // Numbered in the list.
    assert.match(await text(page, "moves"), /1\.\s*Nf3.*2\..*3\./s)
    await page.screenshot({path: path.join(ARTIFACTS, "web-white.png")})

    await typeMove(page, "Ra8")
    await page.waitForFunction(() => /Not a legal move here: "Ra8"/.test(document.querySelector("#message").textContent))
    assert.deepEqual(await sanOf(page), san)
    assert.deepEqual(errors, [])
    await context.close()
})

test("browse the game with the list, the buttons and the keys; flip", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await typeMove(page, "e4")
    await waitForTurn(page, 2)
    await typeMove(page, "d4")
    const san = await waitForTurn(page, 4)
    const placement = (ply) => {
        const chess = chessOf(san.slice(0, ply))
        return chess.fen().split(" ")[0]
    }
    // The placement shown once the page has drawn it.
    const shown = async (ply) => {
        await page.waitForFunction((fen) => document.querySelector("[data-testid=fen-text]").textContent.startsWith(fen + " "),
                                   placement(ply)).catch(() => {})
        return (await text(page, "fen-text")).split(" ")[0]
    }

    await page.click("[data-testid=nav-back]")
    assert.equal(await shown(3), placement(3))
    assert.equal(await page.isVisible("[data-testid=nav-live]"), true)
    assert.equal(await page.getAttribute("[data-testid=move-input]", "readonly"), "", "no move while browsing")
    // The keys, once the focus is off the fields.
    await page.locator("h1").click()
    await page.keyboard.press("ArrowLeft")
    assert.equal(await shown(2), placement(2))
    await page.keyboard.press("Home")
    assert.equal(await shown(0), placement(0))
    await page.keyboard.press("ArrowRight")
    assert.equal(await shown(1), placement(1))
    // A move in the list.
    await page.click("[data-testid=moves] button[data-ply='3']")
    assert.equal(await shown(3), placement(3))
    assert.equal(await page.locator("[data-testid=board] g[data-piece]").count(), 32)
    await page.screenshot({path: path.join(ARTIFACTS, "web-browsing.png")})
    await page.click("[data-testid=nav-forward]")
    assert.equal(await page.isVisible("[data-testid=nav-live]"), false)
    await page.click("[data-testid=nav-back]")
    await page.click("[data-testid=nav-live]")
    assert.equal(await page.isVisible("[data-testid=nav-live]"), false)
    await statusIs(page, /your turn/)
    // The status said "your turn" while browsing too: the input opens once
    // the live position is drawn, which is awaited, not read at once.
    await page.waitForFunction(() => !document.querySelector("[data-testid=move-input]").readOnly, null,
                               {timeout: 5000})
    assert.equal(await page.getAttribute("[data-testid=move-input]", "readonly"), null)

    // Flip: black at the bottom, then back. The board redraws its squares
    // after the click: the turn is awaited, not read at once.
    const whiteAtBottom = (yes) => page.waitForFunction((yes) => {
        const y = (square) => document.querySelector(`[data-testid=board] rect[data-square=${square}]`)?.getBoundingClientRect().y
        const a1 = y("a1"), a8 = y("a8")
        return a1 !== undefined && a8 !== undefined && (a1 > a8) === yes
    }, yes, {timeout: 5000})
    await whiteAtBottom(true)
    await page.click("[data-testid=flip]")
    await page.waitForFunction(() => document.querySelector("[data-testid=flip]").getAttribute("aria-pressed") === "true")
    await whiteAtBottom(false)
    await page.click("[data-testid=flip]")
    await page.waitForFunction(() => document.querySelector("[data-testid=flip]").getAttribute("aria-pressed") === "false")
    await whiteAtBottom(true)
    assert.deepEqual(errors, [])
    await context.close()
})

test("take back, resign, the result banner, PGN copied and FEN shown", async () => {
    const {page, context, errors} = await openPage()
    await context.grantPermissions(["clipboard-read", "clipboard-write"], {origin: server.url})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    assert.equal(await page.isDisabled("[data-testid=takeback]"), true)
    await typeMove(page, "e4")
    await waitForTurn(page, 2)
    await typeMove(page, "Nc3")
    const four = await waitForTurn(page, 4)
    await page.click("[data-testid=takeback]")
    assert.deepEqual(await waitForTurn(page, 2), four.slice(0, 2))
    await page.waitForFunction((fen) => document.querySelector("[data-testid=fen-text]").textContent.startsWith(fen + " "),
                               chessOf(four.slice(0, 2)).fen().split(" ")[0])
    await typeMove(page, "Nf3")
    const san = await waitForTurn(page, 4)
    assert.equal(san[2], "Nf3")

    await page.click("[data-testid=resign]")
    await page.locator("[data-testid=result]").waitFor()
    assert.equal(await text(page, "result"), "0-1 White resigns")
    assert.match(await text(page, "status"), /You resigned/)
    assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
    assert.equal(await page.isDisabled("[data-testid=resign]"), true)

    await page.click("details.export summary")
    await page.click("[data-testid=pgn]")
    await page.waitForFunction(() => /PGN copied/.test(document.querySelector("[data-testid=announce]").textContent))
    const copied = await page.evaluate(() => navigator.clipboard.readText())
    assert.equal(copied, await text(page, "pgn-text"))
    const chess = new Chess()
    chess.loadPgn(copied)
    assert.deepEqual(chess.history(), san)
    const tags = chess.getHeaders()
    assert.deepEqual(Object.keys(tags), ["Event", "Site", "Date", "Round", "White", "Black", "Result"])
    assert.equal(tags.Black, "TEVRA 05/12/2004")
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

test("a draw by threefold repetition: the banner, and no more moves", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await newGameFrom(page, "black", ["g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"])
    await waitForTurn(page, 7)
    await typeMove(page, "Ng8")
    await page.locator("[data-testid=result]").waitFor()
    assert.equal(await text(page, "result"), "½-½ draw by threefold repetition")
    assert.match(await text(page, "status"), /Draw by threefold repetition/)
    assert.match(await text(page, "announce"), /draw by threefold repetition/)
    assert.equal((await sanOf(page)).length, 8)
    assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
    await page.screenshot({path: path.join(ARTIFACTS, "web-draw.png")})
    assert.deepEqual(errors, [])
    await context.close()
})

test("promotion offers queen and knight; the knight is played", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await newGameFrom(page, "white", ["a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"])
    await waitForTurn(page, 8)
    await clickMove(page, "b7", "a8")
    const dialog = page.locator("#promotion")
    await dialog.waitFor({state: "visible"})
    assert.deepEqual(await dialog.locator("button[data-piece]:not(.cancel)").allTextContents(), ["Queen", "Knight"])
    // The pawn waits on the last rank while the person chooses.
    await page.locator("[data-testid=board] g[data-piece=wp][data-square=a8]").waitFor()
    await page.screenshot({path: path.join(ARTIFACTS, "web-promotion.png")})
    await dialog.locator("button[data-piece=n]").click()
    const san = await waitForTurn(page, 10)
    assert.equal(san[8], "bxa8=N")
    chessOf(san)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a long game: move numbers from 100 on are shown whole", async () => {
    const {page, context, errors} = await openPage({viewport: {width: 375, height: 740}})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    const moves = longGame(220, 5)
    await newGameFrom(page, "white", moves)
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

test("keyboard play on the board: arrows and Enter", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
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
    // The pieces in words for screen readers.
    assert.match(await page.textContent("#board-pieces"), /White: king e1, queen d1, .*pawn e4/)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a reload while the program thinks shows the move and the thinking, then the reply", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    const engine = await engineOf(async () => {
        await page.click("[data-testid=new-game]")
        await waitForTurn(page, 0)
    })
    process.kill(engine, "SIGSTOP")
    try {
        await typeMove(page, "e4")
        await statusIs(page, /^Black to move: tevra is thinking/)
        await page.waitForFunction(() => /thinking… [1-9]\d* s/.test(document.querySelector("[data-testid=thinking]").textContent))
        await page.reload()
        await statusIs(page, /^Black to move: tevra is thinking/)
        assert.deepEqual(await sanOf(page), ["e4"])
    } finally {
        process.kill(engine, "SIGCONT")
    }
    const san = await waitForTurn(page, 2)
    assert.equal(san[0], "e4")
    assert.deepEqual(errors, [])
    await context.close()
})

test("a game the server no longer has offers a new one", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    const id = await page.evaluate(() => sessionStorage.getItem("tevra-game"))
    assert.equal((await fetch(`${server.url}/api/games/${id}`, {method: "DELETE"})).status, 204)
    await typeMove(page, "e4")
    await page.locator("[data-testid=result]").waitFor()
    assert.match(await text(page, "result"), /no longer has it/)
    assert.doesNotMatch(await text(page, "status"), /your turn/)
    assert.equal(await page.isVisible("[data-testid=rematch]"), false)
    await page.click("[data-testid=again]")
    await waitForTurn(page, 0)
    assert.equal(await page.isVisible("[data-testid=result]"), false)
    // 404 is what the page was told: not an error of its own.
    assert.deepEqual(errors.filter((e) => !/404/.test(e)), [])
    await context.close()
})

test("a level chosen for a new game, kept over a reload", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await page.selectOption("[data-testid=level]", "2")
    const engine = await engineOf(async () => {
        await page.click("[data-testid=new-game]")
        await waitForTurn(page, 0)
    })
    const {readFileSync} = await import("node:fs")
    assert.deepEqual(readFileSync(`/proc/${engine}/cmdline`, "utf8").split("\0").filter(Boolean).slice(1), ["--max-depth", "2"])
    await typeMove(page, "d4")
    await waitForTurn(page, 2)
    await page.reload()
    await waitForTurn(page, 2)
    assert.equal(await page.inputValue("[data-testid=level]"), "2")
    assert.deepEqual(errors, [])
    await context.close()
})

test("dark colour scheme", async () => {
    const {page, context, errors} = await openPage({colorScheme: "dark"})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    const [r, g, b] = (await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).match(/\d+/g).map(Number)
    assert.ok(r + g + b < 150, `a dark background, not rgb(${r}, ${g}, ${b})`)
    const ink = (await page.evaluate(() => getComputedStyle(document.body).color)).match(/\d+/g).map(Number)
    assert.ok(ink[0] + ink[1] + ink[2] > 500, "light text")
    await page.waitForLoadState("networkidle")  // the pieces' sprite
    await page.screenshot({path: path.join(ARTIFACTS, "web-dark.png")})
    assert.deepEqual(errors, [])
    await context.close()
})

test("phone width: the board fits, nothing scrolls sideways; a new game as black by drag", async () => {
    const {page, context, errors} = await openPage({viewport: {width: 375, height: 740}})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await page.check("input[name=side][value=black]")
    await page.click("[data-testid=new-game]")
    let san = await waitForTurn(page, 1)
    assert.match(await text(page, "status"), /Black to move: your turn/)
    // Black at the bottom: a1 is drawn above a8.
    assert.ok((await squareCentre(page, "a1")).y < (await squareCentre(page, "a8")).y)
    const answer = chessOf(san).moves({verbose: true}).find((m) => /^[a-h]7$/.test(m.from) && /^[a-h]5$/.test(m.to))
    await dragMove(page, answer.from, answer.to)
    san = await waitForTurn(page, 3)
    assert.equal(san[1], answer.san)
    const box = await page.locator("[data-testid=board]").boundingBox()
    assert.ok(box.x >= 0 && box.x + box.width <= 375, JSON.stringify(box))
    assert.ok(box.width > 300)
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 375))
    for (const hook of ["takeback", "resign", "flip", "nav-back", "nav-forward", "level"]) {
        const b = await page.locator(`[data-testid=${hook}]`).boundingBox()
        assert.ok(b.x >= 0 && b.x + b.width <= 375, hook)
    }
    await page.screenshot({path: path.join(ARTIFACTS, "web-phone.png"), fullPage: true})
    assert.deepEqual(errors, [])
    await context.close()
})

test("the end of a game in words, and no more input", async () => {
    const {page, context, errors} = await openPage()
    const ends = [
        [{status: "checkmate", winner: "black", result: "0-1", turn: "white", check: true,
          fen: "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
          moves: ["f2f3", "e7e5", "g2g4", "d8h4"]}, /Checkmate: tevra wins/, "0-1 checkmate, Black wins"],
        [{status: "checkmate", winner: "white", result: "1-0", turn: "black", check: true,
          fen: "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
          moves: ["e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"]}, /Checkmate: you win/, "1-0 checkmate, White wins"],
        [{status: "stalemate", result: "1/2-1/2", turn: "black", check: false, fen: "7k/5Q2/6K1/8/8/8/8/8 b - - 0 60",
          moves: ["e2e4"]}, /Stalemate/, "½-½ draw by stalemate"],
    ]
    for (const [end, words, banner] of ends) {
        await page.unroute("**/api/games")
        await page.route("**/api/games", (route) => route.fulfill({status: 201, json: {
            id: "0123456789abcdef0123456789abcdef", side: "white", level: 0, thinking: false, yourTurn: false,
            legalMoves: [], ...end}}))
        await page.route("**/api/games/*/pgn", (route) => route.fulfill({status: 200, body: ""}))
        await page.goto(server.url + "/")
        await statusIs(page, words)
        assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
        assert.equal(await text(page, "result"), banner)
        assert.deepEqual(await sanOf(page), replay(end.moves).history())
        await page.evaluate(() => sessionStorage.clear())
    }
    assert.deepEqual(errors, [])
    await context.close()
})

test("with the token: the printed address opens the page; over the quota, the page says why", async () => {
    const guarded = await startServer(["--require-token", "--games-per-client", "1"])
    try {
        // Refused answers are logged by the browser itself; nothing else may be.
        const own = (errors) => errors.filter((e) => !/Failed to load resource/.test(e))
        const {page, context, errors} = await openPage()
        await page.goto(`${guarded.url}/?token=${guarded.token}`)
        assert.equal(new URL(page.url()).search, "", "the token leaves the address bar")
        await waitForTurn(page, 0)
        await page.fill("[data-testid=move-input]", "e2e4")
        await page.press("[data-testid=move-input]", "Enter")
        await waitForTurn(page, 2)
        // The page's script cannot read the token.
        assert.equal(await page.evaluate(() => document.cookie), "")
        // A second tab of the same person: one game each is the quota.
        const second = await context.newPage()
        await second.goto(guarded.url + "/")
        await second.waitForFunction(() => /as many games open on this server as one player may/.test(document.body.textContent))
        assert.match(await text(second, "status"), /No game/)
        assert.deepEqual(own(errors), [])

        // Without the token the page loads, and says what it lacks.
        const stranger = await openPage()
        await stranger.page.goto(guarded.url + "/")
        await stranger.page.waitForFunction(() => /needs its access token/.test(document.body.textContent))
        assert.deepEqual(own(stranger.errors), [])
        await stranger.context.close()
        await context.close()
    } finally {
        await guarded.stop()
    }
})
