// The page: a board on which a person plays tevra through tevra-web's JSON
// API. The server decides legality, the end of the game and its result (the
// program's own rules); chess.js only writes the moves in SAN, reads typed
// SAN and gives the earlier positions for browsing.
import {Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE, FEN} from "./vendor/cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "./vendor/cm-chessboard/src/extensions/markers/Markers.js"
import {Chess} from "./vendor/chess.js/chess.js"

const LAST_MOVE = {class: "marker-last-move", slice: "markerSquare"}
const CHECK = {class: "marker-check", slice: "markerSquare"}
const CURSOR = {class: "marker-cursor", slice: "markerFrame"}
const PICKED = {class: "marker-picked", slice: "markerSquare"}
const COORDINATES = /^[a-h][1-8][a-h][1-8][qnrb]?$/
const STORAGE_KEY = "tevra-game"
const SOUND_KEY = "tevra-sound"
const PROGRAM = "tevra"
const PIECE_NAMES = {p: "pawn", n: "knight", b: "bishop", r: "rook", q: "queen", k: "king"}
const DRAW_REASONS = {
    threefold: "threefold repetition", "fifty-move": "the fifty-move rule",
    "insufficient-material": "insufficient material", stalemate: "stalemate",
}

const $ = (id) => document.getElementById(id)
const ui = {
    board: $("board"), boardPieces: $("board-pieces"), status: $("status"), thinking: $("thinking"),
    announce: $("announce"), message: $("message"), result: $("result"), resultActions: $("result-actions"),
    moves: $("moves"), sanMoves: $("san-moves"), moveForm: $("move-form"), moveInput: $("move-input"),
    newForm: $("new-form"), level: $("level"), promotion: $("promotion"), takeback: $("takeback"),
    resign: $("resign"), flip: $("flip"), sound: $("sound"), navStart: $("nav-start"), navBack: $("nav-back"),
    navForward: $("nav-forward"), navEnd: $("nav-end"), navLive: $("nav-live"), pgn: $("pgn"),
    pgnText: $("pgn-text"), pgnDownload: $("pgn-download"), fenCopy: $("fen-copy"), fenText: $("fen-text"),
    rematch: $("rematch"), again: $("again"),
}

let game = null          // the game as the server last sent it
let vanished = false     // the server no longer has this tab's game
let line = {fens: [FEN.start], sans: [], chess: new Chess()}  // the game's positions, from chess.js
let viewPly = null       // the ply shown while browsing; null: the game as it stands
let pending = null       // the person's move on its way to the server
let generation = 0       // bumped by each new game: late answers for an old one are dropped
let flipped = false      // the board turned from the person's side
let inputEnabled = false
let thinkingSince = 0
let thinkingTimer = 0
let pollTimer = 0
let pgnFor = ""          // the game state the PGN text was fetched for
let cursor = null        // the keyboard's square on the board
let picked = null        // the square of the piece the keyboard picked up

const board = new Chessboard(ui.board, {
    position: FEN.start,
    assetsUrl: "vendor/cm-chessboard/assets/",
    style: {borderType: BORDER_TYPE.frame, animationDuration: 300},
    extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.frame}}]
})

async function api(method, path, body, extra = {}) {
    const options = {method, headers: {}, ...extra}
    // Every change is sent as JSON, with a body or not: the server takes no other.
    if (body !== undefined || method === "POST") options.headers["Content-Type"] = "application/json"
    if (body !== undefined) options.body = JSON.stringify(body)
    try {
        const res = await fetch(path, options)
        let data = null
        if (res.status !== 204) {
            try { data = await res.json() } catch { data = null }
        }
        return {status: res.status, data}
    } catch {
        return {status: 0, data: {error: "the server cannot be reached"}}
    }
}

const colourName = (c) => c === "white" ? "White" : "Black"
const other = (c) => c === "white" ? "black" : "white"
const programSide = () => other(game.side)
const thinkingNow = () => Boolean(pending) || Boolean(game && game.status === "playing" && game.thinking)
const over = (g) => g.status !== "playing"

