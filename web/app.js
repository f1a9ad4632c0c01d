// The page: a board on which a person plays tevra in the browser. The engine
// thinks in a Web Worker; the games are kept on the device.
import {Board, describePieces, piecesOf} from "./board.js"
import {
    PROGRAM, engine, engineGame, newGame, withMove, takenBack, resigned, startFrom, findMove,
    other, over, personToMove,
} from "./game.js"
import {writePgn, readStart} from "./pgn.js"
import {getGame, allGames, saveGame, deleteGame, currentId, setCurrentId, onChange} from "./store.js"
import {ui, setMessage, announce, renderMoves, renderControls, renderPastGames, shownPly} from "./view.js"
import {fillLevelSelect, ladderLevel, selectValue, thinkOptions, minimumThink, newSeed} from "./levels.js"
import {
    TIME_CONTROLS, timeControlName, startClocks, timed, clocksAt, fallen, clocksAfterMove, clocksTakenBack,
    engineClock, flagFell, clockText, lowTime,
} from "./clock.js"
import {Analysis} from "./analysis.js"

const SOUND_KEY = "tevra-sound"

// Everything the page holds of the game it shows.
const state = {
    game: null,        // the game as stored, at its version
    pos: null,         // the engine's description of its position (legal moves)
    viewPly: null,     // the ply shown while browsing; null: the game as it stands
    pending: null,     // the person's move on its way into the game
    thinking: false,   // the program's think for this game is under way or waiting
    generation: 0,     // bumped by each change that makes a think or an answer stale
    abort: new AbortController(),
    flipped: false,    // the board turned from the person's side
    pgnUrl: null,      // the download link's PGN
    thinkingTimer: 0,  // ticks the seconds of the program's think
    closePromotion: () => {},  // withdraws the promotion dialog, when open
    levels: [],        // the engine's ladder
    flagging: null,    // the game whose fallen flag is being recorded
}

const board = new Board(ui.board, (from, to, fromPointer) => {
    const moves = canPlay() ? state.pos.legal.filter((m) => m.move.startsWith(from + to)) : []
    if (!moves.length) {
        if (!fromPointer) setMessage(`Illegal move: ${from}${to}`)
        return false
    }
    // Out of the widget's callback before its input is switched off.
    setTimeout(() => moves.length > 1 ? promote(moves, fromPointer) : play(moves[0], !fromPointer))
    return true
})

// The person may move: their turn in a game under way, looking at its position.
const canPlay = () => Boolean(state.game && state.pos) && personToMove(state.game) && !state.pending &&
    !state.thinking && state.viewPly === null && ui.promotion.hidden && !analysis.busy

// The analysis, the hint and the opening's name.
const analysis = new Analysis({state: () => state, canPlay, commit: (game) => commit(game), view: (ply) => view(ply),
                               render: () => render(), board, engine, setMessage, announce})

