// A game as the page keeps it, and what the engine says of it. The engine
// (WebAssembly in a worker, behind engine/client.js) is the only judge of the
// rules: legal moves, SAN, check, the end of the game. A game records the
// SAN and position after each move as the engine gave them, so that browsing
// and the move list never ask it again.
import {Engine} from "./engine/client.js"

export const PROGRAM = "tevra"
export const PROGRAM_PGN_NAME = "TEVRA 05/12/2004"
export const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

export const engine = new Engine()

// What the engine is given: the start position and the moves.
export const engineGame = (game, moves = game.moves) =>
    game.startFen ? {fen: game.startFen, moves} : {moves}

export const other = (side) => side === "white" ? "black" : "white"
export const colourName = (side) => side === "white" ? "White" : "Black"
export const sideToMove = (fen) => fen.split(" ")[1] === "w" ? "white" : "black"
export const over = (game) => game.status !== "playing"
export const personToMove = (game) => game.status === "playing" && sideToMove(game.fens.at(-1)) === game.side

// The person's moves in the game (a game imported with black to move starts
// with the program or the person; only moves played here count).
export function personMoves(game) {
    let n = 0
    for (let i = game.importedPlies; i < game.moves.length; i++)
        if (sideToMove(game.fens[i]) === game.side) n++
    return n
}

export function newGame({side, level, start}) {
    const id = crypto.randomUUID()
    const now = Date.now()
    return {
        id, created: now, updated: now, version: 0, side, level,
        startFen: start?.fen ?? null,
        moves: start?.moves ?? [], sans: start?.sans ?? [], fens: start?.fens ?? [start?.fen ?? START_FEN],
        importedPlies: start?.moves.length ?? 0,
        status: "playing", result: "*", winner: null,
    }
}

// The game's status and result from the engine's description of its position.
// The status is the engine's own name: "checkmate", "stalemate", "draw by
// threefold repetition", ...; the page adds "resigned".
function ended(game, pos) {
    if (pos.status === "playing") return {...game, status: "playing", result: "*", winner: null}
    if (pos.status === "checkmate") {
        const winner = pos.whiteToMove ? "black" : "white"
        return {...game, status: "checkmate", winner, result: winner === "white" ? "1-0" : "0-1"}
    }
    return {...game, status: pos.status, winner: null, result: "1/2-1/2"}
}

// The game with `move` played: the engine names it and judges the position.
export async function withMove(game, move, san) {
    const moves = [...game.moves, move]
    const pos = await engine.describe(engineGame(game, moves))
    if (!pos.ok) throw new Error(pos.reason)
    return {game: ended({...game, moves, sans: [...game.sans, san], fens: [...game.fens, pos.fen]}, pos), pos}
}

// Back to the person's last turn before their last move.
export function takenBack(game) {
    let n = game.moves.length
    do n--
    while (n > game.importedPlies && sideToMove(game.fens[n]) !== game.side)
    return {...game, moves: game.moves.slice(0, n), sans: game.sans.slice(0, n), fens: game.fens.slice(0, n + 1),
            status: "playing", result: "*", winner: null}
}

export const resigned = (game) => {
    const winner = other(game.side)
    return {...game, status: "resigned", winner, result: winner === "white" ? "1-0" : "0-1"}
}

// A position to start from, checked by the engine: {fen, moves, sans, fens}
// or {error}. `start` is {fen?, sans: [...]} as read from a FEN or a PGN.
export async function startFrom(start) {
    const base = start.fen ? {fen: start.fen} : {}
    let pos = await engine.describe({...base, moves: []})
    if (!pos.ok) return {error: `The position cannot be played: ${pos.reason}.`}
    const moves = [], sans = [], fens = [pos.fen]
    for (const [i, word] of start.sans.entries()) {
        const legal = findMove(pos.legal, word)
        if (!legal) return {error: `Move ${moveNumber(fens.at(-1))} ${word} is not legal there.`}
        moves.push(legal.move)
        sans.push(legal.san)
        pos = await engine.describe({...base, moves})
        if (!pos.ok) return {error: `Move ${i + 1} (${word}) was refused: ${pos.reason}.`}
        fens.push(pos.fen)
    }
    return {fen: start.fen ?? null, moves, sans, fens, pos}
}

const moveNumber = (fen) => {
    const [, turn, , , , full] = fen.split(" ")
    return `${full}${turn === "w" ? "." : "…"}`
}

const bareSan = (san) => san.replace(/[+#!?]+$/, "").replace(/=/, "")

// The legal move a word names, as SAN (Nf3, O-O, 0-0, exd6, e8=N, e8N) or
// coordinates (g1f3, e7e8q; a bare e7e8 promotes to a queen), or null.
export function findMove(legal, text) {
    const word = text.trim()
    const lower = word.toLowerCase()
    if (/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(lower))
        return legal.find((m) => m.move === lower) ?? legal.find((m) => m.move === lower + "q") ?? null
    let san = word.replace(/\s*e\.p\.$/i, "")
    if (/^[0o]-[0o](-[0o])?\b/i.test(san)) san = san.replace(/[0o]/gi, "O")
    san = bareSan(san).replace(/([a-h][18])([qrbn])$/i, (_, sq, p) => sq + p.toUpperCase())
    if (!san) return null
    // A lower-case piece letter is read as a piece when no pawn's move fits (b5, bxc6 are pawns').
    const names = [san, san[0].toUpperCase() + san.slice(1)]
    for (const name of names) {
        const found = legal.find((m) => bareSan(m.san) === name)
        if (found) return found
    }
    return null
}