function statusText(g) {
    if (vanished) return "No game: the server no longer has it."
    switch (g.status) {
        case "playing":
            if (thinkingNow()) return `${colourName(programSide())} to move: ${PROGRAM} is thinking…`
            return `${colourName(g.turn)} to move: your turn.` + (g.check ? " Check!" : "")
        case "checkmate":
            return g.winner === g.side ? "Checkmate: you win." : `Checkmate: ${PROGRAM} wins.`
        case "stalemate":
            return "Stalemate: the game is drawn."
        case "draw":
            return `Draw by ${DRAW_REASONS[g.reason] ?? g.reason}.`
        case "resigned":
            return g.winner === g.side ? `${PROGRAM} resigned: you win.` : `You resigned: ${PROGRAM} wins.`
        case "error":
            return `The game stopped: ${g.error || "the program ended"}.`
        default:
            return g.status
    }
}

// The banner: the score and how the game ended.
function resultText(g) {
    const score = g.result === "1/2-1/2" ? "½-½" : g.result
    switch (g.status) {
        case "checkmate": return `${score} checkmate, ${colourName(g.winner)} wins`
        case "stalemate": return `${score} draw by stalemate`
        case "draw": return `${score} draw by ${DRAW_REASONS[g.reason] ?? g.reason}`
        case "resigned": return `${score} ${colourName(other(g.winner))} resigns`
        default: return ""
    }
}

function setMessage(text) { ui.message.textContent = text || "" }
function announce(text) { ui.announce.textContent = text }

// The game's positions and SAN, from its moves in coordinate form.
function replayLine(moves) {
    const chess = new Chess()
    const fens = [chess.fen()], sans = []
    for (const m of moves) {
        const move = chess.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
        sans.push(move.san)
        fens.push(chess.fen())
    }
    return {fens, sans, chess}
}

function renderMoves() {
    const sans = pending ? [...line.sans, pending.san] : line.sans
    const shown = viewPly ?? line.sans.length
    const items = []
    for (let i = 0; i < sans.length; i += 2) {
        const li = document.createElement("li")
        const number = document.createElement("span")
        number.className = "number"
        number.textContent = `${i / 2 + 1}.`
        li.append(number)
        for (let k = i; k < i + 2; k++) {
            const button = document.createElement("button")
            button.type = "button"
            button.className = "move"
            if (k < sans.length) {
                button.textContent = sans[k]
                button.dataset.ply = String(k + 1)
                if (pending && k === sans.length - 1) {
                    button.classList.add("pending")
                    button.disabled = true
                } else {
                    button.setAttribute("aria-label", `${k / 2 + 1 | 0}${k % 2 ? "… " : ". "}${sans[k]}`)
                    if (k + 1 === shown) button.setAttribute("aria-current", "true")
                }
            } else {
                button.disabled = true
                button.setAttribute("aria-hidden", "true")
            }
            li.append(button)
        }
        items.push(li)
    }
    ui.moves.replaceChildren(...items)
    ui.sanMoves.textContent = sans.join(" ")
    const current = ui.moves.querySelector("[aria-current=true]")
    if (viewPly === null) ui.moves.scrollTop = ui.moves.scrollHeight
    else current?.scrollIntoView({block: "nearest"})
}

function kingSquare(fen, white) {
    const rows = fen.split(" ")[0].split("/")
    for (let r = 0; r < 8; r++) {
        let file = 0
        for (const ch of rows[r]) {
            if (/\d/.test(ch)) { file += Number(ch); continue }
            if (ch === (white ? "K" : "k")) return "abcdefgh"[file] + (8 - r)
            file++
        }
    }
    return null
}