// Redraws everything from the state; `animate` slides the pieces that moved.
async function render(animate = false) {
    const g = state.game
    if (!g) return
    renderMoves(state)
    renderThinking()
    renderClocks()
    const ply = shownPly(state)
    if (!(state.pending && state.viewPly === null)) {
        const fen = g.fens[ply]
        const last = ply > 0 ? g.moves[ply - 1] : null
        const inCheck = ply === g.moves.length ? state.pos?.inCheck : /[+#]$/.test(g.sans[ply - 1] ?? "")
        const turn = fen.split(" ")[1]
        const king = inCheck ? piecesOf(fen).find((p) => p.type === "k" && p.colour === turn)?.square : null
        await board.show(fen, {lastMove: last, check: king, animate})
        ui.boardPieces.textContent = describePieces(fen)
    }
    renderPgn()
    // The controls and the status last: once it says "your turn" the board is ready for it.
    const on = canPlay()
    renderControls(state, on)
    analysis.render(state, on)
    board.allow(on ? state.pos.legal.map((m) => m.move) : [], g.side)
}

function renderThinking() {
    const on = state.thinking || Boolean(state.pending)
    if (on && !state.thinkingTimer) {
        const since = Date.now()
        const tick = () => {
            ui.thinking.textContent = `${PROGRAM} is thinking… ${Math.floor((Date.now() - since) / 1000)} s`
        }
        tick()
        state.thinkingTimer = setInterval(tick, 1000)
    } else if (!on) {
        clearInterval(state.thinkingTimer)
        state.thinkingTimer = 0
        ui.thinking.textContent = ""
    }
}

// The two clocks, worked out from the game's timestamps each time; a fallen
// flag ends the game.
const clockUi = {
    white: document.querySelector("[data-testid=clock-white]"),
    black: document.querySelector("[data-testid=clock-black]"),
}
function renderClocks() {
    const g = state.game
    const shown = Boolean(g && timed(g))
    ui.clocks.hidden = !shown
    if (!shown) return
    const now = Date.now()
    const left = clocksAt(g, now)
    const toMove = g.fens.at(-1).split(" ")[1] === "w" ? "white" : "black"
    for (const side of ["white", "black"]) {
        const el = clockUi[side]
        el.querySelector(".time").textContent = clockText(left[side])
        el.dataset.ms = String(Math.max(0, Math.round(left[side])))
        // The time the side had when the position arose.
        el.dataset.positionMs = String(g.clocks[g.moves.length][side])
        el.dataset.low = String(lowTime(left[side], g.timeControl))
        el.dataset.running = String(g.status === "playing" && side === toMove)
    }
    const side = fallen(g, now)
    if (side) flagFall(side)
}
setInterval(renderClocks, 100)

// The flag of `side` fell: the game is lost on time, or drawn when the other
// side's own pieces cannot mate (the engine's rule).
async function flagFall(side) {
    const game = state.game
    if (state.flagging === game.id) return
    state.flagging = game.id
    stop()
    const gen = state.generation
    let mating
    try {
        mating = await engine.mating(engineGame(game))
    } catch (e) {
        // Said once: the game stays as it is until it is shown again.
        setMessage(`The flag fell, but the engine could not judge the material: ${e.message}`)
        return
    }
    state.flagging = null
    if (gen !== state.generation || state.game !== game) return
    if (!await commit(flagFell(game, side, side === "white" ? mating.black : mating.white))) return
    await render()
    reportEnd()
}

function renderPgn() {
    const text = writePgn(state.game)
    if (ui.pgnText.textContent === text) return
    ui.pgnText.textContent = text
    if (state.pgnUrl) URL.revokeObjectURL(state.pgnUrl)
    state.pgnUrl = URL.createObjectURL(new Blob([text], {type: "application/x-chess-pgn"}))
    ui.pgnDownload.href = state.pgnUrl
}

async function renderPast() {
    renderPastGames(await allGames(), state.game?.id)
}

// Drops whatever is under way for the game shown: the program's think (its
// move is never played) and a move on its way.
function stop() {
    ui.confirmResign.hidden = true
    analysis.stop()
    state.generation++
    state.abort.abort()
    state.abort = new AbortController()
    if (state.thinking) engine.cancel()
    state.thinking = false
    state.pending = null
    state.closePromotion()
}

// Shows `game` (as stored) from its start or as it changed, and lets the
// program move when it is its turn.
async function show(game, {animate = false, settings = true} = {}) {
    const same = state.game?.id === game.id
    stop()
    state.flagging = null
    const gen = state.generation
    if (!same) {
        state.viewPly = null
        state.flipped = false
        ui.flip.setAttribute("aria-pressed", "false")
        // The choices of the next game follow the game opened, not one just started.
        if (settings) {
            ui.newForm.elements.side.value = game.side
            ui.level.value = selectValue(game, state.levels)
            ui.timeControl.value = game.timeControl ?? ""
        }
    } else if (state.viewPly !== null && state.viewPly > game.moves.length) {
        state.viewPly = null
    }
    state.game = game
    // Until the engine has described it, the game takes no move: what the
    // board and the move field show may still be the game before.
    state.pos = null
    ui.moveInput.readOnly = true
    board.allow([], game.side)
    setCurrentId(game.id)
    const pos = await engine.describe(engineGame(game))
    if (gen !== state.generation) return
    state.pos = pos.ok ? pos : null
    if (!pos.ok) setMessage(`The engine refused this game: ${pos.reason}`)
    await board.orient(state.flipped ? other(game.side) : game.side)
    await render(animate)
    renderPast()
    const flag = fallen(game, Date.now())
    if (flag) flagFall(flag)
    else if (game.status === "playing" && !personToMove(game)) think()
}

// Stores the game changed from the one shown. Refused when another window
// changed it first: then the page shows it as it now stands.
async function commit(next) {
    const saved = await saveGame(next)
    if (saved.ok) {
        state.game = saved.game
        renderPast()
        return true
    }
    setMessage("This game was changed in another window: here it is as it now stands. Your move was not played.")
    await show(saved.game)
    return false
}

async function play(legal, slide) {
    if (!canPlay()) return
    const gen = state.generation
    const movedAt = Date.now()
    setMessage("")
    state.pending = legal
    beep(440)
    await render()
    if (slide) await board.slide(legal.move)
    const {game: played, pos} = await withMove(state.game, legal.move, legal.san)
    if (gen !== state.generation) return
    state.pending = null
    const next = clocksAfterMove(state.game, played, movedAt)
    if (!next) return flagFall(state.game.side)
    if (!await commit(next)) return
    state.pos = pos
    await render()
    if (over(next)) reportEnd()
    else think()
}

// The program's move, thought in the worker. One window at a time thinks for
// a game (a lock per game); the others wait, and take over if it closes.
async function think() {
    const gen = state.generation
    const id = state.game.id
    state.thinking = true
    await render()
    const run = async () => {
        const stored = await getGame(id)
        if (gen !== state.generation) return
        if (stored && stored.version !== state.game.version) {
            state.thinking = false
            await show(stored, {animate: true})
            return
        }
        const game = state.game
        if (game.status !== "playing" || personToMove(game)) return
        let reply
        const startedAt = Date.now()
        const clock = engineClock(game, startedAt)
        const mover = other(game.side)
        try {
            reply = await engine.think(engineGame(game), {...thinkOptions(game), clock})
        } catch (e) {
            if (gen !== state.generation || e.name === "AbortError") return
            setMessage(`${PROGRAM} could not move: ${e.message}`)
            return
        }
        if (gen !== state.generation) return
        // A weak level does not answer at once: it is held back here, the
        // worker never waits.
        const hold = minimumThink(game, state.levels, clock && clock[mover === "white" ? "wtime" : "btime"]) -
            (Date.now() - startedAt)
        if (hold > 0) await new Promise((resolve) => setTimeout(resolve, hold))
        if (gen !== state.generation) return
        const movedAt = Date.now()
        const {game: played, pos} = await withMove(game, reply.move, reply.san)
        if (gen !== state.generation) return
        state.thinking = false
        const next = clocksAfterMove(game, played, movedAt)
        if (!next) return flagFall(mover)
        if (!await commit(next)) return
        state.pos = pos
        await render(true)
        announce(`${PROGRAM} played ${reply.san}.` + (over(next) ? " " + endWords() : ""))
        beep(over(next) ? 330 : 520)
    }
    try {
        if (navigator.locks) await navigator.locks.request(`tevra-think-${id}`, {signal: state.abort.signal}, run)
        else await run()
    } catch (e) {
        if (e.name !== "AbortError") throw e
    }
    if (gen !== state.generation) return
    if (state.thinking) {
        state.thinking = false
        await render()
    }
}

// The banner's words, once render has written them.
const endWords = () => ui.result.textContent + "."
function reportEnd() {
    announce(endWords())
    beep(330)
}

function beep(frequency) {
    if (!ui.sound.checked) return
    try {
        const audio = beep.audio ??= new AudioContext()
        const osc = audio.createOscillator(), gain = audio.createGain()
        osc.frequency.value = frequency
        gain.gain.setValueAtTime(0.15, audio.currentTime)
        gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.12)
        osc.connect(gain).connect(audio.destination)
        osc.start()
        osc.stop(audio.currentTime + 0.12)
    } catch { /* no audio here */ }
}

