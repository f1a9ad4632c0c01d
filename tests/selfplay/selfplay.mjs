#!/usr/bin/env node
// Plays the program over its xboard dialogue and checks every move it makes
// with chess.js.
//
//   node selfplay.mjs --engine BIN [--mode self|opponent] [--plies N]
//                     [--games G] [--seed S] [--timeout SEC]
//
// self      the program plays both sides: "go" before every move makes it
//           play the side to move.
// opponent  the program plays black against seeded-random legal white moves
//           (queen and knight promotions only: the only ones it knows; any
//           other promotion letter ends it). Now and then an illegal word is
//           sent first, which it must refuse with no other effect.
//
// A game stops after N plies or when chess.js says it is over; on checkmate or
// stalemate the program must say that it has no legal move. Any illegal or
// malformed move, unexpected line, crash, non-zero exit or a wait longer than
// the timeout fails the run (exit status 1) with the tail of the dialogue.
import fs from 'node:fs';
import path from 'node:path';

import { Failure, NO_MOVE, Processo, describeExit, findMove, rng } from '../uci/processo.mjs';

const BANNER = ['TEVRA  Giocatore di scacchi artificiale di Lurandi', 'Versione 05/12/2004',
  '"help" mostra la lista dei comandi principali.'];
const NO_MOVE_OPPONENT = 'nessuna mossa legale per la posizione del giocatore avversario';

function usage(msg) {
  if (msg) console.error(msg);
  console.error('usage: node selfplay.mjs --engine BIN [--mode self|opponent] [--plies N] [--games G] [--seed S] [--timeout SEC]');
  process.exit(2);
}

function parseArgs(argv) {
  const o = { engine: null, mode: 'self', plies: 40, games: 1, seed: 1, timeout: 60 };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o) || i + 1 >= argv.length) usage(`bad argument: ${argv[i]}`);
    const v = argv[++i];
    o[key] = key === 'engine' || key === 'mode' ? v : Number(v);
    if (typeof o[key] === 'number' && !(Number.isInteger(o[key]) && o[key] >= 0)) usage(`bad value for --${key}: ${v}`);
  }
  if (!o.engine) usage('--engine is required');
  if (!['self', 'opponent'].includes(o.mode)) usage(`unknown mode: ${o.mode}`);
  return o;
}

let Chess;
try {
  ({ Chess } = await import('chess.js'));
} catch (e) {
  console.error('FAIL: chess.js is not installed beside this script: run ./run-tests.sh from the repository root ' +
    '(or `npm ci` in tests/selfplay).');
  process.exit(1);
}

// The program as a child process in a fresh working directory (it writes its
// trace file there); its blank lines are skipped.
class Engine extends Processo {
  async line(what, timeoutSec) {
    for (;;) {
      const l = await super.line(what, timeoutSec);
      if (l.trim() !== '') return l;
    }
  }

  async quit(timeoutSec) {
    this.send('quit');
    const l = await this.line('waiting for the farewell of "quit"', timeoutSec);
    if (l !== 'TEVRA>') throw new Failure(`"quit" answered ${JSON.stringify(l)}, expected "TEVRA>"`);
    const exit = await this.waitExit(timeoutSec);
    if (exit.error || exit.code !== 0 || exit.signal) throw new Failure(`the program ended with ${describeExit(exit)} after "quit"`);
    const rest = this.lines.filter((x) => x.trim() !== '');
    if (rest.length) throw new Failure(`output after "quit": ${JSON.stringify(rest)}`);
  }
}

async function programMove(eng, game, timeout) {
  const l = await eng.line(`waiting for the program's move in ${game.fen()}`, timeout);
  const m = /^move (\S+)$/.exec(l);
  if (!m) {
    if (l === NO_MOVE) throw new Failure(`the program says it has no legal move, but chess.js lists ${game.moves().length}`);
    throw new Failure(`expected "move ...", got ${JSON.stringify(l)}`);
  }
  let mv;
  try {
    mv = findMove(game, m[1]);
  } catch (e) {
    if (e instanceof Failure) e.message += ` after ${game.history().length} plies`;
    throw e;
  }
  game.move(mv);
  return m[1];
}

// On the side to move being mated or stalemated, "go" must get the no-move line.
async function checkNoMoveOnGo(eng, game, timeout) {
  eng.send('go');
  const l = await eng.line('waiting for the no-legal-move line', timeout);
  if (l !== NO_MOVE) throw new Failure(`${game.isCheckmate() ? 'checkmate' : 'stalemate'} on the board, "go" answered ${JSON.stringify(l)}`);
}