// The pieces in words, for screen readers: "White: king e1, queen d1, …".
function describePieces(fen) {
    const chess = new Chess(fen)
    const sides = {w: [], b: []}
    for (const row of chess.board())
        for (const cell of row)
            if (cell) sides[cell.color].push(cell)
    const words = (list) => list
        .sort((a, b) => "kqrbnp".indexOf(a.type) - "kqrbnp".indexOf(b.type) || a.square.localeCompare(b.square))
        .map((cell) => `${PIECE_NAMES[cell.type]} ${cell.square}`).join(", ")
    return `White: ${words(sides.w)}. Black: ${words(sides.b)}.`
}

function shownPly() { return viewPly ?? line.sans.length }
function shownFen() {
    if (viewPly === null && game) return game.fen
    return line.fens[shownPly()]
}

function markPosition() {
    board.removeMarkers(LAST_MOVE)
    board.removeMarkers(CHECK)
    const ply = shownPly()
    const move = pending && viewPly === null ? pending.move : game?.moves[ply - 1]
    if (move) {
        board.addMarker(LAST_MOVE, move.slice(0, 2))
        board.addMarker(LAST_MOVE, move.slice(2, 4))
    }
    const fen = pending && viewPly === null ? null : shownFen()
    if (fen) {
        const chess = new Chess(fen)
        if (chess.inCheck()) {
            const king = kingSquare(fen, chess.turn() === "w")
            if (king) board.addMarker(CHECK, king)
        }
    }
    board.removeMarkers(CURSOR)
    board.removeMarkers(PICKED)
    if (cursor && document.activeElement === ui.board) board.addMarker(CURSOR, cursor)
    if (picked) board.addMarker(PICKED, picked)
}

// The person may move: their turn in a game under way, looking at its position.
const canPlay = () => Boolean(game) && !vanished && game.status === "playing" && game.yourTurn &&
    !thinkingNow() && viewPly === null

function setInput() {
    const on = canPlay()
    // Read-only while the program thinks or the person browses, so that the
    // focus stays where the person put it; disabled once the game is over.
    ui.moveInput.readOnly = !on
    ui.moveInput.disabled = !game || vanished || over(game)
    if (!on) picked = null
    if (on === inputEnabled) return
    inputEnabled = on
    if (on) board.enableMoveInput(onBoardInput, game.side === "white" ? COLOR.white : COLOR.black)
    else board.disableMoveInput()
}

function personMoves(g) {
    const n = g.moves.length
    return g.side === "white" ? Math.ceil(n / 2) : Math.floor(n / 2)
}

function setControls() {
    const live = Boolean(game) && !vanished
    ui.takeback.disabled = !live || thinkingNow() || personMoves(game) === 0 ||
        game.status === "resigned" || game.status === "error"
    ui.resign.disabled = !live || game.status !== "playing"
    const ended = Boolean(game) && (vanished || over(game))
    ui.result.hidden = !ended
    ui.resultActions.hidden = !ended
    ui.result.textContent = vanished ? "The game is over: the server no longer has it." : ended ? resultText(game) : ""
    ui.rematch.hidden = vanished
    const n = line.sans.length, ply = shownPly()
    ui.navStart.disabled = ui.navBack.disabled = ply === 0
    ui.navForward.disabled = ui.navEnd.disabled = ply >= n
    ui.navLive.hidden = viewPly === null
    ui.fenText.textContent = shownFen() ?? ""
    ui.pgnDownload.href = game ? `/api/games/${game.id}/pgn` : "#"
}

function setThinking() {
    const on = thinkingNow()
    if (on && !thinkingTimer) {
        thinkingSince = thinkingSince || Date.now()
        const tick = () => {
            const seconds = Math.floor((Date.now() - thinkingSince) / 1000)
            ui.thinking.textContent = `${PROGRAM} is thinking… ${seconds} s`
        }
        tick()
        thinkingTimer = setInterval(tick, 1000)
    } else if (!on && thinkingTimer) {
        clearInterval(thinkingTimer)
        thinkingTimer = 0
        thinkingSince = 0
        ui.thinking.textContent = ""
    } else if (!on) {
        ui.thinking.textContent = ""
    }
}

