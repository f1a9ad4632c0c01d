// The page: a board on which a person plays tevra through tevra-web's JSON
// API. The server knows the legal moves (the program's own), so the page
// never decides legality itself; it only shows what the server says.
import {Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE, FEN} from "./vendor/cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "./vendor/cm-chessboard/src/extensions/markers/Markers.js"

const LAST_MOVE = {class: "marker-last-move", slice: "markerSquare"}
const CHECK = {class: "marker-check", slice: "markerSquare"}
const MOVE_WORD = /^[a-h][1-8][a-h][1-8][qn]?$/
const STORAGE_KEY = "tevra-game"

const $ = (id) => document.getElementById(id)
const ui = {
    status: $("status"), message: $("message"), moves: $("moves"),
    moveForm: $("move-form"), moveInput: $("move-input"), newForm: $("new-form"),
    promotion: $("promotion")
}

let game = null          // the game as the server last sent it
let busy = false         // a move is on its way to the program
let generation = 0       // bumped by each new game: late answers for an old one are dropped
let inputEnabled = false

const board = new Chessboard($("board"), {
    position: FEN.start,
    assetsUrl: "vendor/cm-chessboard/assets/",
    style: {borderType: BORDER_TYPE.frame, animationDuration: 300},
    extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.frame}}]
})

