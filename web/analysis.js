// The program's judgement of a game: the analysis (every position valued,
// drawn as a graph over the moves, the moves that lost most marked, the
// program's better move drawn on the board), the hint, and the opening's
// name. The engine does the thinking, in its worker.
import {engineGame, over, sideToMove} from "./game.js"
import {openingOf} from "./openings.js"

// A move is judged by what it cost its player in expected score (0 to 1,
// a mate counting as 0 or 1): the program's value of the position before it
// less that of the position after. The curve and the steps are the ones
// players know from the popular analysis boards: a pawn up is about 0.59, a
// piece up 0.75; a queen left en prise in a level game costs about 0.46.
export const JUDGEMENTS = [["blunder", 0.15], ["mistake", 0.10], ["inaccuracy", 0.05]]
const GLYPH = {blunder: "??", mistake: "?", inaccuracy: "?!"}

// White's expected score from a value for White in a position with `turn` to move.
export function expected(score, turn) {
    if (score.mate) return score.value > 0 ? 1 : score.value < 0 ? 0 : turn === "white" ? 0 : 1
    return 1 / (1 + Math.exp(-0.00368208 * score.value))
}

// How many moves of the game the stored analysis covers (its moves the
// game's, as after a take-back or further play).
export function covered(game) {
    const a = game.analysis
    if (!a) return -1
    let n = 0
    while (n < a.moves.length && n < game.moves.length && a.moves[n] === game.moves[n]) n++
    return n
}

// The judgement of each move the analysis covers, by ply (1 for the first
// move): {judgement, loss} or null.
export function judgements(game) {
    const n = covered(game)
    const out = [null]
    for (let ply = 1; ply <= n; ply++) {
        const before = game.analysis.positions[ply - 1], after = game.analysis.positions[ply]
        const mover = sideToMove(game.fens[ply - 1])
        const e0 = expected(before.score, mover), e1 = expected(after.score, sideToMove(game.fens[ply]))
        const loss = mover === "white" ? e0 - e1 : e1 - e0
        const found = before.best !== game.moves[ply - 1] && JUDGEMENTS.find(([, least]) => loss >= least)
        out.push(found ? {judgement: found[0], loss} : null)
    }
    return out
}

// The hints asked in the game, each before the move at its ply.
export const hintsOf = (game) => (game.hints ?? []).filter((h) => h.ply <= game.moves.length)

const SVG = "http://www.w3.org/2000/svg"
const svg = (name, attributes = {}) => {
    const e = document.createElementNS(SVG, name)
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v)
    return e
}

const scoreWords = (score) => score.mate
    ? (score.value === 0 ? "mate" : `mate in ${Math.abs(score.value)} for ${score.value > 0 ? "White" : "Black"}`)
    : `${score.value > 0 ? "+" : ""}${(score.value / 100).toFixed(2)}`

export class Analysis {
    // `page` gives the page's state and the ways to change it:
    // {state(), canPlay(), commit(game), view(ply), render(), board, engine, setMessage, announce}
    constructor(page) {
        this.page = page
        this.running = null   // {id, done, total} while an analysis runs
        this.hinting = false  // a hint is being thought
        const $ = (id) => document.getElementById(id)
        this.ui = {analyse: $("analyse"), hint: $("hint"), progress: $("analysis-progress"),
                   graph: $("eval-graph"), summary: $("analysis-summary"), opening: $("opening")}
        this.ui.analyse.addEventListener("click", () => this.analyse())
        this.ui.hint.addEventListener("click", () => this.hint())
        this.ui.graph.addEventListener("click", (e) => {
            const n = this.graphPlies
            if (!n) return
            const box = this.ui.graph.getBoundingClientRect()
            this.page.view(Math.round((e.clientX - box.left) / box.width * n))
        })
        this.openingAsked = ""
    }

    // Nothing else may change the game while an analysis runs for it.
    get busy() { return Boolean(this.running) || this.hinting }

    async analyse() {
        const state = this.page.state()
        const game = state.game
        if (!game || this.busy || state.thinking || state.pending) return
        this.running = {id: game.id, done: 0, total: game.moves.length + 1}
        this.page.setMessage("")
        await this.page.render()
        let result
        try {
            result = await this.page.engine.analyse(engineGame(game), {
                onProgress: ({done, total}) => {
                    if (this.running?.id !== game.id) return
                    Object.assign(this.running, {done, total})
                    this.renderProgress()
                },
            })
        } catch (e) {
            this.running = null
            if (e.name !== "AbortError") this.page.setMessage(`The analysis failed: ${e.message}`)
            await this.page.render()
            return
        }
        this.running = null
        const now = this.page.state().game
        if (now?.id === game.id && now.moves.length === game.moves.length) {
            await this.page.commit({...now, analysis: {moves: [...game.moves], positions: result.positions, nodes: result.nodes}})
            this.page.announce(`The analysis is done. ${this.summary(this.page.state().game)}`)
        }
        await this.page.render()
    }

    // Drops an analysis under way (its game is left or changed).
    stop() {
        if (!this.running) return
        this.running = null
        this.page.engine.cancel()
    }