// Redraws everything from the state; `animate` slides the pieces that moved.
async function render(animate) {
    renderMoves()
    setControls()
    setThinking()
    const fen = pending && viewPly === null ? null : shownFen()
    if (fen) {
        await board.setPosition(fen, animate)
        ui.boardPieces.textContent = describePieces(fen)
    }
    markPosition()
    // The status last: once it says "your turn" the board is ready for it.
    if (game) ui.status.textContent = statusText(game)
    setInput()
}

// Takes a game the server sent and shows it.
async function show(g, animate) {
    const before = game
    game = g
    vanished = false
    if (!before || before.id !== g.id || before.moves.length > g.moves.length ||
        before.moves.some((m, i) => g.moves[i] !== m)) {
        line = replayLine(g.moves)
    } else {
        for (const m of g.moves.slice(before.moves.length)) {
            const move = line.chess.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]})
            line.sans.push(move.san)
            line.fens.push(line.chess.fen())
        }
    }
    if (viewPly !== null && viewPly > line.sans.length) viewPly = null
    await render(animate)
    reportProgramMove(before, g)
    refreshPgn()
    if (g.status === "playing" && g.thinking && !pending) schedulePoll()
}

// The program's reply and the end of the game in the live region, and a sound.
function reportProgramMove(before, g) {
    const news = []
    if (before && before.id === g.id && g.moves.length > before.moves.length) {
        const mover = g.moves.length % 2 ? "white" : "black"
        if (mover === programSide()) news.push(`${PROGRAM} played ${line.sans[line.sans.length - 1]}.`)
        beep(g.status === "playing" ? 520 : 330)
    }
    if (over(g) && (!before || before.id !== g.id || !over(before))) news.push(resultText(g) + ".")
    if (news.length) announce(news.join(" "))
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

async function refreshPgn() {
    if (!game) return
    const key = `${game.id} ${game.moves.length} ${game.status}`
    if (key === pgnFor) return
    pgnFor = key
    try {
        const res = await fetch(`/api/games/${game.id}/pgn`)
        if (res.ok && pgnFor === key) ui.pgnText.textContent = await res.text()
    } catch { /* shown at the next change */ }
}

// A game under way elsewhere (after a reload, an error or a busy answer):
// asked again, less often as it goes on.
function schedulePoll(delay = 400) {
    clearTimeout(pollTimer)
    const gen = generation
    pollTimer = setTimeout(async () => {
        if (gen !== generation || !game || pending) return
        const {status, data} = await api("GET", `/api/games/${game.id}`)
        if (gen !== generation || pending) return
        if (status === 200) {
            await show(data, true)
            if (data.status === "playing" && data.thinking) schedulePoll(Math.min(delay * 1.5, 3000))
        } else if (status === 404) {
            await lose()
        } else {
            setMessage((data && data.error) || `The server answered ${status}`)
            schedulePoll(Math.min(delay * 2, 5000))
        }
    }, delay)
}

// The server no longer has the game (it ended it, or restarted).
async function lose() {
    vanished = true
    pending = null
    sessionStorage.removeItem(STORAGE_KEY)
    await render(false)
}

// Re-reads the game after a failed or refused request.
async function resync() {
    if (!game) return
    const {status, data} = await api("GET", `/api/games/${game.id}`)
    if (status === 200) await show(data, false)
    else if (status === 404) await lose()
    else schedulePoll(1000)
}

// The legal move a word names, in the server's form, or null.
function canonical(word) {
    if (game.legalMoves.includes(word)) return word
    if (word.length === 4 && game.legalMoves.includes(word + "q")) return word + "q"
    return null
}

// A typed move, as SAN (Nf3, O-O, 0-0, exd6, e8=N) or coordinates (g1f3).
function readTyped(text) {
    const word = text.trim()
    if (COORDINATES.test(word.toLowerCase())) return word.toLowerCase()
    let san = word.replace(/0/g, "O").replace(/e\.p\.$/i, "").trim()
    if (/^[nrqk][a-h1-8x]/.test(san)) san = san[0].toUpperCase() + san.slice(1)
    try {
        const move = new Chess(line.fens[line.fens.length - 1]).move(san)
        return move.from + move.to + (move.promotion ?? "")
    } catch {
        return null
    }
}

async function play(word, fromBoard) {
    if (!canPlay()) return
    const move = canonical(word)
    if (!move) {
        setMessage(/[rb]$/.test(word) && game.legalMoves.includes(word.slice(0, 4) + "q")
            ? `${PROGRAM} knows promotions to a queen or a knight only.` : `Illegal move: ${word}`)
        return
    }
    const gen = generation
    const id = game.id
    setMessage("")
    const san = new Chess(line.fens[line.fens.length - 1]).move({from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4]}).san
    pending = {move, san}
    thinkingSince = Date.now()
    beep(440)
    await render(false)
    if (!fromBoard) await board.movePiece(move.slice(0, 2), move.slice(2, 4), true)

    const {status, data} = await api("POST", `/api/games/${id}/moves`, {move})
    if (gen !== generation) return
    pending = null
    if (data && data.id === id) {
        // The program's reply (or the error that stopped the game) is shown moving.
        await show(data, true)
        if (status !== 200) setMessage(data.error)
    } else if (status === 404) {
        await lose()
    } else {
        // Busy, cut off or refused: the server's word is what counts.
        setMessage(data && data.error ? data.error : `The server answered ${status}`)
        await resync()
    }
}

