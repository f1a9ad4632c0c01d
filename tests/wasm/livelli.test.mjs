// The engine's ladder and clock through its C door, as the worker calls it,
// under node (no browser): the levels as the library lists them, the program's
// own level and a roomy clock playing the dialogue's moves, a level's seed
// repeating its game, and the material a fallen flag is judged by.
//
//   TEVRA_ENGINE=build/wasm/tevra-engine-node.js node --test livelli.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { readAnswer, readLevels, readMating } from '../../web/engine/answer.js';

const ENGINE = process.env.TEVRA_ENGINE;
if (!ENGINE) throw new Error('set TEVRA_ENGINE to tevra-engine-node.js');
const createTevraEngine = createRequire(import.meta.url)(path.resolve(ENGINE));

const PLAY_TYPES = ['string', 'string', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'];

// The program's pick among equal moves reads the date: every engine here
// runs at one frozen date, so that engines compared pick alike.
const FROZEN = Date.parse('2024-03-01T12:00:00Z');
function frozen(call) {
  const now = Date.now;
  Date.now = () => FROZEN;
  try {
    return call();
  } finally {
    Date.now = now;
  }
}

// One engine instance, asked as the worker asks it.
async function engine() {
  const real = await createTevraEngine();
  const e = { ccall: (...args) => frozen(() => real.ccall(...args)) };
  return {
    levels: () => readLevels(e.ccall('tevra_levels', 'string', [], [])),
    think: (moves, maxDepth = 0) =>
      readAnswer('think', e.ccall('tevra_think', 'string', ['string', 'string', 'number'], ['', moves.join('\n'), maxDepth])),
    play: (moves, { level = 0, seed = 0, clock = null, maxDepth = 0, fen = '' } = {}) =>
      readAnswer('think', e.ccall('tevra_play', 'string', PLAY_TYPES,
        [fen, moves.join('\n'), maxDepth, level, seed, clock ? 1 : 0,
          ...(clock ? [clock.wtime, clock.btime, clock.winc, clock.binc] : [0, 0, 0, 0])])),
    mating: (fen, moves = []) => readMating(e.ccall('tevra_mating', 'string', ['string', 'string'], [fen, moves.join('\n')])),
  };
}

// A game of `plies` between `first` and `second` (each: (eng, moves) => answer) on engines of their own.
async function game(plies, move) {
  const moves = [];
  const answers = [];
  for (let i = 0; i < plies; i++) {
    const r = await move(moves, i);
    assert.ok(r.move, `ply ${i + 1}: ${r.error}`);
    answers.push(r);
    moves.push(r.move);
  }
  return { moves, answers };
}

test('the ladder: numbered from 1, weakest first, one level the program\'s own play', async () => {
  const levels = (await engine()).levels();
  assert.ok(levels.length >= 2);
  levels.forEach((l, i) => {
    assert.equal(l.number, i + 1);
    assert.ok(Number.isInteger(l.elo) && l.elo > 0 && Number.isInteger(l.minMillis) && l.minMillis >= 0, JSON.stringify(l));
    if (i > 0) assert.ok(l.elo > levels[i - 1].elo, `level ${l.number} is rated above level ${i}`);
  });
  const own = levels.filter((l) => l.own);
  assert.equal(own.length, 1);
  assert.equal(own[0].minMillis, 0, 'the program\'s own play answers as soon as it has its move');
});

// Every game the same engine plays both sides of, move by move as the page asks.
test('the program\'s own level, with no clock or a roomy one, plays the moves of a plain think', async () => {
  const own = (await engine()).levels().find((l) => l.own).number;
  const plain = await engine();
  const reference = await game(16, (moves) => plain.think(moves));
  const hour = { wtime: 3600000, btime: 3600000, winc: 0, binc: 0 };
  for (const [name, options] of [['no clock', { level: own }], ['an hour each', { level: own, clock: hour }],
    ['a clock, no level', { clock: { ...hour, winc: 5000, binc: 5000 } }]]) {
    const eng = await engine();
    const played = await game(16, (moves) => eng.play(moves, options));
    assert.deepEqual(played.moves, reference.moves, name);
    assert.ok(played.answers.every((a) => a.level === own), `${name}: the answer names the level`);
  }
});

test('a short clock still gives a legal move of a completed search', async () => {
  const eng = await engine();
  for (const wtime of [0, 50, 1000]) {
    const r = eng.play(['e2e4', 'e7e5'], { clock: { wtime, btime: 60000, winc: 0, binc: 0 } });
    assert.ok(r.move && r.depth >= 2, `${wtime} ms: ${JSON.stringify(r)}`);
  }
});

test('a level\'s game repeats for its seed, played live or replayed from the start', async () => {
  const levels = (await engine()).levels();
  for (const level of levels.filter((l) => !l.own && l.number <= 2).map((l) => l.number)) {
    const a = await engine();
    const b = await engine();
    const live = await game(12, (moves) => a.play(moves, { level, seed: 77 }));
    // Every move asked of an engine that last saw another game: replayed each time.
    const replayed = await game(12, (moves) => {
      b.play(['a2a3'], { level, seed: 1 });
      return b.play(moves, { level, seed: 77 });
    });
    assert.deepEqual(replayed.moves, live.moves, `level ${level}`);
  }
});

test('refusals: a level off the ladder, a negative time, a game that is over', async () => {
  const eng = await engine();
  const n = eng.levels().length;
  for (const [options, moves, expected] of [
    [{ level: n + 1 }, [], /level is 0 \(none\) or 1 to/],
    [{ level: -1 }, [], /level is 0 \(none\) or 1 to/],
    [{ clock: { wtime: -1, btime: 0, winc: 0, binc: 0 } }, [], /not negative/],
    [{ level: 1 }, ['f2f3', 'e7e5', 'g2g4', 'd8h4'], /the game is over: checkmate/],
    [{ level: 1 }, ['e2e5'], /illegal move: e2e5/],
  ]) assert.match(eng.play(moves, options).error ?? '', expected, JSON.stringify(options));
});

test('mating material of each side, in the game\'s position', async () => {
  const eng = await engine();
  for (const [fen, moves, expected] of [
    ['', [], { white: true, black: true }],
    ['4k3/8/8/8/8/8/8/Q3K3 b - - 0 1', [], { white: true, black: false }],
    ['4k3/8/8/8/8/8/8/1N2K3 w - - 0 1', [], { white: false, black: false }],
    // The queen taken: nothing of White's can mate any more.
    ['3qk3/8/8/8/8/8/8/3QK1N1 w - - 0 1', ['d1d8', 'e8d8'], { white: false, black: false }],
    ['', ['e2e5'], { error: 'illegal move: e2e5' }],
  ]) assert.deepEqual(eng.mating(fen, moves), expected, `${fen} ${moves}`);
  // Asking leaves the live game as it was.
  const live = await game(4, (moves) => eng.play(moves, { level: 1, seed: 3 }));
  eng.mating('4k3/8/8/8/8/8/8/Q3K3 b - - 0 1');
  const fresh = await engine();
  assert.equal(eng.play(live.moves, { level: 1, seed: 3 }).move, fresh.play(live.moves, { level: 1, seed: 3 }).move);
});
