// The rated ladder of strength as the page offers it. The levels and their
// ratings come from the engine (engine.levels()): they have one home, the
// engine's table. A game keeps the level it was started at, rating included
// ({number, elo, own}), in `ladder`; a game from before the ladder keeps its
// depth cap in `level` (0: the program's own play) and plays on as it did.
import {PROGRAM} from "./game.js"

export const levelName = (l) => `Level ${l.number}, about ${l.elo}` + (l.own ? ` (${PROGRAM}'s own play)` : "")

// The select lists the ladder strongest first, the program's own play chosen.
export function fillLevelSelect(select, levels) {
    select.replaceChildren(...[...levels].reverse().map((l) => {
        const option = document.createElement("option")
        option.value = String(l.number)
        option.textContent = levelName(l)
        option.selected = l.own
        return option
    }))
}

export const ownLevel = (levels) => levels.find((l) => l.own)

// The ladder's level a game plays at, as kept in the game.
export function ladderLevel(levels, number) {
    const l = levels.find((x) => x.number === number) ?? ownLevel(levels)
    return {number: l.number, elo: l.elo, own: l.own}
}

// The level the select shows for a game: a game from before the ladder at
// no cap is the program's own play; a depth-capped one has no rung.
export function selectValue(game, levels) {
    if (game.ladder) return String(game.ladder.number)
    return String(ownLevel(levels).number)
}

// What the engine is asked for the program's move.
export function thinkOptions(game) {
    if (game.ladder) return {level: game.ladder.number, seed: game.seed ?? 0}
    return {maxDepth: game.level ?? 0}
}

// The least time a weak level lets pass before it answers (a twentieth of
// its clock at most), as tevra-uci holds it back.
export function minimumThink(game, levels, clockMs) {
    const l = game.ladder && levels.find((x) => x.number === game.ladder.number)
    if (!l?.minMillis) return 0
    return clockMs == null ? l.minMillis : Math.min(l.minMillis, clockMs / 20)
}

// The PGN's Event and the program's rating tag.
export function eventName(game) {
    if (game.ladder) return `Casual game, level ${game.ladder.number}`
    return game.level ? `Casual game, level ${game.level}` : "Casual game"
}
export const programElo = (game) => game.ladder?.elo ?? null

// How the list of past games names the strength.
export function strengthName(game) {
    if (game.ladder) {
        const level = `level ${game.ladder.number}, about ${game.ladder.elo}`
        return game.ladder.own ? `own play (${level})` : level
    }
    return game.level ? `depth ${game.level}` : "own play"
}

export const newSeed = () => crypto.getRandomValues(new Uint32Array(1))[0]