function askPromotion() {
    return new Promise((resolve) => {
        const buttons = [...ui.promotion.querySelectorAll("button")]
        const back = document.activeElement
        const done = (piece) => {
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
        const onKey = (e) => { if (e.key === "Escape") done("") }
        ui.promotion.addEventListener("click", onClick)
        ui.promotion.addEventListener("keydown", onKey)
        ui.promotion.hidden = false
        buttons[0].focus()
    })
}

async function promote(word) {
    board.disableMoveInput()
    inputEnabled = false
    // The pawn waits on the last rank while the person chooses.
    const from = word.slice(0, 2), to = word.slice(2, 4)
    if (board.getPiece(from)) await board.movePiece(from, to, false)
    const piece = await askPromotion()
    if (!piece) {
        await render(false)
        return
    }
    await play(word + piece, true)
}

// A move from the board (pointer or keyboard): a promotion asks first.
function playFromBoard(word) {
    const moves = game.legalMoves.filter((m) => m.startsWith(word))
    if (!moves.length) return false
    setTimeout(() => moves.some((m) => m.length === 5) ? promote(word) : play(word, true))
    return true
}

function onBoardInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            const moves = game.legalMoves.filter((m) => m.startsWith(event.squareFrom))
            if (!moves.length) return false
            board.addLegalMovesMarkers(moves.map((m) => ({to: m.slice(2, 4), promotion: m[4]})))
            return true
        }
        case INPUT_EVENT_TYPE.validateMoveInput:
            board.removeLegalMovesMarkers()
            // Out of the widget's callback before the input is switched off.
            return playFromBoard(event.squareFrom + event.squareTo)
        case INPUT_EVENT_TYPE.moveInputCanceled:
            board.removeLegalMovesMarkers()
            return undefined
        default:
            return undefined
    }
}

// Keyboard play on the board: arrows over the squares, Enter to pick up and
// put down, Escape to let go.
function squareWords(square) {
    const piece = board.getPiece(square)
    return piece ? `${square}, ${piece[0] === "w" ? "white" : "black"} ${PIECE_NAMES[piece[1]]}` : `${square}, empty`
}

