#!/usr/bin/env node
// Games through the WebAssembly engine choose the xboard dialogue's moves.
//
//   node partite.mjs --tevra BIN --engine tevra-engine-node.js [--seed S]
//                    [--plies N] [--max-depth D] [--date DATE] [--timeout SEC]
//
// tevra's xboard dialogue plays two games against seeded-random legal moves,
// each in a process of its own as the web room's were (`--max-depth D` when D
// is not 0): the program white ("new", "go"), then black. Then the
// WebAssembly engine, one instance for both games, is asked as the page asks
// its worker: before each of the program's moves a description of the game so
// far (now and then of an earlier position too, as when the player looks
// back), then a think, whose move must be the dialogue's. A position the
// program has no move in must be refused as over. Each game's descriptions
// must give chess.js's SANs, legal moves and status. Both run at the same
// frozen date (faketime; the engine's clock held by hand), so the random pick
// among equal moves repeats.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { enterXboard, Failure, findMove, loadChess, parseArgs, rng, withProcess, xboardGame } from '../uci/processo.mjs';
import { readAnswer } from '../../web/engine/answer.js';

const USAGE = 'node partite.mjs --tevra BIN --engine JS [--seed S] [--plies N] [--max-depth D] [--date DATE] [--timeout SEC]';
const o = parseArgs(process.argv.slice(2),
  { tevra: '', engine: '', seed: 1, plies: 40, 'max-depth': 0, date: '2024-03-01 12:00:00', timeout: 120 }, USAGE);
if (!o.tevra || !o.engine) { console.error(`usage: ${USAGE}`); process.exit(2); }
const Chess = await loadChess();
if (spawnSync('faketime', ['-f', o.date, 'true']).status !== 0) {
  console.log('FAIL: faketime is not installed: run ./run-tests.sh once (it installs it)');
  process.exit(1);
}
// The date read in UTC on both sides.
process.env.TZ = 'UTC';
const FROZEN = Date.parse(`${o.date.replace(' ', 'T')}Z`);
const maxDepth = o['max-depth'];

// One game through tevra's xboard dialogue, in a process of its own under faketime.
function xboardReference(colour, rand) {
  const args = maxDepth ? ['--max-depth', String(maxDepth)] : [];
  return withProcess([o.tevra, { faketime: o.date, args }], async (eng) => {
    await enterXboard(eng, o.timeout);
    const game = await xboardGame(eng, Chess, colour, rand, { plies: o.plies, timeout: o.timeout });
    eng.send('quit');
    await eng.waitExit(o.timeout);
    return game;
  });
}

// The engine's two calls as the worker makes them, at the frozen date.
const createTevraEngine = createRequire(import.meta.url)(path.resolve(o.engine));
const engine = await createTevraEngine();
function ask(op, moves, fen = '') {
  const now = Date.now;
  Date.now = () => FROZEN;
  try {
    const text = op === 'think'
      ? engine.ccall('tevra_think', 'string', ['string', 'string', 'number'], [fen, moves.join('\n'), maxDepth])
      : engine.ccall('tevra_describe', 'string', ['string', 'string'], [fen, moves.join('\n')]);
    return readAnswer(op, text);
  } finally {
    Date.now = now;
  }
}

// The description of a game must be chess.js's.
function checkDescription(moves, where, fen = '') {
  const d = ask('describe', moves, fen);
  const game = fen ? new Chess(fen) : new Chess();
  for (const m of moves) game.move(findMove(game, m, true));
  const legal = game.moves({ verbose: true }).map((x) => x.from + x.to + (x.promotion ?? '')).sort();
  const status = game.isCheckmate() ? 'checkmate' : game.isStalemate() ? 'stalemate' : null;
  const problems = [];
  if (!d.ok) problems.push(`refused: ${d.reason}`);
  else {
    if (d.sans.join(' ') !== game.history().join(' ')) problems.push(`SANs ${d.sans.join(' ')}, chess.js ${game.history().join(' ')}`);
    if (d.legal.map((x) => x.move).join(' ') !== legal.join(' ')) problems.push(`legal ${d.legal.map((x) => x.move).join(' ')}, chess.js ${legal.join(' ')}`);
    for (const { move, san } of d.legal) {
      const after = new Chess(game.fen());
      const played = after.move(findMove(after, move, true));
      if (played.san !== san) problems.push(`SAN of ${move}: ${san}, chess.js ${played.san}`);
    }
    if (d.fen !== game.fen()) problems.push(`FEN ${d.fen}, chess.js ${game.fen()}`);
    if (d.whiteToMove !== (game.turn() === 'w') || d.inCheck !== game.inCheck()) problems.push('side to move or check');
    if (status && d.status !== status) problems.push(`status ${d.status}, expected ${status}`);
  }
  if (problems.length) throw new Failure(`${where}: description of ${moves.join(' ') || 'the start'}: ${problems.join('; ')}`);
  return d;
}

