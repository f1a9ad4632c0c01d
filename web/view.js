// What the panel shows of a game: the status line, the result banner, the
// move list, the controls, the past games. Functions of the state only.
import {PROGRAM, colourName, other, over, personMoves, personToMove} from "./game.js"
import {strengthName} from "./levels.js"

const $ = (id) => document.getElementById(id)
export const ui = {
    board: $("board"), boardPieces: $("board-pieces"), status: $("status"), thinking: $("thinking"),
    announce: $("announce"), message: $("message"), result: $("result"), resultActions: $("result-actions"),
    moves: $("moves"), sanMoves: $("san-moves"), moveForm: $("move-form"), moveInput: $("move-input"),
    newForm: $("new-form"), level: $("level"), promotion: $("promotion"), takeback: $("takeback"),
    resign: $("resign"), flip: $("flip"), sound: $("sound"), navStart: $("nav-start"), navBack: $("nav-back"),
    navForward: $("nav-forward"), navEnd: $("nav-end"), navLive: $("nav-live"), pgn: $("pgn"),
    pgnText: $("pgn-text"), pgnDownload: $("pgn-download"), fenCopy: $("fen-copy"), fenText: $("fen-text"),
    rematch: $("rematch"), again: $("again"), importText: $("import-text"), importButton: $("import"),
    pastGames: $("past-games"), exportAll: $("export-all"), moveHelp: $("move-help"), newGame: $("new-game"),
    confirmResign: $("confirm-resign"), resignYes: $("resign-yes"), resignNo: $("resign-no"),
    clocks: $("clocks"), timeControl: $("time-control"),
}

export const setMessage = (text) => { ui.message.textContent = text || "" }
export const announce = (text) => { ui.announce.textContent = text }

export function statusText(state) {
    const g = state.game
    if (!g) return "Starting…"
    switch (g.status) {
        case "playing":
            if (state.viewPly !== null)
                return `You are looking at an earlier position: press End or "Back to the game" to play on.`
            if (!personToMove(g) || state.pending)
                return `${colourName(other(g.side))} to move: ${PROGRAM} is thinking…`
            return `${colourName(g.side)} to move: your turn.` + (state.pos?.inCheck ? " Check!" : "")
        case "checkmate":
            return g.winner === g.side ? "Checkmate: you win." : `Checkmate: ${PROGRAM} wins.`
        case "stalemate":
            return "Stalemate: the game is drawn."
        case "resigned":
            return g.winner === g.side ? `${PROGRAM} resigned: you win.` : `You resigned: ${PROGRAM} wins.`
        case "time forfeit":
            return g.winner === g.side ? `${PROGRAM} lost on time: you win.` : `You lost on time: ${PROGRAM} wins.`
        default:
            return g.status[0].toUpperCase() + g.status.slice(1) + "."
    }
}

// The banner: the score and how the game ended.
export function resultText(g) {
    const score = g.result === "1/2-1/2" ? "½-½" : g.result
    switch (g.status) {
        case "playing": return ""
        case "checkmate": return `${score} checkmate, ${colourName(g.winner)} wins`
        case "resigned": return `${score} ${colourName(other(g.winner))} resigns`
        case "stalemate": return `${score} draw by stalemate`
        case "time forfeit": return `${score} ${colourName(other(g.winner))} lost on time`
        default: return `${score} ${g.status}`
    }
}

export const shownPly = (state) => state.viewPly ?? state.game.moves.length

export function renderMoves(state) {
    const g = state.game
    const sans = state.pending ? [...g.sans, state.pending.san] : g.sans
    const shown = shownPly(state)
    // A game from a position with black to move starts its list with "1...".
    const [, turn, , , , full] = g.fens[0].split(" ")
    const offset = turn === "w" ? 0 : 1
    const items = []
    for (let i = -offset; i < sans.length; i += 2) {
        const li = document.createElement("li")
        const number = document.createElement("span")
        number.className = "number"
        number.textContent = `${Number(full) + (i + offset) / 2}.`
        li.append(number)
        for (let k = i; k < i + 2; k++) {
            const button = document.createElement("button")
            button.type = "button"
            button.className = "move"
            if (k >= 0 && k < sans.length) {
                button.textContent = sans[k]
                button.dataset.ply = String(k + 1)
                if (state.pending && k === sans.length - 1) {
                    button.classList.add("pending")
                    button.disabled = true
                } else {
                    button.setAttribute("aria-label", `${number.textContent.slice(0, -1)}${(k + offset) % 2 ? "… " : ". "}${sans[k]}`)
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
    if (state.viewPly === null) ui.moves.scrollTop = ui.moves.scrollHeight
    else ui.moves.querySelector("[aria-current=true]")?.scrollIntoView({block: "nearest"})
}

export function renderControls(state, canPlay) {
    const g = state.game
    // A move on its way into the game is not yet there to take back.
    ui.takeback.disabled = personMoves(g) === 0 || g.status === "resigned" || Boolean(state.pending)
    ui.resign.disabled = g.status !== "playing"
    ui.result.hidden = ui.resultActions.hidden = !over(g)
    ui.result.textContent = resultText(g)
    const n = g.moves.length, ply = shownPly(state)
    ui.navStart.disabled = ui.navBack.disabled = ply === 0
    ui.navForward.disabled = ui.navEnd.disabled = ply >= n
    ui.navLive.hidden = state.viewPly === null
    ui.fenText.textContent = g.fens[ply]
    // Read-only while the program thinks or the person browses, so that the
    // focus stays where the person put it; disabled once the game is over.
    ui.moveInput.readOnly = !canPlay
    ui.moveInput.disabled = over(g)
    // An ended game takes no move, and its banner's New game is the one shown.
    ui.moveForm.hidden = ui.moveHelp.hidden = ui.newGame.hidden = over(g)
    if (g.status !== "playing") ui.confirmResign.hidden = true
    ui.status.textContent = statusText(state)
}

const DATE = new Intl.DateTimeFormat(undefined, {dateStyle: "medium", timeStyle: "short"})

export function renderPastGames(games, shownId) {
    ui.pastGames.replaceChildren(...games.map((g) => {
        const li = document.createElement("li")
        li.dataset.testid = "past-game"
        li.dataset.id = g.id
        const open = document.createElement("button")
        open.type = "button"
        open.className = "open"
        const level = strengthName(g)
        // Whole moves, as players count them: "1. e4 e5" is one.
        const moves = Math.ceil((g.moves.length - g.importedPlies) / 2)
        const result = g.status === "playing" ? "unfinished" : g.result
        open.textContent = `${DATE.format(g.created)} · you ${g.side} · ${level} · ${result} · ${moves} ${moves === 1 ? "move" : "moves"}`
        if (g.id === shownId) {
            open.setAttribute("aria-current", "true")
            open.textContent += " (shown)"
        }
        const remove = document.createElement("button")
        remove.type = "button"
        remove.className = "delete"
        remove.textContent = "Delete"
        remove.setAttribute("aria-label", `Delete the game of ${DATE.format(g.created)}`)
        remove.disabled = g.id === shownId
        li.append(open, " ", remove)
        return li
    }))
}