function onBoardKey(e) {
    const steps = {ArrowUp: [0, 1], ArrowDown: [0, -1], ArrowLeft: [-1, 0], ArrowRight: [1, 0]}
    if (steps[e.key]) {
        e.preventDefault()
        const whiteBottom = board.getOrientation() === COLOR.white
        let [df, dr] = steps[e.key]
        if (!whiteBottom) { df = -df; dr = -dr }
        const start = cursor ?? (whiteBottom ? "e1" : "e8")
        const file = Math.min(7, Math.max(0, start.charCodeAt(0) - 97 + (cursor ? df : 0)))
        const rank = Math.min(8, Math.max(1, Number(start[1]) + (cursor ? dr : 0)))
        cursor = String.fromCharCode(97 + file) + rank
        markPosition()
        ui.board.setAttribute("aria-label", `Chessboard: ${squareWords(cursor)}` + (picked ? `; holding the piece from ${picked}` : ""))
        return
    }
    if (e.key === "Escape" && picked) {
        e.preventDefault()
        picked = null
        board.removeLegalMovesMarkers()
        markPosition()
        return
    }
    if ((e.key === "Enter" || e.key === " ") && cursor) {
        e.preventDefault()
        if (!canPlay()) return
        if (picked && picked !== cursor) {
            const word = picked + cursor
            picked = null
            board.removeLegalMovesMarkers()
            if (!playFromBoard(word)) setMessage(`Illegal move: ${word}`)
            markPosition()
            return
        }
        const moves = game.legalMoves.filter((m) => m.startsWith(cursor))
        board.removeLegalMovesMarkers()
        if (picked === cursor || !moves.length) {
            picked = null
        } else {
            picked = cursor
            board.addLegalMovesMarkers(moves.map((m) => ({to: m.slice(2, 4), promotion: m[4]})))
        }
        markPosition()
    }
}

ui.board.addEventListener("keydown", onBoardKey)
ui.board.addEventListener("focus", () => markPosition())
ui.board.addEventListener("blur", () => board.removeMarkers(CURSOR))

// Browsing the game's earlier positions.
async function view(ply) {
    if (!game) return
    const n = line.sans.length
    ply = Math.max(0, Math.min(n, ply))
    viewPly = ply === n ? null : ply
    await render(false)
}

ui.navStart.addEventListener("click", () => view(0))
ui.navBack.addEventListener("click", () => view(shownPly() - 1))
ui.navForward.addEventListener("click", () => view(shownPly() + 1))
ui.navEnd.addEventListener("click", () => view(line.sans.length))
ui.navLive.addEventListener("click", () => view(line.sans.length))
ui.moves.addEventListener("click", (e) => {
    const b = e.target.closest("button[data-ply]")
    if (b && !b.disabled) view(Number(b.dataset.ply))
})
document.addEventListener("keydown", (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return
    if (e.target.closest("input, select, textarea, [role=application], [role=dialog]")) return
    const keys = {ArrowLeft: () => shownPly() - 1, ArrowRight: () => shownPly() + 1,
                  Home: () => 0, End: () => line.sans.length}
    if (!keys[e.key] || !game) return
    e.preventDefault()
    view(keys[e.key]())
})

let turning = false  // the widget takes one turn of the board at a time
ui.flip.addEventListener("click", async () => {
    if (turning) return
    turning = true
    flipped = !flipped
    await orient()
    turning = false
    // Said once the board stands the other way round.
    ui.flip.setAttribute("aria-pressed", String(flipped))
    markPosition()
})

async function orient() {
    const white = (game?.side ?? "white") === "white"
    await board.setOrientation(white !== flipped ? COLOR.white : COLOR.black)
}

ui.takeback.addEventListener("click", async () => {
    if (!game) return
    const gen = generation
    const {status, data} = await api("POST", `/api/games/${game.id}/takeback`)
    if (gen !== generation) return
    if (status === 200) {
        setMessage("")
        viewPly = null
        await show(data, true)
        announce(`Taken back: ${line.sans.length ? `the last move is ${line.sans[line.sans.length - 1]}` : "the start position"}.`)
    } else if (status === 404) {
        await lose()
    } else {
        setMessage((data && data.error) || `The server answered ${status}`)
        await resync()
    }
})