function result(game) {
  if (game.isCheckmate()) return `checkmate, ${game.turn() === 'w' ? 'black' : 'white'} wins`;
  if (game.isStalemate()) return 'stalemate';
  if (game.isInsufficientMaterial()) return 'insufficient material';
  if (game.isThreefoldRepetition()) return 'threefold repetition';
  if (game.isDraw()) return 'fifty-move rule';
  return 'not over';
}

async function selfGame(eng, o) {
  const game = new Chess();
  const played = [];
  eng.send('new');
  while (played.length < o.plies && !game.isGameOver()) {
    eng.send('go');
    played.push(await programMove(eng, game, o.timeout));
  }
  if (game.isCheckmate() || game.isStalemate()) await checkNoMoveOnGo(eng, game, o.timeout);
  return { game, played };
}

const squares = [];
for (const f of 'abcdefgh') for (const r of '12345678') squares.push(f + r);

// A coordinate word that names no legal move from a square of the side to
// move: from, to, or no promotion in common with any legal move, so that it
// cannot be taken for one (nor meet a promotion with an unknown letter).
function illegalWord(game, rand) {
  const legal = new Set(game.moves({ verbose: true }).map((x) => x.from + x.to));
  const own = squares.filter((s) => { const p = game.get(s); return p && p.color === game.turn(); });
  for (let tries = 0; tries < 100; tries++) {
    const w = own[Math.floor(rand() * own.length)] + squares[Math.floor(rand() * 64)];
    if (!legal.has(w)) return w;
  }
  return null;
}

async function opponentGame(eng, o, rand) {
  const game = new Chess();
  const played = [];
  let refused = 0;
  eng.send('new');
  while (played.length < o.plies && !game.isGameOver()) {
    if (rand() < 0.25) {
      const w = illegalWord(game, rand);
      if (w) {
        eng.send(w);
        const l = await eng.line(`waiting for the refusal of the illegal ${w} in ${game.fen()}`, o.timeout);
        if (l !== `Error (unknown command): ${w}`) throw new Failure(`illegal ${w} answered ${JSON.stringify(l)}`);
        refused++;
      }
    }
    const moves = game.moves({ verbose: true }).filter((x) => !x.promotion || x.promotion === 'q' || x.promotion === 'n');
    const mv = moves[Math.floor(rand() * moves.length)];
    const text = mv.from + mv.to + (mv.promotion || '');
    game.move(mv);
    played.push(text);
    eng.send(text);
    if (game.isCheckmate() || game.isStalemate()) {
      const l = await eng.line(`waiting for the no-legal-move line after ${text}`, o.timeout);
      if (l !== NO_MOVE) throw new Failure(`${result(game)} after ${text}, the program answered ${JSON.stringify(l)}`);
      break;
    }
    played.push(await programMove(eng, game, o.timeout));
    if (game.isCheckmate() || game.isStalemate()) {
      // The opponent has no move: any word is refused, with the notice first.
      eng.send('a2a3');
      const l1 = await eng.line('waiting for the opponent-has-no-move notice', o.timeout);
      const l2 = await eng.line('waiting for the refusal after the notice', o.timeout);
      if (l1 !== NO_MOVE_OPPONENT || l2 !== 'Error (unknown command): a2a3') {
        throw new Failure(`${result(game)} against the opponent, a2a3 answered ${JSON.stringify([l1, l2])}`);
      }
    }
  }
  return { game, played, refused };
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  o.engine = path.resolve(o.engine); // the program runs in a directory of its own
  if (!fs.existsSync(o.engine)) usage(`no program at ${o.engine}`);
  const rand = rng(o.seed);
  const eng = new Engine(o.engine);
  let plies = 0;
  try {
    // The banner and the console prompt come before "xboard" is read; its
    // answer, a line end, closes the prompt's line.
    eng.send('xboard');
    for (;;) {
      const l = await eng.line('waiting for the answer to "xboard"', o.timeout);
      if (l === 'TEVRA> ') break;
      if (!BANNER.includes(l)) throw new Failure(`unexpected line before xboard mode: ${JSON.stringify(l)}`);
    }
    for (let g = 1; g <= o.games; g++) {
      const r = o.mode === 'self' ? await selfGame(eng, o) : await opponentGame(eng, o, rand);
      plies += r.played.length;
      console.log(`game ${g} (${o.mode}${o.mode === 'opponent' ? `, seed ${o.seed}` : ''}): ${r.played.length} plies, ` +
        `${result(r.game)}${r.refused !== undefined ? `, ${r.refused} illegal words refused` : ''}`);
      console.log(`  ${r.played.join(' ')}`);
    }
    await eng.quit(o.timeout);
  } catch (e) {
    eng.kill();
    if (!(e instanceof Failure)) throw e;
    eng.report(e);
    eng.cleanup();
    process.exit(1);
  }
  eng.cleanup();
  console.log(`OK: ${plies} plies over ${o.games} game(s), every program move legal`);
}

await main();