// The promotion piece, asked in a dialog that keeps the focus inside and
// closes with any change of the game.
function askPromotion(pieces) {
    return new Promise((resolve) => {
        const buttons = [...ui.promotion.querySelectorAll("button")]
        for (const b of buttons) b.hidden = Boolean(b.dataset.piece) && !pieces.includes(b.dataset.piece)
        const shown = buttons.filter((b) => !b.hidden)
        const back = document.activeElement
        const done = (piece) => {
            state.closePromotion = () => {}
            ui.promotion.hidden = true
            ui.promotion.removeEventListener("click", onClick)
            ui.promotion.removeEventListener("keydown", onKey)
            if (back && back !== document.body) back.focus()
            resolve(piece)
        }
        const onClick = (e) => {
            const b = e.target.closest("button")
            if (b) done(b.dataset.piece)
        }
        const onKey = (e) => {
            if (e.key === "Escape") done("")
            if (e.key !== "Tab") return
            const i = shown.indexOf(document.activeElement)
            e.preventDefault()
            shown[(i + (e.shiftKey ? shown.length - 1 : 1)) % shown.length].focus()
        }
        state.closePromotion = () => done("")
        ui.promotion.addEventListener("click", onClick)
        ui.promotion.addEventListener("keydown", onKey)
        ui.promotion.hidden = false
        shown[0].focus()
    })
}

