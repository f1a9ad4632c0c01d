#!/usr/bin/env node
// A small match between two UCI engines under a real clock, run by hand (not
// part of the suite): every move checked legal with chess.js, the clock kept
// from the sending of "go" to the arrival of "bestmove", a flag fall or an
// illegal move a loss. Games alternate colours and start from a few seeded
// random plies, so that two engines with fixed choices still play different
// games.
//
//   node partite_a_tempo.mjs --a BIN --b BIN [--a-options "Name=value;..."]
//        [--b-options "..."] [--tc 60+0.01] [--games N] [--seed S]
//        [--opening-plies N] [--max-plies N] [--pgn FILE]
//
// Prints one line a game and the score of engine a: wins, draws, losses,
// losses on time and illegal moves of each side.
import fs from 'node:fs';
import { Failure, findMove, loadChess, parseArgs, rng, withProcess } from './processo.mjs';

const USAGE = 'node partite_a_tempo.mjs --a BIN --b BIN [--a-options "Name=value;..."] [--b-options ...] ' +
  '[--tc 60+0.01] [--games N] [--seed S] [--opening-plies N] [--max-plies N] [--pgn FILE]';
const o = parseArgs(process.argv.slice(2), {
  a: '', b: '', 'a-options': '', 'b-options': '', tc: '60+0.01', games: 4, seed: 1, 'opening-plies': 2,
  'max-plies': 400, pgn: '',
}, USAGE);
if (!o.a || !o.b) { console.error(`usage: ${USAGE}`); process.exit(2); }
const Chess = await loadChess();
const [baseSec, incSec] = o.tc.split('+').map(Number);
const BASE = Math.round(baseSec * 1000);
const INC = Math.round((incSec || 0) * 1000);

async function start(eng, options) {
  eng.send('uci');
  while ((await eng.line('waiting for uciok', 30)) !== 'uciok');
  for (const pair of options.split(';').filter(Boolean)) {
    const [name, value] = pair.split('=');
    eng.send(`setoption name ${name.trim()} value ${value.trim()}`);
  }
  eng.send('isready');
  while ((await eng.line('waiting for readyok', 30)) !== 'readyok');
}

// Reads up to the bestmove; the time is taken when its line arrived.
async function bestmove(eng, what, limitMs) {
  for (;;) {
    const l = await eng.line(what, limitMs / 1000 + 10);
    const m = /^bestmove (\S+)/.exec(l);
    if (m) return { move: m[1], at: eng.lastAt };
  }
}

async function play(engines, names, white, rand, gameNo) {
  const game = new Chess();
  const moves = [];
  const opening = [];
  for (let i = 0; i < o['opening-plies']; i++) {
    const all = game.moves({ verbose: true });
    const mv = all[Math.floor(rand() * all.length)];
    const t = mv.from + mv.to + (mv.promotion || '');
    game.move(mv);
    moves.push(t);
    opening.push(t);
  }
  const clock = { w: BASE, b: BASE };
  for (const e of engines) { e.send('ucinewgame'); e.send('isready'); while ((await e.line('readyok', 30)) !== 'readyok'); }
  let result = null;
  let reason = '';
  while (!result) {
    if (game.isCheckmate()) { result = game.turn() === 'w' ? '0-1' : '1-0'; reason = 'mate'; break; }
    if (game.isDraw() || game.isStalemate()) { result = '1/2-1/2'; reason = game.isStalemate() ? 'stalemate' : 'draw rule'; break; }
    if (moves.length >= o['max-plies']) { result = '1/2-1/2'; reason = 'move limit'; break; }
    const side = game.turn();
    const idx = (side === 'w') === (white === 0) ? 0 : 1;
    const eng = engines[idx];
    eng.send(`position startpos moves ${moves.join(' ')}`);
    const t0 = Date.now();
    eng.send(`go wtime ${clock.w} btime ${clock.b} winc ${INC} binc ${INC}`);
    const { move, at } = await bestmove(eng, `${names[idx]}'s move`, clock[side]);
    clock[side] -= at - t0;
    if (clock[side] < 0) { result = side === 'w' ? '0-1' : '1-0'; reason = `${names[idx]} lost on time`; break; }
    clock[side] += INC;
    let mv;
    try { mv = findMove(game, move, true); } catch (e) {
      result = side === 'w' ? '0-1' : '1-0';
      reason = `${names[idx]} played an illegal move ${move}`;
      break;
    }
    game.move(mv);
    moves.push(move);
  }
  const whiteName = names[white];
  const blackName = names[1 - white];
  if (o.pgn) {
    const g = new Chess();
    for (const t of moves) g.move(findMove(g, t, true));
    g.header('Event', `match ${o.tc}`, 'Round', String(gameNo), 'White', whiteName, 'Black', blackName, 'Result', result);
    fs.appendFileSync(o.pgn, `${g.pgn()}\n\n`);
  }
  return { result, reason, plies: moves.length, white: whiteName, opening, clock };
}

try {
  const score = { w: 0, d: 0, l: 0, timeA: 0, timeB: 0, illegalA: 0, illegalB: 0 };
  const rand = rng(o.seed);
  await withProcess([o.a], async (ea) => withProcess([o.b], async (eb) => {
    await start(ea, o['a-options']);
    await start(eb, o['b-options']);
    for (let g = 0; g < o.games; g++) {
      const white = g % 2;  // 0: a plays white
      const r = await play([ea, eb], ['a', 'b'], white, rand, g + 1);
      const aWhite = white === 0;
      const aPoints = r.result === '1/2-1/2' ? 0.5 : (r.result === '1-0') === aWhite ? 1 : 0;
      if (aPoints === 1) score.w++; else if (aPoints === 0) score.l++; else score.d++;
      if (/^a lost on time/.test(r.reason)) score.timeA++;
      if (/^b lost on time/.test(r.reason)) score.timeB++;
      if (/^a played an illegal/.test(r.reason)) score.illegalA++;
      if (/^b played an illegal/.test(r.reason)) score.illegalB++;
      console.log(`game ${g + 1}: a ${aWhite ? 'white' : 'black'} ${r.result} (${r.reason}, ${r.plies} plies, ` +
        `opening ${r.opening.join(' ')}, clocks left w ${r.clock.w} ms b ${r.clock.b} ms)`);
    }
    ea.send('quit');
    eb.send('quit');
    await ea.waitExit(10);
    await eb.waitExit(10);
  }));
  console.log(`a: +${score.w} =${score.d} -${score.l} at ${o.tc}; losses on time a ${score.timeA} b ${score.timeB}; ` +
    `illegal moves a ${score.illegalA} b ${score.illegalB}`);
} catch (e) {
  if (!(e instanceof Failure)) throw e;
  process.exit(1);
}