    async hint() {
        const state = this.page.state()
        if (!this.page.canPlay() || this.busy) return
        const game = state.game
        this.hinting = true
        await this.page.render()
        let r
        try {
            r = await this.page.engine.hint(engineGame(game))
        } catch (e) {
            if (e.name !== "AbortError") this.page.setMessage(`No hint: ${e.message}`)
        }
        this.hinting = false
        const now = this.page.state().game
        if (r && now?.id === game.id && now.version === game.version) {
            const ply = game.moves.length
            const hints = [...hintsOf(game).filter((h) => h.ply !== ply), {ply, move: r.move, san: r.san}]
            if (await this.page.commit({...now, hints})) this.page.announce(`Hint: ${r.san}.`)
        }
        await this.page.render()
    }

    summary(game) {
        const marks = judgements(game)
        const count = (side) => {
            const n = {inaccuracy: 0, mistake: 0, blunder: 0}
            marks.forEach((m, ply) => { if (m && sideToMove(game.fens[ply - 1]) === side) n[m.judgement]++ })
            return `${n.inaccuracy} ${n.inaccuracy === 1 ? "inaccuracy" : "inaccuracies"}, ` +
                `${n.mistake} ${n.mistake === 1 ? "mistake" : "mistakes"}, ${n.blunder} ${n.blunder === 1 ? "blunder" : "blunders"}`
        }
        return `White: ${count("white")}. Black: ${count("black")}.`
    }

    renderProgress() {
        const r = this.running
        this.ui.progress.hidden = !r
        if (!r) return
        this.ui.progress.max = r.total
        this.ui.progress.value = r.done
        this.ui.progress.textContent = `${r.done} of ${r.total}`
        this.ui.summary.textContent = `Analysing… ${r.done} of ${r.total} positions`
    }

    // The analysis's part of the page for the state shown; `canPlay`: the
    // person may move now.
    render(state, canPlay) {
        const game = state.game
        const shown = state.viewPly ?? game.moves.length
        this.ui.hint.disabled = !canPlay || this.busy
        this.ui.analyse.disabled = this.busy || state.thinking || Boolean(state.pending) || !game.moves.length
        this.renderProgress()
        const n = covered(game)
        const marks = n >= 0 ? judgements(game) : []
        for (const b of document.querySelectorAll("#moves button[data-ply]")) {
            const m = marks[Number(b.dataset.ply)]
            if (m) {
                b.dataset.judgement = m.judgement
                b.dataset.glyph = GLYPH[m.judgement]
                b.setAttribute("aria-label", `${b.getAttribute("aria-label") ?? b.textContent}, ${m.judgement}`)
            } else {
                delete b.dataset.judgement
                delete b.dataset.glyph
            }
        }
        if (!this.running) this.ui.summary.textContent = n >= 0
            ? `${n < game.moves.length ? `Analysed to ply ${n}. ` : ""}${this.summary(game)}` : ""
        this.renderGraph(game, n, marks, shown)
        this.page.board.arrows(this.arrows(state, game, n, shown))
        this.renderOpening(game.fens.slice(0, shown + 1))
    }

    arrows(state, game, n, shown) {
        const hint = hintsOf(game).find((h) => h.ply === shown)
        if (hint && state.viewPly === null && shown === game.moves.length && !over(game))
            return [{move: hint.move, kind: "hint"}]
        // The better move: shown when browsing, or once the game is over.
        const best = shown <= n ? game.analysis.positions[shown].best : null
        if (best && (state.viewPly !== null || over(game))) return [{move: best, kind: "best"}]
        return []
    }

    renderGraph(game, n, marks, shown) {
        const graph = this.ui.graph
        graph.toggleAttribute("hidden", n < 1)
        this.graphPlies = n
        if (n < 1) return graph.replaceChildren()
        const W = 600, H = 120
        const x = (ply) => (ply / n * W).toFixed(1)
        const y = (ply) => ((1 - expected(game.analysis.positions[ply].score, sideToMove(game.fens[ply]))) * H).toFixed(1)
        const points = []
        for (let ply = 0; ply <= n; ply++) points.push(`${x(ply)},${y(ply)}`)
        graph.setAttribute("viewBox", `0 0 ${W} ${H}`)
        const children = [
            svg("rect", {class: "eval-black", x: 0, y: 0, width: W, height: H}),
            svg("polygon", {class: "eval-white", points: `0,${H} ${points.join(" ")} ${W},${H}`}),
            svg("line", {class: "eval-middle", x1: 0, y1: H / 2, x2: W, y2: H / 2}),
        ]
        if (shown <= n) children.push(svg("line", {class: "eval-shown", x1: x(shown), y1: 0, x2: x(shown), y2: H}))
        marks.forEach((m, ply) => {
            if (!m) return
            const dot = svg("circle", {class: `eval-mark eval-${m.judgement}`, cx: x(ply), cy: y(ply), r: 5,
                                        "data-ply": ply, "data-judgement": m.judgement})
            const title = svg("title")
            title.textContent = `${game.sans[ply - 1]}: ${m.judgement}`
            dot.append(title)
            children.push(dot)
        })
        graph.replaceChildren(...children)
        const value = shown <= n ? scoreWords(game.analysis.positions[shown].score) : "not analysed"
        graph.setAttribute("aria-label", `The program's evaluation over the game; at the position shown: ${value}`)
    }

    async renderOpening(fens) {
        const key = fens.at(-1)
        this.openingAsked = key
        const found = await openingOf(fens)
        if (this.openingAsked !== key) return
        this.ui.opening.textContent = found ? `${found.eco} ${found.name}` : ""
    }
}