async function api(method, path, body) {
    const options = {method, headers: {}}
    if (body !== undefined) {
        options.headers["Content-Type"] = "application/json"
        options.body = JSON.stringify(body)
    }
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

function statusText(g) {
    switch (g.status) {
        case "playing":
            if (busy || !g.yourTurn) return `${colourName(g.turn)} to move: tevra is thinking…`
            return `${colourName(g.turn)} to move: your turn.` + (g.check ? " Check!" : "")
        case "checkmate":
            return g.winner === g.side ? "Checkmate: you win." : "Checkmate: tevra wins."
        case "stalemate":
            return "Stalemate: the game is drawn."
        case "error":
            return `The game stopped: ${g.error || "the program ended"}. Start a new game.`
        default:
            return g.status
    }
}

function setMessage(text) { ui.message.textContent = text || "" }

function renderMoves(list, pendingMove) {
    const all = pendingMove ? [...list, pendingMove] : list
    const items = []
    for (let i = 0; i < all.length; i += 2) {
        const li = document.createElement("li")
        for (let k = i; k < Math.min(i + 2, all.length); k++) {
            const span = document.createElement("span")
            span.className = "move" + (pendingMove && k === all.length - 1 ? " pending" : "")
            span.textContent = all[k]
            li.append(span, " ")
        }
        items.push(li)
    }
    ui.moves.replaceChildren(...items)
    ui.moves.scrollTop = ui.moves.scrollHeight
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

function markPosition(g) {
    board.removeMarkers(LAST_MOVE)
    board.removeMarkers(CHECK)
    const last = g.moves[g.moves.length - 1]
    if (last) {
        board.addMarker(LAST_MOVE, last.slice(0, 2))
        board.addMarker(LAST_MOVE, last.slice(2, 4))
    }
    if (g.check) {
        const king = kingSquare(g.fen, g.turn === "white")
        if (king) board.addMarker(CHECK, king)
    }
}

function setInput(on) {
    on = on && game && game.status === "playing" && game.yourTurn && !busy
    ui.moveInput.disabled = !on
    if (on === inputEnabled) return
    inputEnabled = on
    if (on) board.enableMoveInput(onBoardInput, game.side === "white" ? COLOR.white : COLOR.black)
    else board.disableMoveInput()
}

// Shows a game the server sent; `animate` slides the pieces that moved.
async function show(g, animate) {
    game = g
    renderMoves(g.moves)
    await board.setPosition(g.fen, animate)
    markPosition(g)
    // The status last: once it says "your turn" the board is ready for it.
    ui.status.textContent = statusText(g)
    setInput(true)
    if (ui.moveInput.disabled === false && document.activeElement === document.body) ui.moveInput.focus()
}

// The legal moves of the piece on `square`, as the server listed them.
const movesFrom = (square) => game.legalMoves.filter((m) => m.startsWith(square))

function canonical(word) {
    if (game.legalMoves.includes(word)) return word
    if (word.length === 4 && game.legalMoves.includes(word + "q")) return word + "q"
    return null
}

async function play(word, fromBoard) {
    if (busy || !game) return
    const move = canonical(word)
    if (!move) {
        setMessage(`Illegal move: ${word}`)
        return
    }
    const gen = generation
    setMessage("")
    busy = true
    setInput(false)
    renderMoves(game.moves, move)
    ui.status.textContent = statusText(game)
    board.removeMarkers(LAST_MOVE)
    board.removeMarkers(CHECK)
    board.addMarker(LAST_MOVE, move.slice(0, 2))
    board.addMarker(LAST_MOVE, move.slice(2, 4))
    if (!fromBoard) await board.movePiece(move.slice(0, 2), move.slice(2, 4), true)

    const {status, data} = await api("POST", `/api/games/${game.id}/moves`, {move})
    if (gen !== generation) return
    busy = false
    if (data && data.id === game.id) {
        // The program's reply (or the error that stopped the game) is shown moving.
        await show(data, true)
        if (status !== 200) setMessage(data.error)
    } else {
        setMessage(data && data.error ? data.error : `The server answered ${status}`)
        await show(game, false)
    }
}

function askPromotion() {
    return new Promise((resolve) => {
        const buttons = [...ui.promotion.querySelectorAll("button")]
        const done = (piece) => {
            ui.promotion.hidden = true
            ui.promotion.removeEventListener("click", onClick)
            ui.promotion.removeEventListener("keydown", onKey)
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
    setInput(false)
    // The pawn waits on the last rank while the person chooses.
    const from = word.slice(0, 2), to = word.slice(2, 4)
    if (board.getPiece(from)) await board.movePiece(from, to, false)
    const piece = await askPromotion()
    if (!piece) {
        await show(game, false)
        return
    }
    await play(word + piece, true)
}

function onBoardInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            const moves = movesFrom(event.squareFrom)
            if (!moves.length) return false
            board.addLegalMovesMarkers(moves.map((m) => ({to: m.slice(2, 4), promotion: m[4]})))
            return true
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            board.removeLegalMovesMarkers()
            const word = event.squareFrom + event.squareTo
            const moves = game.legalMoves.filter((m) => m.startsWith(word))
            if (!moves.length) return false
            // Out of the widget's callback before the input is switched off.
            setTimeout(() => moves.some((m) => m.length === 5) ? promote(word) : play(word, true))
            return true
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
            board.removeLegalMovesMarkers()
            return undefined
        default:
            return undefined
    }
}

async function newGame(side) {
    const gen = ++generation
    const old = game
    game = null
    busy = false
    setInput(false)
    setMessage("")
    ui.status.textContent = "Starting a new game…"
    // The old game ends first: its place counts against the server's limit.
    if (old) await api("DELETE", `/api/games/${old.id}`)
    const {status, data} = await api("POST", "/api/games", {side})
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
    await board.setOrientation(side === "white" ? COLOR.white : COLOR.black)
    await board.setPosition(FEN.start, false)
    await show(data, true)
}

ui.moveForm.addEventListener("submit", (e) => {
    e.preventDefault()
    const word = ui.moveInput.value.trim().toLowerCase()
    if (!word) return
    if (!MOVE_WORD.test(word)) {
        setMessage(`Type a move in coordinate form, such as e2e4 (not "${word}").`)
        return
    }
    ui.moveInput.value = ""
    play(word, false)
})

ui.newForm.addEventListener("submit", (e) => {
    e.preventDefault()
    newGame(new FormData(ui.newForm).get("side"))
})

// A reload keeps the game this tab was playing, while the server has it.
async function start() {
    const id = sessionStorage.getItem(STORAGE_KEY)
    if (id) {
        const {status, data} = await api("GET", `/api/games/${id}`)
        if (status === 200) {
            ui.newForm.elements.side.value = data.side
            await board.setOrientation(data.side === "white" ? COLOR.white : COLOR.black)
            await show(data, false)
            return
        }
    }
    await newGame(new FormData(ui.newForm).get("side"))
}

start()
