// PGN and FEN text: a game written as PGN, and pasted text read as a start
// position. Reading stops at the SAN words; which move each names (and
// whether it is legal) is the engine's to say, so the page needs no rules of
// its own, and no chess library.
import {PROGRAM_PGN_NAME} from "./game.js"
import {eventName, programElo} from "./levels.js"
import {clockComment} from "./clock.js"
import {hintsOf} from "./analysis.js"

const pgnDate = (ms) => {
    const d = new Date(ms)
    return `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, "0")}.${String(d.getDate()).padStart(2, "0")}`
}

export function writePgn(game) {
    const person = "Player"
    const tags = [
        ["Event", eventName(game)],
        ["Site", "tevra"],
        ["Date", pgnDate(game.created)],
        ["Round", "-"],
        ["White", game.side === "white" ? person : PROGRAM_PGN_NAME],
        ["Black", game.side === "white" ? PROGRAM_PGN_NAME : person],
        ["Result", game.result],
    ]
    if (programElo(game)) tags.push([game.side === "white" ? "BlackElo" : "WhiteElo", String(programElo(game))])
    if (game.timeControl) tags.push(["TimeControl", game.timeControl])
    if (game.flagged) tags.push(["Termination", "time forfeit"])
    if (game.startFen) tags.push(["SetUp", "1"], ["FEN", game.startFen])
    const escape = (v) => String(v).replace(/\\/g, "\\\\").replace(/"/g, '\\"')
    let text = tags.map(([k, v]) => `[${k} "${escape(v)}"]\n`).join("") + "\n"
    // Movetext in lines of at most 80 characters.
    const [, turn, , , , full] = game.fens[0].split(" ")
    const words = []
    game.sans.forEach((san, i) => {
        const white = (turn === "w") === (i % 2 === 0)
        const number = Number(full) + Math.floor((i + (turn === "w" ? 0 : 1)) / 2)
        if (white) words.push(`${number}.`)
        else if (i === 0 || words.at(-1).startsWith("{")) words.push(`${number}...`)
        words.push(san)
        const clock = clockComment(game, i)
        if (clock) words.push(clock)
        for (const h of hintsOf(game)) if (h.ply === i) words.push(`{hint: ${h.san}}`)
    })
    // A hint asked before a move yet to come.
    for (const h of hintsOf(game)) if (h.ply === game.sans.length) words.push(`{hint: ${h.san}}`)
    words.push(game.result)
    let line = ""
    for (const w of words) {
        if (line && line.length + 1 + w.length > 80) {
            text += line + "\n"
            line = ""
        }
        line += (line ? " " : "") + w
    }
    return text + line + "\n"
}

// A move's shape in SAN (or coordinates, which some programs write).
const SAN_SHAPE = /^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQnbrq])?|[a-h][1-8][a-h][1-8][nbrq]?|[O0]-[O0](-[O0])?)(\+|#)?$/
const FEN_SHAPE = /^[pnbrqkPNBRQK1-8]+(\/[pnbrqkPNBRQK1-8]+){7}(\s+\S+){1,5}$/

// Pasted text as {fen?, sans} (a FEN alone, or a PGN's start and moves), or
// {error}. A PGN with several games gives its first.
export function readStart(text) {
    const trimmed = text.trim()
    if (!trimmed) return {error: "Paste a FEN or a PGN first."}
    if (FEN_SHAPE.test(trimmed)) return {fen: trimmed.split(/\s+/).join(" "), sans: []}
    const tags = {}
    let body = trimmed
        .replace(/^\s*\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$/gm, (_, k, v) => {
            tags[k] ??= v.replace(/\\(.)/g, "$1")
            return ""
        })
        .replace(/\{[^}]*\}/g, " ")      // comments
        .replace(/;[^\n]*/g, " ")       // comments to the line's end
        .replace(/\$\d+/g, " ")         // annotation glyphs
    // Variations, innermost first.
    for (let before = ""; before !== body;) {
        before = body
        body = body.replace(/\([^()]*\)/g, " ")
    }
    const sans = []
    for (const token of body.split(/\s+/)) {
        const word = token.replace(/^\d+\.+/, "").replace(/[!?]+$/, "")
        if (!word) continue
        if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(word)) break
        if (!SAN_SHAPE.test(word)) return {error: `This is neither a FEN nor a PGN: "${token}" is not a move.`}
        sans.push(word)
    }
    const fen = tags.FEN
    if (!fen && !sans.length) return {error: "This is neither a FEN nor a PGN with moves."}
    return fen ? {fen, sans} : {sans}
}
