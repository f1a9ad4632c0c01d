// The page's door to the engine: the program compiled to WebAssembly, thinking
// in a Web Worker so that the page's thread is never held.
//
//   const engine = new Engine();             // { workerUrl } ; the worker starts on the first call
//   await engine.ready();                    // the engine is loaded (rejects with the reason it is not)
//   await engine.describe({ fen?, moves })   // the game's position, legal moves and SANs
//   await engine.think(game, { maxDepth, level, seed, clock })  // the program's move for the side to move
//   await engine.levels()                    // the ladder: [{ number, elo, own, minMillis }], weakest first
//   await engine.mating(game)                // { white, black }: whose own pieces could still mate
//   await engine.hint(game)                  // the program's move for now, not played
//   await engine.analyse(game, { onProgress }) // every position valued, the best move in each
//   engine.cancel();                         // drops a think, hint or analysis under way
//
// Calls are answered in the order they are made. The worker keeps the engine
// at the game it last played, so a game that grows move by move is played as
// the console's dialogue plays it.

// The calls cancel() drops: the searches. Others are asked again.
const STOPPED_BY_CANCEL = new Set(['think', 'hint', 'analyse']);

function abortError() {
  const e = new Error('the engine was stopped');
  e.name = 'AbortError';
  return e;
}

function errorOf({ name, message }) {
  const e = new Error(message);
  e.name = name;
  return e;
}

export class Engine {
  constructor({ workerUrl = new URL('./worker.js', import.meta.url) } = {}) {
    this.workerUrl = workerUrl;
    this.worker = null;
    this.loaded = null;
    this.pending = new Map();  // id -> { op, message, resolve, reject }, in the order sent
    this.nextId = 1;
  }

  start() {
    if (this.worker) return;
    const worker = new Worker(this.workerUrl, { type: 'module' });
    this.worker = worker;
    const load = { settled: false };
    this.load = load;
    this.loaded = new Promise((resolve, reject) => {
      load.resolve = (value) => { load.settled = true; resolve(value); };
      load.reject = (error) => { load.settled = true; reject(error); };
      worker.onmessage = ({ data }) => {
        if (data.op === 'ready') return load.resolve();
        if (data.op === 'failed') return this.fail(worker, new Error(data.reason), load.reject);
        const call = this.pending.get(data.id);
        if (!call) return;
        if (data.progress) return call.onProgress?.(data.progress);
        this.pending.delete(data.id);
        if ('error' in data) call.reject(errorOf(data.error));
        else call.resolve(data.result);
      };
      // The worker's script itself did not load or run.
      worker.onerror = (event) => {
        event.preventDefault?.();
        this.fail(worker, new Error(`the engine cannot load: ${event.message || 'its worker did not start'}`), load.reject);
      };
    });
    // Nobody may be waiting for it: a failure is told through the calls.
    this.loaded.catch(() => {});
  }

  // A worker that cannot load fails its calls; the next call tries a new one.
  fail(worker, error, rejectLoaded) {
    rejectLoaded(error);
    if (this.worker !== worker) return;
    worker.terminate();
    this.worker = null;
    const calls = [...this.pending.values()];
    this.pending.clear();
    for (const call of calls) call.reject(error);
  }

  ready() {
    this.start();
    return this.loaded;
  }

  call(op, message, onProgress) {
    this.start();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { op, message, resolve, reject, onProgress });
      this.worker.postMessage({ id, op, ...message });
    });
  }

  describe(game) {
    return this.call('describe', { game: plain(game) });
  }

  // level: 0 (maxDepth rules) or a number of the ladder; seed: a level's
  // chances; clock: { wtime, btime, winc, binc } in ms, the move then found
  // within the side's budget.
  think(game, { maxDepth = 0, level = 0, seed = 0, clock = null } = {}) {
    const options = level || clock ? { level, seed, clock: clock && { ...clock } } : {};
    return this.call('think', { game: plain(game), maxDepth, ...options });
  }

  levels() {
    return this.call('levels', {});
  }

  // Whether each side's own pieces could mate (a fallen flag against a side
  // that cannot is a draw): { white, black }.
  mating(game) {
    return this.call('mating', { game: plain(game) });
  }

  // The move the program would play now, not played: { move, san, score }
  // (the side to move's view). The live game the worker holds stays as it was.
  hint(game) {
    return this.call('hint', { game: plain(game) });
  }

  // The value of each position of the game, White's view, and the best move
  // there: { positions: [{ ply, status, score: { mate, value }, best, bestSan }] }.
  // onProgress({ done, total }) is told after each position.
  analyse(game, { onProgress } = {}) {
    return this.call('analyse', { game: plain(game) }, onProgress);
  }

  // Stops the worker at once: every search pending (think, hint, analyse; the one under way, any
  // queued) is rejected with an AbortError; other calls pending are asked
  // again, in order, of a new worker.
  cancel() {
    if (!this.worker) return;
    this.worker.terminate();
    this.worker = null;
    const calls = [...this.pending.values()];
    this.pending.clear();
    for (const call of calls) {
      if (STOPPED_BY_CANCEL.has(call.op)) call.reject(abortError());
      else this.call(call.op, call.message, call.onProgress).then(call.resolve, call.reject);
    }
    // A ready() still waiting is answered by the new worker.
    const load = this.load;
    if (!load.settled) this.ready().then(load.resolve, load.reject);
  }
}

// The game as plain data (a page may hand in a proxy or a class).
function plain(game) {
  return { fen: game?.fen, moves: game?.moves ? [...game.moves] : [] };
}
