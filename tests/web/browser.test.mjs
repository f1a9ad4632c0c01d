// The page in Debian's chromium, driven by playwright-core: moves by clicks,
// by drag and by the text field, the program's replies, a promotion, a new
// game as black, phone width. Screenshots go to TEVRA_WEB_ARTIFACTS.
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {mkdirSync} from "node:fs"
import {tmpdir} from "node:os"
import path from "node:path"
import {chromium} from "playwright-core"
import {startServer, childPids, replay, legalMoves} from "./helpers.mjs"

const ARTIFACTS = process.env.TEVRA_WEB_ARTIFACTS ?? path.join(tmpdir(), "tevra-web-artifacts")
const MOVE = /[a-h][1-8][a-h][1-8][qn]?/g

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

async function openPage(viewport = {width: 1000, height: 640}) {
    const context = await browser.newContext({viewport})
    const page = await context.newPage()
    const errors = []
    page.on("pageerror", (e) => errors.push(e.message))
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
    return {page, context, errors}
}

const text = (page, id) => page.textContent(`[data-testid=${id}]`)
const movesOf = async (page) => (await text(page, "moves")).match(MOVE) ?? []

// Waits until the list holds `count` moves and it is the person's turn again.
async function waitForTurn(page, count) {
    await page.waitForFunction(([n]) => {
        const moves = document.querySelector("[data-testid=moves]").textContent.match(/[a-h][1-8][a-h][1-8][qn]?/g) ?? []
        return moves.length === n && /your turn/.test(document.querySelector("[data-testid=status]").textContent)
    }, [count], {timeout: 30000})
    return movesOf(page)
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

test("play as white by clicks and by the text field", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    assert.deepEqual(await waitForTurn(page, 0), [])
    assert.match(await text(page, "status"), /White to move: your turn/)

    // Legal targets appear when a piece is picked up.
    await clickMove(page, "g1", "f3")
    // While the program thinks, the person's move is listed already.
    let moves = await waitForTurn(page, 2)
    assert.equal(moves[0], "g1f3")
    assert.ok(legalMoves(replay(moves.slice(0, 1))).includes(moves[1]), `reply ${moves[1]}`)
    // The reply stands on the board, and the last move is marked.
    const reply = moves[1]
    assert.equal(await page.locator(`[data-testid=board] g[data-piece][data-square=${reply.slice(2, 4)}]`).count(), 1)
    assert.equal(await page.locator("[data-testid=board] .marker-last-move").count(), 2)

    // A typed move, then an illegal one that changes nothing.
    const typed = legalMoves(replay(moves)).find((m) => m.startsWith("e2") || m.startsWith("d2"))
    await page.fill("[data-testid=move-input]", typed)
    await page.press("[data-testid=move-input]", "Enter")
    moves = await waitForTurn(page, 4)
    assert.equal(moves[2], typed)
    assert.ok(legalMoves(replay(moves.slice(0, 3))).includes(moves[3]))
    await page.screenshot({path: path.join(ARTIFACTS, "web-white.png"), clip: {x: 0, y: 0, width: 1000, height: 560}})
    await page.fill("[data-testid=move-input]", "a1a8")
    await page.press("[data-testid=move-input]", "Enter")
    await page.waitForFunction(() => /Illegal move: a1a8/.test(document.body.textContent))
    assert.deepEqual(await movesOf(page), moves)
    assert.deepEqual(errors, [])
    await context.close()
})

test("a new game as black: the program opens, the person drags a reply", async () => {
    const {page, context, errors} = await openPage()
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    const before = childPids(server.pid).length
    await page.check("input[name=side][value=black]")
    await page.click("[data-testid=new-game]")
    let moves = await waitForTurn(page, 1)
    assert.match(await text(page, "status"), /Black to move: your turn/)
    assert.ok(legalMoves(replay([])).includes(moves[0]))
    // The old game ended with the new one.
    assert.equal(childPids(server.pid).length, before)
    // Black at the bottom: a1 is drawn above a8.
    assert.ok((await squareCentre(page, "a1")).y < (await squareCentre(page, "a8")).y)

    const answer = legalMoves(replay(moves)).find((m) => /^[a-h]7[a-h]5$/.test(m))
    await dragMove(page, answer.slice(0, 2), answer.slice(2, 4))
    moves = await waitForTurn(page, 3)
    assert.equal(moves[1], answer)
    assert.ok(legalMoves(replay(moves.slice(0, 2))).includes(moves[2]))
    await page.screenshot({path: path.join(ARTIFACTS, "web-black.png")})
    assert.deepEqual(errors, [])
    await context.close()
})

