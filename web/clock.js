// The game's clocks, kept as timestamps so that they survive a reload: the
// time each side had when each position arose (after its increment), and
// when the side to move began. The running clock is worked out from these
// whenever it is shown, never counted down. No DOM here: the measuring tool
// (tools/clock-match.mjs) keeps its games' clocks with the same functions.

// The time controls offered, as PGN's TimeControl tag writes them: seconds,
// and "+" the seconds added after each move.
export const TIME_CONTROLS = ["60", "180+2", "300+3", "600+5", "900+10", "1800+20"]

// {base, increment} in ms, or null for none.
export function readTimeControl(tag) {
    const m = /^(\d+)(?:\+(\d+))?$/.exec(tag ?? "")
    return m ? {base: Number(m[1]) * 1000, increment: Number(m[2] ?? 0) * 1000} : null
}

// As players say it: minutes + seconds ("3+2").
export function timeControlName(tag) {
    const tc = readTimeControl(tag)
    if (!tc) return "none"
    const base = tc.base % 60000 ? `${tc.base / 1000} s` : `${tc.base / 60000}`
    return `${base}+${tc.increment / 1000}`
}

const sideOf = (fen) => fen.split(" ")[1] === "w" ? "white" : "black"
const otherSide = (side) => side === "white" ? "black" : "white"

// The clock fields of a new game under `tag` (none: no clock), started `now`.
export function startClocks(tag, now, positions = 1) {
    const tc = readTimeControl(tag)
    if (!tc) return {timeControl: null, clocks: null, turnStarted: null, flagged: null}
    const full = {white: tc.base, black: tc.base}
    return {timeControl: tag, clocks: Array.from({length: positions}, () => ({...full})), turnStarted: now, flagged: null}
}

export const timed = (game) => Boolean(game.timeControl && game.clocks)

// Each side's time left `now`, in ms: the side to move's clock runs while the
// game is under way; a fallen flag shows 0.
export function clocksAt(game, now) {
    if (!timed(game)) return null
    const left = {...game.clocks[game.moves.length]}
    if (game.status === "playing") {
        const side = sideOf(game.fens.at(-1))
        left[side] -= Math.max(0, now - game.turnStarted)
    }
    if (game.flagged) left[game.flagged] = 0
    return left
}

// The side whose flag has fallen `now` (its clock at 0 on its turn), or null.
export function fallen(game, now) {
    if (!timed(game) || game.status !== "playing") return null
    const side = sideOf(game.fens.at(-1))
    return clocksAt(game, now)[side] <= 0 ? side : null
}

// The clocks of `next`, the game with one move more than `game`, the move
// made `now`: the mover's time spent, and its increment added. Null when the
// mover's flag fell before the move.
export function clocksAfterMove(game, next, now) {
    if (!timed(game)) return next
    const mover = sideOf(game.fens.at(-1))
    const left = clocksAt(game, now)
    if (left[mover] <= 0) return null
    const after = {...left, [mover]: left[mover] + readTimeControl(game.timeControl).increment}
    return {...next, clocks: [...game.clocks.slice(0, game.moves.length + 1), after], turnStarted: now, flagged: null}
}

// After a take-back: both clocks as they were at the position gone back to,
// the side to move's running from `now`.
export function clocksTakenBack(game, now) {
    if (!timed(game)) return game
    return {...game, clocks: game.clocks.slice(0, game.moves.length + 1), turnStarted: now, flagged: null}
}

// What the engine is given: {wtime, btime, winc, binc} in ms, or null.
export function engineClock(game, now) {
    if (!timed(game)) return null
    const left = clocksAt(game, now)
    const {increment} = readTimeControl(game.timeControl)
    return {wtime: Math.max(0, Math.round(left.white)), btime: Math.max(0, Math.round(left.black)),
            winc: increment, binc: increment}
}

// The game ended by the flag of `side` falling: lost, or drawn when the other
// side's own pieces cannot mate (`otherCanMate`, the engine's rule).
export function flagFell(game, side, otherCanMate) {
    const winner = otherSide(side)
    const ended = {...game, flagged: side}
    if (!otherCanMate) return {...ended, status: "draw by timeout vs insufficient material", winner: null, result: "1/2-1/2"}
    return {...ended, status: "time forfeit", winner, result: winner === "white" ? "1-0" : "0-1"}
}

// A clock as shown: h:mm:ss or m:ss, and tenths under 10 s ("0:09.3").
export function clockText(ms) {
    const tenths = Math.max(0, Math.floor(ms / 100))
    const seconds = Math.floor(tenths / 10)
    const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60
    const ss = String(s).padStart(2, "0")
    if (h) return `${h}:${String(m).padStart(2, "0")}:${ss}`
    return seconds < 10 ? `${m}:${ss}.${tenths % 10}` : `${m}:${ss}`
}

// Low time: under 10 s, or a tenth of the game's time for the long ones
// (at most a minute).
export function lowTime(ms, tag) {
    const tc = readTimeControl(tag)
    return Boolean(tc) && ms < Math.min(60000, Math.max(10000, tc.base / 10))
}

// A clock in a PGN %clk comment: h:mm:ss.t.
export function pgnClock(ms) {
    const tenths = Math.max(0, Math.floor(ms / 100))
    const seconds = Math.floor(tenths / 10)
    const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60
    return `${h}:${String(m).padStart(2, "0")}:${String(s).padStart(2, "0")}.${tenths % 10}`
}

// The %clk comment after move `i` (0-based) of the game: the mover's time
// left once it was made; "" for a move without a clock (one imported).
export function clockComment(game, i) {
    if (!timed(game) || i < (game.importedPlies ?? 0) || !game.clocks[i + 1]) return ""
    return `{[%clk ${pgnClock(game.clocks[i + 1][sideOf(game.fens[i])])}]}`
}
