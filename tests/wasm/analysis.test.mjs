// The hint and the analysis of the WebAssembly engine under node, through the
// calls the worker makes: values from White's side, mates and ended games,
// the best move in each position, the same values every time, and the live
// game left exactly as it was (its later moves are those of an engine that
// was never asked).
//
//   TEVRA_ENGINE_NODE=build/wasm/tevra-engine-node.js node --test analysis.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { readAnswer } from '../../web/engine/answer.js';
import { analyseGame } from '../../web/engine/analyse.js';

const ENGINE = process.env.TEVRA_ENGINE_NODE;
if (!ENGINE) throw new Error('set TEVRA_ENGINE_NODE to tevra-engine-node.js');
const createTevraEngine = createRequire(import.meta.url)(path.resolve(ENGINE));

// Small budgets keep the test short; what it checks holds at any budget.
const NODES = 20000;

// The engine's clock held still, so that two engines pick alike among equal moves.
async function newEngine() {
  const engine = await createTevraEngine();
  const frozen = (f) => (...args) => {
    const now = Date.now;
    Date.now = () => 1709294400000;
    try { return f(...args); } finally { Date.now = now; }
  };
  const call = (name, types, args) => engine.ccall(name, 'string', types, args);
  return {
    ccall: frozen((name, type, types, args) => engine.ccall(name, type, types, args)),
    describe: frozen((moves, fen = '') => readAnswer('describe', call('tevra_describe', ['string', 'string'], [fen, moves.join('\n')]))),
    think: frozen((moves, fen = '') => readAnswer('think', call('tevra_think', ['string', 'string', 'number'], [fen, moves.join('\n'), 0]))),
    hint: frozen((moves, fen = '') => readAnswer('hint', call('tevra_hint', ['string', 'string'], [fen, moves.join('\n')]))),
  };
}

const analyse = (engine, moves, fen = '') => analyseGame(engine, fen, moves.join('\n'), () => {}, NODES).positions;

test('values are White\'s, mates counted in moves, ended games valued as they ended', async () => {
  const engine = await newEngine();
  const cases = [
    // [start, moves, ply looked at, expected score, best move]
    ['6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', [], 0, { mate: true, value: 1 }, 'a1a8'],
    ['r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1', [], 0, { mate: true, value: -1 }, 'a8a1'],
    ['6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', ['a1a8'], 1, { mate: true, value: 0 }, null],
    ['7k/8/6Q1/8/8/8/8/K7 b - - 0 1', [], 0, { mate: false, value: 0 }, null],
  ];
  for (const [fen, moves, ply, score, best] of cases) {
    const positions = analyse(engine, moves, fen);
    assert.equal(positions.length, moves.length + 1);
    assert.deepEqual(positions[ply].score, score, `${fen} ${moves}`);
    assert.equal(positions[ply].best, best, `${fen} ${moves}`);
  }
  assert.equal(analyse(engine, ['a1a8'], '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1')[1].status, 'checkmate');
  assert.equal(analyse(engine, [], '7k/8/6Q1/8/8/8/8/K7 b - - 0 1')[0].status, 'stalemate');
});

test('a queen left en prise: the value falls by more than the queen, the best move takes it', async () => {
  const engine = await newEngine();
  const moves = ['e2e4', 'd7d5', 'd1g4', 'c8g4'];
  const positions = analyse(engine, moves);
  const before = positions[2].score, after = positions[3].score;
  assert.ok(!before.mate && !after.mate);
  assert.ok(before.value - after.value > 700, `${before.value} then ${after.value}`);
  assert.deepEqual([positions[3].best, positions[3].bestSan], ['c8g4', 'Bxg4']);
  // Every best move is a legal move of its position, named as the engine names it.
  for (const p of positions) {
    if (!p.best) continue;
    const legal = engine.describe(moves.slice(0, p.ply)).legal;
    assert.ok(legal.some((m) => m.move === p.best && m.san === p.bestSan), `${p.ply}: ${p.best} ${p.bestSan}`);
  }
  assert.deepEqual(engine.hint(moves.slice(0, 3)), { move: 'c8g4', san: 'Bxg4', score: engine.hint(moves.slice(0, 3)).score });
  assert.ok(engine.hint(moves.slice(0, 3)).score.value > 700);
  // The same values again, whatever was searched between.
  engine.think(['e2e4']);
  assert.deepEqual(analyse(engine, moves), positions);
});

test('hints and analyses leave the live game as it was', async () => {
  const asked = await newEngine(), alone = await newEngine();
  const moves = [];
  for (let i = 0; i < 6; i++) {
    // The person's move: the first legal move, the same for both.
    moves.push(alone.describe(moves).legal[0].move);
    asked.describe(moves);
    asked.hint(moves);
    analyse(asked, moves);
    asked.hint(['d2d4']);
    const a = asked.think(moves), b = alone.think(moves);
    assert.equal(a.move, b.move, `move ${moves.length + 1}`);
    moves.push(b.move);
    assert.deepEqual(asked.describe(moves), alone.describe(moves));
  }
});

test('a game over or refused is told, not searched', async () => {
  const engine = await newEngine();
  assert.match(engine.hint(['a1a8'], '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1').error, /the game is over: checkmate/);
  assert.match(engine.hint(['e2e5']).error, /e2e5/);
  assert.throws(() => analyse(engine, ['e2e4', 'e2e4']), /e2e4/);
});