test("promotion offers queen and knight; the knight is sent", async () => {
    // The API is played by the test here, to reach a promotion at once.
    const {page, context, errors} = await openPage()
    const game = {
        id: "0123456789abcdef0123456789abcdef", side: "white", moves: [], status: "playing",
        turn: "white", yourTurn: true, check: false, fen: "8/P6k/8/8/8/8/8/4K3 w - - 0 1",
        legalMoves: ["a7a8n", "a7a8q", "e1d1", "e1d2", "e1e2", "e1f1", "e1f2"],
    }
    let sent = null
    await page.route("**/api/games", (route) => route.fulfill({status: 201, json: game}))
    await page.route("**/api/games/*/moves", (route) => {
        sent = route.request().postDataJSON()
        route.fulfill({status: 200, json: {...game, moves: ["a7a8n", "h7g6"], fen: "N7/8/6k1/8/8/8/8/4K3 w - - 1 2",
                                          legalMoves: ["a8b6", "a8c7", "e1d1", "e1d2", "e1e2", "e1f1", "e1f2"]}})
    })
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await clickMove(page, "a7", "a8")
    const dialog = page.locator("#promotion")
    await dialog.waitFor({state: "visible"})
    assert.deepEqual(await dialog.locator("button[data-piece]:not(.cancel)").allTextContents(), ["Queen", "Knight"])
    // The pawn waits on the last rank while the person chooses.
    await page.locator("[data-testid=board] g[data-piece=wp][data-square=a8]").waitFor()
    await page.screenshot({path: path.join(ARTIFACTS, "web-promotion.png")})
    await dialog.locator("button[data-piece=n]").click()
    assert.deepEqual(await waitForTurn(page, 2), ["a7a8n", "h7g6"])
    assert.deepEqual(sent, {move: "a7a8n"})
    assert.equal(await page.locator("[data-testid=board] g[data-square=a8][data-piece=wn]").count(), 1)
    assert.deepEqual(errors, [])
    await context.close()
})

test("phone width: the board fits, nothing scrolls sideways", async () => {
    const {page, context, errors} = await openPage({width: 375, height: 740})
    await page.goto(server.url + "/")
    await waitForTurn(page, 0)
    await page.fill("[data-testid=move-input]", "e2e4")
    await page.press("[data-testid=move-input]", "Enter")
    await waitForTurn(page, 2)
    const box = await page.locator("[data-testid=board]").boundingBox()
    assert.ok(box.x >= 0 && box.x + box.width <= 375, JSON.stringify(box))
    assert.ok(box.width > 300)
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 375))
    await page.screenshot({path: path.join(ARTIFACTS, "web-phone.png"), fullPage: true})
    assert.deepEqual(errors, [])
    await context.close()
})

test("the end of a game in words, and no more input", async () => {
    const {page, context, errors} = await openPage()
    const ends = [
        [{status: "checkmate", winner: "black", turn: "white", check: true,
          fen: "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
          moves: ["f2f3", "e7e5", "g2g4", "d8h4"]}, /Checkmate: tevra wins/],
        [{status: "checkmate", winner: "white", turn: "black", check: true,
          fen: "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
          moves: ["e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"]}, /Checkmate: you win/],
        [{status: "stalemate", turn: "black", check: false, fen: "7k/5Q2/6K1/8/8/8/8/8 b - - 0 60",
          moves: ["e2e4"]}, /Stalemate/],
    ]
    for (const [end, words] of ends) {
        await page.unroute("**/api/games")
        await page.route("**/api/games", (route) => route.fulfill({status: 201, json: {
            id: "0123456789abcdef0123456789abcdef", side: "white", yourTurn: false, legalMoves: [], ...end}}))
        await page.goto(server.url + "/")
        await page.waitForFunction((re) => new RegExp(re).test(document.querySelector("[data-testid=status]").textContent),
                                   words.source)
        assert.equal(await page.isDisabled("[data-testid=move-input]"), true)
        assert.deepEqual(await movesOf(page), end.moves)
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
