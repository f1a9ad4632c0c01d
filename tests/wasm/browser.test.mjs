// The engine's client and worker in Debian's chromium (playwright-core from
// tests/web): the page folder build/web served as static files under a strict
// security policy (no eval; WebAssembly allowed), or by tevra-web with its
// own policy, the client driven from a document of the same origin.
//
//   TEVRA_PAGE=build/web [TEVRA_WEB=build/tevra-web] node --test browser.test.mjs
import { spawn } from 'node:child_process';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createReadStream, statSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const PAGE = process.env.TEVRA_PAGE;
if (!PAGE) throw new Error('set TEVRA_PAGE to the page folder (build/web)');
const { chromium } = createRequire(new URL('../web/package.json', import.meta.url))('playwright-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.json': 'application/json' };
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "object-src 'none'; base-uri 'none'";
const BLANK = '<!doctype html><meta charset="utf-8"><title>engine</title><link rel="icon" href="data:,">';

let server, browser, page;
const errors = [];

// A static server of the test's own; `base` is the page folder's address and
// `document` a document there to run the client in.
async function serveStatic() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    res.setHeader('Content-Security-Policy', POLICY);
    if (url.pathname === '/blank.html') {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      return res.end(BLANK);
    }
    const file = path.join(path.resolve(PAGE), path.normalize(decodeURIComponent(url.pathname)));
    let ok = file.startsWith(path.resolve(PAGE));
    try { ok = ok && statSync(file).isFile(); } catch { ok = false; }
    if (!ok) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  return { base, document: `${base}blank.html`, stop: () => new Promise((resolve) => server.close(resolve)) };
}

// tevra-web serving the page folder; any of its files will do as the document.
async function serveTevraWeb() {
  const proc = spawn(process.env.TEVRA_WEB, ['--port', '0', '--web-root', PAGE], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const base = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /serving (http:\/\/\S+)\n/.exec(out);
      if (m) resolve(new URL('.', m[1]).href);
    });
    proc.on('exit', (code) => reject(new Error(`tevra-web ended with ${code}: ${out}`)));
  });
  return { base, document: `${base}engine/client.js`, stop: async () => { proc.kill('SIGTERM'); await exited; } };
}