function replay(rec, g) {
  let compared = 0;
  const total = rec.moves.length + (rec.noMove ? 1 : 0);
  for (let i = 0; i < total; i++) {
    const programs = (i % 2 === 0) === (rec.colour === 'w');
    if (!programs) continue;
    const sofar = rec.moves.slice(0, i);
    const where = `game ${g + 1}, ply ${i + 1} (after ${sofar.join(' ') || 'no move'})`;
    const d = checkDescription(sofar, where);
    // Looking back at an earlier position leaves the live game as it is.
    if (compared % 3 === 2) checkDescription(sofar.slice(0, compared), where);
    const r = ask('think', sofar);
    if (i === rec.moves.length) {
      if (!r.error || !/^the game is over/.test(r.error)) throw new Failure(`${where}: no legal move, but the engine answered ${JSON.stringify(r)}`);
    } else if (d.status !== 'playing') {
      // A draw by the rules: the dialogue does not know them, the engine stops there.
      if (!r.error) throw new Failure(`${where}: the game is ${d.status} but the engine moved`);
      console.log(`  game ${g + 1} ends as ${d.status} at ply ${i + 1}`);
      return compared;
    } else if (r.move !== rec.moves[i]) {
      throw new Failure(`${where}: the engine plays ${r.move ?? JSON.stringify(r)}, the dialogue played ${rec.moves[i]}`);
    }
    compared++;
  }
  checkDescription(rec.moves, `game ${g + 1}, end`);
  return compared;
}

// Set-up positions with what random games seldom reach: promotions to every
// piece (with check, and mate), en passant, castling on both sides.
const SET_UP = [
  ['7k/P7/8/8/8/8/8/K7 w - - 0 1', []],
  ['7k/P7/8/8/8/8/8/K7 w - - 0 1', ['a7a8r', 'h8g7', 'a8a7']],
  ['8/5P1k/8/8/8/8/8/K7 w - - 0 1', ['f7f8n']],
  ['1k6/8/1K3P2/8/8/8/8/8 w - - 0 1', ['f6f7', 'b8a8', 'f7f8r']],
  ['rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3', []],
  ['rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3', ['e5f6']],
  ['r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1', ['e1g1', 'e8c8']],
  ['4k3/1P6/8/8/8/8/8/4K2R w K - 0 1', ['b7b8b', 'e8d7', 'e1g1']],
];

try {
  for (const [fen, moves] of SET_UP) checkDescription(moves, `set-up position ${fen}`, fen);
  const rand = rng(o.seed);
  const games = [await xboardReference('w', rand), await xboardReference('b', rand)];
  let n = 0;
  for (const [g, rec] of games.entries()) {
    console.log(`game ${g + 1}, program ${rec.colour === 'w' ? 'white' : 'black'}: ${rec.moves.length} plies` +
      `${rec.noMove ? ', then the program has no legal move' : ''}`);
    console.log(`  ${rec.moves.join(' ')}`);
    n += replay(rec, g);
  }
  console.log(`OK: ${n} program moves of the WebAssembly engine equal to the xboard dialogue's ` +
    `(seed ${o.seed}${maxDepth ? `, max depth ${maxDepth}` : ''})`);
} catch (e) {
  if (!(e instanceof Failure)) throw e;
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
}