async function promote(moves, fromPointer) {
    const gen = state.generation
    board.allow([], state.game.side)
    // The pawn waits on the last rank while the person chooses.
    const word = moves[0].move
    if (fromPointer && board.pieceAt(word.slice(0, 2))) await board.slide(word)
    const piece = await askPromotion(moves.map((m) => m.move[4]))
    if (gen !== state.generation) return
    const legal = moves.find((m) => m.move[4] === piece)
    if (!legal) await render()
    else await play(legal, false)
}

// Browsing the game's earlier positions.
async function view(ply) {
    if (!state.game) return
    const n = state.game.moves.length
    ply = Math.max(0, Math.min(n, ply))
    state.viewPly = ply === n ? null : ply
    await render()
}

ui.navStart.addEventListener("click", () => view(0))
ui.navBack.addEventListener("click", () => view(shownPly(state) - 1))
ui.navForward.addEventListener("click", () => view(shownPly(state) + 1))
ui.navEnd.addEventListener("click", () => view(Infinity))
ui.navLive.addEventListener("click", () => view(Infinity))
ui.moves.addEventListener("click", (e) => {
    const b = e.target.closest("button[data-ply]")
    if (b && !b.disabled) view(Number(b.dataset.ply))
})
document.addEventListener("keydown", (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || !state.game) return
    if (e.target.closest("input, select, textarea, [role=application], [role=dialog]")) return
    const keys = {ArrowLeft: () => shownPly(state) - 1, ArrowRight: () => shownPly(state) + 1,
                  Home: () => 0, End: () => Infinity}
    if (!keys[e.key]) return
    e.preventDefault()
    view(keys[e.key]())
})

ui.flip.addEventListener("click", async () => {
    state.flipped = !state.flipped
    const flipped = state.flipped
    await board.orient(flipped ? other(state.game.side) : state.game.side)
    // Said once the board stands the other way round.
    if (flipped === state.flipped) ui.flip.setAttribute("aria-pressed", String(flipped))
})

ui.takeback.addEventListener("click", async () => {
    if (!state.game || ui.takeback.disabled) return
    stop()
    state.viewPly = null
    setMessage("")
    if (!await commit(clocksTakenBack(takenBack(state.game), Date.now()))) return
    await show(state.game, {animate: true})
    const g = state.game
    announce(`Taken back: ${g.sans.length ? `the last move is ${g.sans.at(-1)}` : "the start position"}.`)
})

// Resigning asks first; any change of the game withdraws the question.
ui.resign.addEventListener("click", () => {
    if (!state.game || state.game.status !== "playing") return
    ui.confirmResign.hidden = false
    ui.resignNo.focus()
})
ui.resignNo.addEventListener("click", () => {
    ui.confirmResign.hidden = true
    ui.resign.focus()
})
ui.resignYes.addEventListener("click", async () => {
    ui.confirmResign.hidden = true
    if (!state.game || state.game.status !== "playing") return
    stop()
    if (!await commit(resigned(state.game))) return
    await render()
    reportEnd()
    ui.rematch.focus()
})

async function copy(text, what) {
    try {
        await navigator.clipboard.writeText(text)
        setMessage("")
        announce(`${what} copied.`)
    } catch {
        setMessage(`The browser refused the clipboard: select the ${what} below and copy it.`)
    }
}
ui.pgn.addEventListener("click", () => copy(ui.pgnText.textContent, "PGN"))
ui.fenCopy.addEventListener("click", () => copy(ui.fenText.textContent, "FEN"))

ui.sound.checked = localStorage.getItem(SOUND_KEY) === "on"
ui.sound.addEventListener("change", () => localStorage.setItem(SOUND_KEY, ui.sound.checked ? "on" : "off"))

const chosenSide = () => {
    const side = new FormData(ui.newForm).get("side")
    return side === "random" ? (Math.random() < 0.5 ? "white" : "black") : side
}
const chosenLevel = () => Number(ui.level.value)
const chosenTimeControl = () => ui.timeControl.value || null