before(async () => {
  server = process.env.TEVRA_WEB ? await serveTevraWeb() : await serveStatic();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await (await browser.newContext()).newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  // The browser's own request for a site icon is none of the engine's.
  page.on('console', (m) => { if (m.type() === 'error' && !/favicon/.test(m.location().url)) errors.push(m.text()); });
  await page.goto(server.document);
  await page.evaluate(async (base) => {
    const { Engine } = await import(`${base}engine/client.js`);
    window.Engine = Engine;
    window.base = base;
    window.engine = new Engine();
    await window.engine.ready();
  }, server.base);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// A middlegame the program's own search takes a while over (depth 7).
const SLOW = { fen: 'r1b1k3/pp3q2/8/8/8/8/2Q3PP/3RK1B1 w - - 0 30', moves: [] };

test('a think answers a legal move of the game, with its SAN', async () => {
  const game = { moves: ['e2e4', 'e7e5', 'g1f3'] };
  const { pos, r } = await page.evaluate(async (game) => ({
    pos: await engine.describe(game),
    r: await engine.think(game, { maxDepth: 3 }),
  }), game);
  assert.equal(pos.ok, true);
  assert.deepEqual(pos.sans, ['e4', 'e5', 'Nf3']);
  assert.equal(pos.status, 'playing');
  assert.equal(pos.whiteToMove, false);
  const legal = pos.legal.find((m) => m.move === r.move);
  assert.ok(legal, `${r.move} is not among ${pos.legal.map((m) => m.move).join(' ')}`);
  assert.equal(r.san, legal.san);
  assert.equal(r.depth, 3);
  assert.deepEqual(errors, []);
});

test('refusals: a move, a start position, a game that is over', async () => {
  const { move, fen, over } = await page.evaluate(async () => ({
    move: await engine.describe({ moves: ['e2e4', 'e2e4'] }),
    fen: await engine.describe({ fen: '8/8/8/8/8/8/8/8 w - - 0 1', moves: [] }),
    over: await engine.think({ moves: ['f2f3', 'e7e5', 'g2g4', 'd8h4'] }).then((r) => r, (e) => ({ name: e.name, message: e.message })),
  }));
  assert.deepEqual({ ok: move.ok, index: move.index }, { ok: false, index: 1 });
  assert.match(move.reason, /illegal/);
  assert.equal(fen.ok, false);
  assert.equal(fen.index, -1);
  assert.deepEqual(over, { name: 'Error', message: 'the game is over: checkmate' });
});

test('the page runs while the engine thinks; cancel() drops the think and the engine goes on', async () => {
  const r = await page.evaluate(async (slow) => {
    let ticks = 0;
    let ticking = true;
    const tick = () => { ticks++; if (ticking) setTimeout(tick, 0); };
    tick();
    let settled = null;
    const think = engine.think(slow).then(() => { settled = 'answered'; }, (e) => { settled = e.name; });
    // A describe asked meanwhile waits for the think, and outlives its cancel.
    const described = engine.describe({ moves: ['d2d4'] });
    const start = ticks;
    while (ticks < start + 5 && !settled) await new Promise((resolve) => setTimeout(resolve, 0));
    const pendingAfterTicks = settled === null;
    engine.cancel();
    await think;
    ticking = false;
    const pos = await described;
    // The next calls start a new worker.
    const next = await engine.think({ moves: ['e2e4'] }, { maxDepth: 2 });
    return { pendingAfterTicks, settled, described: pos.sans, next };
  }, SLOW);
  assert.equal(r.pendingAfterTicks, true, 'the page thread ran while the engine was thinking');
  assert.equal(r.settled, 'AbortError');
  assert.deepEqual(r.described, ['d4']);
  assert.match(r.next.move, /^[a-h][1-8][a-h][1-8]$/);
});

test('cancel() at once after a think is called rejects it; a fresh engine cancelled still gets ready', async () => {
  const r = await page.evaluate(async () => {
    const p = engine.think({ moves: [] });
    engine.cancel();
    const fresh = new Engine();
    const ready = fresh.ready();
    fresh.cancel();
    await ready;
    return { think: await p.then(() => 'answered', (e) => e.name), fresh: (await fresh.describe({ moves: [] })).legal.length };
  });
  assert.deepEqual(r, { think: 'AbortError', fresh: 20 });
});

test('an analysis in the worker with progress per position, a hint; cancel() drops both', async () => {
  // The test before leaves a rejection it handles late: only this test's errors count.
  errors.length = 0;
  const r = await page.evaluate(async () => {
    const game = { moves: ['e2e4', 'd7d5', 'd1g4', 'c8g4'] };
    const progress = [];
    const a = await engine.analyse(game, { onProgress: (p) => progress.push(p) });
    const hint = await engine.hint({ moves: game.moves.slice(0, 3) });
    // Dropped at once, the describe asked behind them answered by a new worker.
    const dropped = [engine.analyse(game), engine.hint(game)].map((p) => p.then(() => 'answered', (e) => e.name));
    const described = engine.describe({ moves: ['e2e4'] });
    engine.cancel();
    return { progress, positions: a.positions.map((p) => [p.ply, p.best]), hint: hint.san,
             dropped: await Promise.all(dropped), described: (await described).sans };
  });
  assert.deepEqual(r.progress, [1, 2, 3, 4, 5].map((done) => ({ done, total: 5 })));
  assert.deepEqual(r.positions.map(([ply]) => ply), [0, 1, 2, 3, 4]);
  assert.equal(r.positions[3][1], 'c8g4');
  assert.equal(r.hint, 'Bxg4');
  assert.deepEqual(r.dropped, ['AbortError', 'AbortError']);
  assert.deepEqual(r.described, ['e4']);
  assert.deepEqual(errors, []);
});

test('an engine that cannot load says so', async () => {
  const message = await page.evaluate(async () => {
    const broken = new Engine({ workerUrl: `${base}engine/missing-worker.js` });
    return broken.ready().then(() => 'loaded', (e) => e.message);
  });
  assert.match(message, /cannot load/);
});
