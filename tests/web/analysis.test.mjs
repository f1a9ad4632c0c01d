// The analysis, the hint and the opening's name in Debian's chromium, driven
// by playwright-core, the page served as plain files: a finished game
// analysed (its graph drawn, a queen left en prise marked a blunder, the
// better move drawn when its position is shown, all kept over a reload), a
// hint drawn as an arrow and written in the PGN, openings named as the game
// goes, transpositions included.
//
//   TEVRA_WEB=build/tevra-web node --test tests/web/analysis.test.mjs  (the page: build/web beside it)
import {test, before, after} from "node:test"
import assert from "node:assert/strict"
import {statSync} from "node:fs"
import path from "node:path"
import {serveStatic, launchChromium} from "./helpers.mjs"

const ROOT = path.resolve(process.env.TEVRA_WEB_ROOT ?? path.join(path.dirname(process.env.TEVRA_WEB), "web"))
const TIMEOUT = 120000  // a bound for a hung page, not a measure: every wait is for a state

let server, browser

before(async () => {
    statSync(path.join(ROOT, "engine", "client.js"))
    server = await serveStatic(ROOT)
    browser = await launchChromium()
})

after(async () => {
    await browser?.close()
    await server?.stop()
})

async function newPage() {
    const context = await browser.newContext({viewport: {width: 1000, height: 800}, reducedMotion: "reduce"})
    const page = await context.newPage()
    const errors = []
    page.on("pageerror", (e) => errors.push(e.message))
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
    page.setDefaultTimeout(TIMEOUT)
    await page.goto(server.url + "/")
    await yourTurn(page, 0)
    return {page, context, errors}
}

const until = (page, fn, arg) => page.waitForFunction(fn, arg, {timeout: TIMEOUT})
const text = (page, id) => page.textContent(`[data-testid=${id}]`)

// The game holds `count` moves and the person may play.
const yourTurn = (page, count) => until(page, (n) =>
    document.querySelector("[data-testid=san-moves]").textContent.split(" ").filter(Boolean).length === n &&
    /your turn/.test(document.querySelector("[data-testid=status]").textContent) &&
    !document.querySelector("[data-testid=move-input]").readOnly, count)

async function importGame(page, pasted, side) {
    await page.check(`input[name=side][value=${side}]`)
    if (!await page.isVisible("[data-testid=import-text]")) await page.click("#import-box summary")
    await page.fill("[data-testid=import-text]", pasted)
    await page.click("[data-testid=import]")
}

const judgementOf = (page, ply) => page.getAttribute(`[data-testid=moves] button[data-ply="${ply}"]`, "data-judgement")

test("a finished game analysed: the graph, the queen left en prise a blunder, the better move drawn, kept over a reload", async () => {
    const {page, context, errors} = await newPage()
    // 2. Qg4?? leaves the queen to the bishop; White resigns after 2... Bxg4.
    await importGame(page, "1. e4 d5 2. Qg4 Bxg4", "white")
    await yourTurn(page, 4)
    await page.click("[data-testid=resign]")
    await page.click("[data-testid=resign-yes]")
    await page.locator("[data-testid=result]").waitFor()

    await page.click("[data-testid=analyse]")
    await page.locator("[data-testid=eval-graph] polygon.eval-white").waitFor()
    // One point a position, the start and after each move.
    const points = await page.getAttribute("[data-testid=eval-graph] polygon.eval-white", "points")
    assert.equal(points.trim().split(/\s+/).length, 5 + 2)
    assert.equal(await judgementOf(page, 3), "blunder")
    // Taking the queen loses nothing.
    assert.equal(await judgementOf(page, 4), null)
    assert.equal(await page.locator("[data-testid=eval-graph] circle[data-ply='3'][data-judgement=blunder]").count(), 1)
    assert.match(await text(page, "analysis-summary"), /White: .*1 blunder\b/)
    assert.equal(await page.isHidden("[data-testid=analysis-progress]"), true)

    // The position before the blunder: the program's better move as an arrow.
    await page.click(`[data-testid=moves] button[data-ply="2"]`)
    const arrow = page.locator("[data-testid=board] [data-testid=arrow][data-kind=best]")
    await arrow.waitFor()
    const better = await arrow.getAttribute("data-move")
    assert.match(better, /^[a-h][1-8][a-h][1-8]/)
    assert.notEqual(better, "d1g4")
    // After the blunder: the bishop takes the queen.
    await page.click(`[data-testid=moves] button[data-ply="3"]`)
    await until(page, () => document.querySelector("[data-testid=board] [data-testid=arrow]")?.dataset.move === "c8g4")

    await page.reload()
    await page.locator("[data-testid=result]").waitFor()
    await until(page, () => document.querySelector(`[data-testid=moves] button[data-ply="3"]`)?.dataset.judgement === "blunder")
    await page.locator("[data-testid=eval-graph] polygon.eval-white").waitFor()
    assert.deepEqual(errors, [])
    await context.close()
})

test("a hint: the program's move drawn as an arrow, written in the PGN before the move played", async () => {
    const {page, context, errors} = await newPage()
    await page.click("[data-testid=hint]")
    const arrow = page.locator("[data-testid=board] [data-testid=arrow][data-kind=hint]")
    await arrow.waitFor()
    const move = await arrow.getAttribute("data-move")
    await until(page, () => /\{hint: \S+\}/.test(document.querySelector("[data-testid=pgn-text]").textContent))
    const san = /\{hint: (\S+)\}/.exec(await text(page, "pgn-text"))[1]
    // The hint played: the comment follows the move it was asked before.
    await page.fill("[data-testid=move-input]", move)
    await page.press("[data-testid=move-input]", "Enter")
    await yourTurn(page, 2)
    assert.ok((await text(page, "pgn-text")).includes(`\n1. ${san} {hint: ${san}} 1... `), await text(page, "pgn-text"))
    // The arrow was the hint's for the position it was asked in only.
    assert.equal(await page.locator("[data-testid=board] [data-testid=arrow]").count(), 0)
    assert.deepEqual(errors, [])
    await context.close()
})

test("the opening named as the game goes, by position (transpositions too)", async () => {
    const {page, context, errors} = await newPage()
    const cases = [
        ["1. e4 e5 2. Nf3 Nc6 3. Bb5", "C60 Ruy Lopez"],
        ["1. Nf3 Nc6 2. e4 e5 3. Bb5", "C60 Ruy Lopez"],
        ["1. d4 d5 2. c4", "D06 Queen's Gambit"],
    ]
    for (const [pgn, name] of cases) {
        await importGame(page, pgn, "black")
        await yourTurn(page, pgn.split(" ").filter((w) => !/\.$/.test(w)).length)
        await until(page, (n) => document.querySelector("[data-testid=opening]").textContent === n, name)
    }
    // Browsing back names the opening of the position shown.
    await page.click(`[data-testid=moves] button[data-ply="1"]`)
    await until(page, () => /^A40 Queen's Pawn Game$/.test(document.querySelector("[data-testid=opening]").textContent))
    assert.deepEqual(errors, [])
    await context.close()
})