// A new game: the one shown stays among the games on the device. `level`:
// the ladder's number; `timeControl`: as PGN writes it, or null.
async function startGame(side, level, start, timeControl = chosenTimeControl()) {
    stop()
    setMessage("")
    announce("")
    // A game left without a move holds nothing worth a place in the list.
    const left = state.game
    if (left && !left.moves.length && !left.startFen && left.status === "playing") await deleteGame(left.id)
    const fresh = newGame({side, level: 0, start})
    const {game} = await saveGame({...fresh, ladder: ladderLevel(state.levels, level), seed: newSeed(),
                                   ...startClocks(timeControl, fresh.created, fresh.moves.length + 1)})
    await show(game, {settings: false})
    if (left?.moves.length) announce("The game before is kept under Games on this device.")
    if (start) announce(`Started from the position given: ${side === "white" ? "White" : "Black"} is yours.`)
}

ui.moveForm.addEventListener("submit", async (e) => {
    e.preventDefault()
    const text = ui.moveInput.value.trim()
    if (!text || !state.game) return
    if (state.viewPly !== null) await view(Infinity)
    if (!ui.promotion.hidden) return setMessage("Choose the piece for the promotion first, or Cancel.")
    if (!canPlay()) return
    const legal = findMove(state.pos.legal, text)
    if (!legal) {
        setMessage(`Not a legal move here: "${text}". Type it as Nf3, O-O, exd6, e8=N or g1f3.`)
        return
    }
    ui.moveInput.value = ""
    play(legal, true)
})

ui.newForm.addEventListener("submit", (e) => {
    e.preventDefault()
    startGame(chosenSide(), chosenLevel())
})
ui.rematch.addEventListener("click", () => {
    if (state.game) startGame(other(state.game.side), Number(selectValue(state.game, state.levels)), undefined,
                              state.game.timeControl ?? null)
})
ui.again.addEventListener("click", () => startGame(chosenSide(), chosenLevel()))

ui.importButton.addEventListener("click", async () => {
    const read = readStart(ui.importText.value)
    if (read.error) return setMessage(read.error)
    setMessage("Reading the position…")
    const start = await startFrom(read)
    if (start.error) return setMessage(start.error)
    if (start.pos.status !== "playing") return setMessage(`The game is already over there (${start.pos.status}).`)
    ui.importText.value = ""
    await startGame(chosenSide(), chosenLevel(), start)
})

ui.pastGames.addEventListener("click", async (e) => {
    const li = e.target.closest("[data-testid=past-game]")
    if (!li) return
    if (e.target.closest(".delete")) {
        await deleteGame(li.dataset.id)
        renderPast()
    } else if (e.target.closest(".open") && li.dataset.id !== state.game?.id) {
        const game = await getGame(li.dataset.id)
        if (game) {
            await show(game)
            announce("Game opened: use the move list or the arrow keys to replay it.")
        }
    }
})

ui.exportAll.addEventListener("click", async () => {
    const text = (await allGames()).reverse().map(writePgn).join("\n")
    const a = document.createElement("a")
    a.href = URL.createObjectURL(new Blob([text], {type: "application/x-chess-pgn"}))
    a.download = "tevra-games.pgn"
    a.click()
    setTimeout(() => URL.revokeObjectURL(a.href), 60000)
})

// Another window changed a game: the one shown follows it.
onChange(async ({id, version}) => {
    if (id !== state.game?.id) return renderPast()
    if (version <= state.game.version) return
    const game = await getGame(id)
    if (game && game.version > state.game.version) await show(game, {animate: true})
})

// The game last played on this device, as it was; a first visit starts one.
async function start() {
    try {
        await engine.ready()
    } catch (e) {
        ui.status.textContent = "The engine could not be loaded: no game can be played."
        setMessage(String(e.message ?? e))
        return
    }
    state.levels = await engine.levels()
    fillLevelSelect(ui.level, state.levels)
    ui.newGame.disabled = ui.importButton.disabled = false
    const id = currentId()
    const game = id && await getGame(id)
    if (game) await show(game)
    else await startGame(chosenSide(), chosenLevel())
}

for (const tag of TIME_CONTROLS) ui.timeControl.add(new Option(timeControlName(tag), tag))

if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {})
start()
