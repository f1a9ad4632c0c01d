// The engine's worker: the program compiled to WebAssembly (tevra-engine.js
// and .wasm beside this file, written by the build), answering the client's
// messages one at a time, in the order they came.
//
//   in:  { id, op: 'describe', game }  |  { id, op: 'think', game, maxDepth, level?, seed?, clock? }
//        | { id, op: 'levels' }  |  { id, op: 'mating', game }
//        | { id, op: 'hint', game }  |  { id, op: 'analyse', game }
//   out: { id, result }  |  { id, error }  |  { id, progress: { done, total } } (analyse)
//        once: { op: 'ready' } or { op: 'failed', reason }
import createTevraEngine from './tevra-engine.js';
import { readAnswer, readLevels, readMating } from './answer.js';
import { analyseGame } from './analyse.js';

// The .wasm is fetched here, not by the loader: it is then compiled whatever
// type the server gives the file.
const loading = (async () => {
  const response = await fetch(new URL('./tevra-engine.wasm', import.meta.url));
  if (!response.ok) throw new Error(`tevra-engine.wasm: ${response.status} ${response.statusText}`);
  return createTevraEngine({ wasmBinary: await response.arrayBuffer() });
})();

loading.then(() => self.postMessage({ op: 'ready' }),
  (e) => self.postMessage({ op: 'failed', reason: `the engine cannot load: ${e?.message ?? e}` }));

// The game as the engine takes it: its start and its moves one a line.
function gameArgs(game) {
  const fen = game?.fen ?? '';
  const moves = game?.moves ?? [];
  if (typeof fen !== 'string' || !Array.isArray(moves) || moves.some((m) => typeof m !== 'string' || m.includes('\n'))) {
    throw new TypeError('a game is { fen?: string, moves: string[] }');
  }
  return [fen, moves.join('\n')];
}

function answer(engine, op, game, maxDepth, message) {
  if (op === 'levels') return readLevels(engine.ccall('tevra_levels', 'string', [], []));
  if (op === 'think' && (message.level || message.clock)) return play(engine, game, maxDepth, message);
  const [fen, moves] = gameArgs(game);
  if (op === 'mating') {
    const r = readMating(engine.ccall('tevra_mating', 'string', ['string', 'string'], [fen, moves]));
    if (r.error) throw new Error(r.error);
    return r;
  }
  if (op === 'describe') return readAnswer('describe', engine.ccall('tevra_describe', 'string', ['string', 'string'], [fen, moves]));
  if (op === 'think') {
    const depth = maxDepth ?? 0;
    if (!Number.isInteger(depth)) throw new TypeError('maxDepth is a whole number');
    const r = readAnswer('think', engine.ccall('tevra_think', 'string', ['string', 'string', 'number'], [fen, moves, depth]));
    if (r.error) throw new Error(r.error);
    return r;
  }
  if (op === 'hint') {
    const r = readAnswer('hint', engine.ccall('tevra_hint', 'string', ['string', 'string'], [fen, moves]));
    if (r.error) throw new Error(r.error);
    return r;
  }
  throw new TypeError(`unknown request ${op}`);
}

// The program's move at a level of the ladder and under a clock.
function play(engine, game, maxDepth, { level = 0, seed = 0, clock = null }) {
  const [fen, moves] = gameArgs(game);
  const depth = maxDepth ?? 0;
  if (!Number.isInteger(depth)) throw new TypeError('maxDepth is a whole number');
  if (!Number.isInteger(level)) throw new TypeError('level is a whole number');
  if (!Number.isInteger(seed) || seed < 0 || seed > 0xffffffff) throw new TypeError('seed is a whole number from 0 to 2^32 - 1');
  const times = ['wtime', 'btime', 'winc', 'binc'].map((k) => clock?.[k] ?? 0);
  if (clock && times.some((t) => !Number.isFinite(t) || t < 0)) throw new TypeError('a clock is { wtime, btime, winc, binc } in ms, none negative');
  const r = readAnswer('think', engine.ccall('tevra_play', 'string',
    ['string', 'string', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
    [fen, moves, depth, level, seed, clock ? 1 : 0, ...times.map(Math.round)]));
  if (r.error) throw new Error(r.error);
  return r;
}

self.onmessage = async ({ data: { id, op, game, maxDepth, ...message } }) => {
  let engine;
  try {
    engine = await loading;
  } catch (e) {
    self.postMessage({ id, error: { name: 'Error', message: `the engine cannot load: ${e?.message ?? e}` } });
    return;
  }
  try {
    self.postMessage({ id, result: op === 'analyse'
      ? analyseGame(engine, ...gameArgs(game), (progress) => self.postMessage({ id, progress }))
      : answer(engine, op, game, maxDepth, message) });
  } catch (e) {
    self.postMessage({ id, error: { name: e?.name ?? 'Error', message: e?.message ?? String(e) } });
  }
};
