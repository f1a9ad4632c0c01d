#!/usr/bin/env node
// How the program keeps to its clock: games under time controls against a
// scripted opponent that answers at once, played through the WebAssembly
// engine as the page's worker plays them, with the page's own clock
// bookkeeping (web/clock.js). The program's time is the wall time of each of
// its thinks; the opponent's is none. Prints, per time control, the games,
// the flags fallen for the program, its time per move (mean, max) and how
// many of its moves reached its own depth (full strength).
//
//   node tools/clock-match.mjs --engine build/wasm/tevra-engine-node.js
//        [--control 60 --games 20] [--control 180+2 --games 2 ...] [--level N] [--plies 300] [--seed 1]
//
// --level N plays the ladder's level N (default: the program's own play,
// asked as games from before the ladder ask it); a weak level's least
// thinking time is added as the page holds it back.
//
// The opponent: the engine's own move at depth 1 (a quick, sensible
// mover, so that games last), or a random legal move with --random.
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { readAnswer, readLevels } from '../web/engine/answer.js';
import { startClocks, clocksAfterMove, engineClock, fallen, timeControlName } from '../web/clock.js';

const args = process.argv.slice(2);
let enginePath = '';
let plies = 300;
let seed = 1;
let random = false;
let level = 0;
const controls = [];
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--engine') enginePath = args[++i];
  else if (a === '--control') controls.push({ tag: args[++i], games: 1 });
  else if (a === '--games' && controls.length) controls.at(-1).games = Number(args[++i]);
  else if (a === '--plies') plies = Number(args[++i]);
  else if (a === '--seed') seed = Number(args[++i]);
  else if (a === '--random') random = true;
  else if (a === '--level') level = Number(args[++i]);
  else { console.error(`unknown argument ${a}`); process.exit(2); }
}
if (!enginePath) {
  console.error('usage: node tools/clock-match.mjs --engine tevra-engine-node.js [--control TAG --games N]...');
  process.exit(2);
}
if (!controls.length) controls.push({ tag: '60', games: 20 });

const createTevraEngine = createRequire(import.meta.url)(path.resolve(enginePath));
const PLAY_TYPES = ['string', 'string', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'];

function rng(s) {
  let a = s >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function playGame(tag, programWhite, rand) {
  const e = await createTevraEngine();
  const ladder = level ? readLevels(e.ccall('tevra_levels', 'string', [], [])).find((l) => l.number === level) : null;
  const describe = (moves) => readAnswer('describe', e.ccall('tevra_describe', 'string', ['string', 'string'], ['', moves.join('\n')]));
  // The game as the page keeps it; `now` is the game's own time line.
  let now = 0;
  let pos = describe([]);
  let game = { moves: [], fens: [pos.fen], status: 'playing', importedPlies: 0, ...startClocks(tag, now) };
  const times = [];
  let full = 0;
  let flag = null;
  while (game.status === 'playing' && game.moves.length < plies) {
    const programMoves = pos.whiteToMove === programWhite;
    let move;
    if (programMoves) {
      const clock = engineClock(game, now);
      const start = performance.now();
      const r = readAnswer('think', e.ccall('tevra_play', 'string', PLAY_TYPES,
        ['', game.moves.join('\n'), 0, level, seed, 1, clock.wtime, clock.btime, clock.winc, clock.binc]));
      // As the page holds a weak level back: its least time, a twentieth of its clock at most.
      const least = ladder?.minMillis ? Math.min(ladder.minMillis, (programWhite ? clock.wtime : clock.btime) / 20) : 0;
      const spent = Math.max(performance.now() - start, least);
      if (r.error) throw new Error(r.error);
      times.push(spent);
      if (r.depth >= r.programDepth) full++;
      now += spent;
      move = r.move;
    } else if (random) {
      move = pos.legal[Math.floor(rand() * pos.legal.length)].move;
    } else {
      move = readAnswer('think', e.ccall('tevra_think', 'string', ['string', 'string', 'number'], ['', game.moves.join('\n'), 1])).move;
    }
    const moves = [...game.moves, move];
    pos = describe(moves);
    const next = clocksAfterMove(game, { ...game, moves, fens: [...game.fens, pos.fen], status: pos.status }, now);
    if (!next) {
      flag = programMoves ? 'program' : 'opponent';
      break;
    }
    game = next;
  }
  if (!flag && fallen(game, now)) flag = 'program';
  return { times, full, flag, status: flag ? `flag (${flag})` : game.status, plies: game.moves.length };
}

const rand = rng(seed);
for (const { tag, games } of controls) {
  const times = [];
  let flags = 0;
  let full = 0;
  const results = {};
  for (let g = 0; g < games; g++) {
    const r = await playGame(tag, g % 2 === 0, rand);
    times.push(...r.times);
    full += r.full;
    if (r.flag === 'program') flags++;
    results[r.status] = (results[r.status] ?? 0) + 1;
    console.log(`${timeControlName(tag)} game ${g + 1}: ${r.status} after ${r.plies} plies, ` +
      `program's moves ${r.times.length}, max ${Math.round(Math.max(...r.times))} ms`);
  }
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  console.log(`== ${level ? `level ${level}, ` : ''}${timeControlName(tag)} (TimeControl ${tag}): ${games} games, flags fallen for the program ${flags}; ` +
    `time per move mean ${Math.round(mean)} ms, max ${Math.round(Math.max(...times))} ms over ${times.length} moves; ` +
    `own depth reached ${full}/${times.length}; ends ${JSON.stringify(results)}`);
}