ui.resign.addEventListener("click", async () => {
    if (!game || game.status !== "playing") return
    const gen = generation
    const {status, data} = await api("POST", `/api/games/${game.id}/resign`)
    if (gen !== generation) return
    pending = null
    if (status === 200) await show(data, false)
    else if (status === 404) await lose()
    else {
        setMessage((data && data.error) || `The server answered ${status}`)
        await resync()
    }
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

ui.pgn.addEventListener("click", async () => {
    if (!game) return
    pgnFor = ""
    await refreshPgn()
    await copy(ui.pgnText.textContent, "PGN")
})
ui.fenCopy.addEventListener("click", () => copy(ui.fenText.textContent, "FEN"))

ui.sound.checked = localStorage.getItem(SOUND_KEY) === "on"
ui.sound.addEventListener("change", () => localStorage.setItem(SOUND_KEY, ui.sound.checked ? "on" : "off"))

async function newGame(side, level) {
    const gen = ++generation
    const old = game
    game = null
    vanished = false
    pending = null
    viewPly = null
    picked = null
    clearTimeout(pollTimer)
    setInput()
    setMessage("")
    announce("")
    ui.status.textContent = "Starting a new game…"
    // The old game ends first: its place counts against the server's limit.
    if (old) await api("DELETE", `/api/games/${old.id}`)
    const {status, data} = await api("POST", "/api/games", {side, level})
    if (gen !== generation) return
    if (status !== 201) {
        ui.status.textContent = "No game."
        setMessage(status === 503 ? "The server has as many games open as it allows; try again later."
            : status === 429 ? "You have as many games open on this server as one player may: end one in another tab, or wait for it to end, then try again."
            : status === 401 ? "This server needs its access token: open the address it printed when it started."
            : (data && data.error) || `The server answered ${status}`)
        return
    }
    sessionStorage.setItem(STORAGE_KEY, data.id)
    ui.newForm.elements.side.value = data.side
    ui.level.value = String(data.level ?? 0)
    flipped = false
    ui.flip.setAttribute("aria-pressed", "false")
    game = {...data, moves: []}
    line = replayLine([])
    await orient()
    await board.setPosition(FEN.start, false)
    await show(data, true)
}

const chosenLevel = () => Number(ui.level.value)

ui.moveForm.addEventListener("submit", async (e) => {
    e.preventDefault()
    const text = ui.moveInput.value.trim()
    if (!text || !game) return
    if (viewPly !== null) await view(line.sans.length)
    const word = readTyped(text)
    if (!word) {
        setMessage(`Not a legal move here: "${text}". Type it as Nf3, O-O, exd6, e8=N or g1f3.`)
        return
    }
    ui.moveInput.value = ""
    play(word, false)
})

ui.newForm.addEventListener("submit", (e) => {
    e.preventDefault()
    newGame(new FormData(ui.newForm).get("side"), chosenLevel())
})
ui.rematch.addEventListener("click", () => {
    if (game) newGame(other(game.side), game.level ?? 0)
})
ui.again.addEventListener("click", () => newGame(new FormData(ui.newForm).get("side"), chosenLevel()))

// Leaving the page: the server ends the game after a short grace, unless
// the page comes back (a reload) and asks for it.
window.addEventListener("pagehide", () => {
    if (!game || vanished) return
    fetch(`/api/games/${game.id}/leave`, {method: "POST", keepalive: true, headers: {"Content-Type": "application/json"}}).catch(() => {})
})
window.addEventListener("pageshow", (e) => { if (e.persisted) resync() })
// Back to a tab left alone: the server may have ended its game meanwhile.
document.addEventListener("visibilitychange", () => {
    if (!document.hidden && game && !vanished && !pending) resync()
})

// A reload keeps the game this tab was playing, while the server has it.
async function start() {
    const id = sessionStorage.getItem(STORAGE_KEY)
    if (id) {
        const {status, data} = await api("GET", `/api/games/${id}`)
        if (status === 200) {
            ui.newForm.elements.side.value = data.side
            ui.level.value = String(data.level ?? 0)
            game = {...data, moves: []}
            await orient()
            game = null
            await show(data, false)
            return
        }
    }
    await newGame(new FormData(ui.newForm).get("side"), chosenLevel())
}

start()
