#!/usr/bin/env node
// The README's picture of an analysed game, and the time the analysis of a
// 40-move game takes in the browser (a measure, printed; not a test).
//
//   node tests/web/analysed-screenshot.mjs build/web docs/analysed-game.png
import path from "node:path"
import {serveStatic, launchChromium} from "./helpers.mjs"

const [root = "build/web", out = "docs/analysed-game.png"] = process.argv.slice(2)
// A game of the program against itself at depths 3 and 4: 40 moves, some of them poor.
const GAME = `1. Nf3 Nf6 2. Nc3 Ng4 3. h3 Nf6 4. e3 d5 5. Bd3 Nc6 6. Bb5 e5 7. Nxe5 Bxh3 8. gxh3 Bb4
9. Nd3 Bxc3 10. dxc3 O-O 11. Bxc6 bxc6 12. O-O Ne4 13. f4 f5 14. Nf2 Nxf2 15. Rxf2 Qh4 16. Qf3 d4
17. cxd4 c5 18. dxc5 c6 19. Re2 Qh6 20. b4 a6 21. Bb2 Kf7 22. c4 Rab8 23. Bc3 Qg6+ 24. Rg2 Qh6
25. Bxg7 Qxg7 26. Rxg7+ Kxg7 27. Qxc6 Rxb4 28. Qxa6 h5 29. a3 Rf6 30. axb4 Rxa6 31. Rxa6 h4 32. b5 Kh7
33. Rf6 Kg7 34. Rxf5 Kg6 35. e4 Kh7 36. Rh5+ Kg6 37. Rxh4 Kg7 38. b6 Kg6 39. b7 Kf6 40. b8=Q Kf7`

const server = await serveStatic(path.resolve(root))
const browser = await launchChromium()
try {
    const page = await (await browser.newContext({viewport: {width: 1100, height: 760}, reducedMotion: "reduce"})).newPage()
    page.setDefaultTimeout(600000)
    await page.goto(server.url + "/")
    await page.waitForFunction(() => /your turn/.test(document.querySelector("[data-testid=status]").textContent))
    await page.check("input[name=side][value=white]")
    await page.click("#import-box summary")
    await page.fill("[data-testid=import-text]", GAME)
    await page.click("[data-testid=import]")
    await page.waitForFunction(() => document.querySelector("[data-testid=san-moves]").textContent.split(" ").length === 80 &&
        /your turn/.test(document.querySelector("[data-testid=status]").textContent))
    await page.click("#import-box summary")
    await page.click("[data-testid=resign]")
    await page.click("[data-testid=resign-yes]")
    const started = Date.now()
    await page.click("[data-testid=analyse]")
    await page.locator("[data-testid=eval-graph] polygon").waitFor()
    console.log(`analysis of 81 positions in the browser: ${((Date.now() - started) / 1000).toFixed(1)} s`)
    console.log(await page.textContent("[data-testid=analysis-summary]"))
    // The position before the first of the worst moves, the better move drawn.
    const worst = await page.evaluate(() => {
        for (const kind of ["blunder", "mistake", "inaccuracy"]) {
            const b = document.querySelector(`[data-testid=moves] button[data-judgement=${kind}]`)
            if (b) return {ply: Number(b.dataset.ply), kind}
        }
        return {ply: 1, kind: "none"}
    })
    await page.click(`[data-testid=moves] button[data-ply="${worst.ply - 1}"]`)
    await page.locator("[data-testid=arrow]").waitFor()
    await page.screenshot({path: out, type: "png"})
    console.log(`${out}: the position before ply ${worst.ply}, ${worst.kind}`)
} finally {
    await browser.close()
    await server.stop()
}
