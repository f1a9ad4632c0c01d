// The engine's client and worker in Debian's chromium (playwright-core from
// tests/web): the page folder build/web served as static files under a strict
// security policy (no eval; WebAssembly allowed), the client driven from a
// page of the same origin.
//
//   TEVRA_PAGE=build/web node --test browser.test.mjs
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

let server, origin, browser, page;
const errors = [];

before(async () => {
  server = http.createServer((req, res) => {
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
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await (await browser.newContext()).newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${origin}/blank.html`);
  await page.evaluate(async () => {
    const { Engine } = await import('/engine/client.js');
    window.Engine = Engine;
    window.engine = new Engine();
    await window.engine.ready();
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server ? server.close(resolve) : resolve());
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

test('an engine that cannot load says so', async () => {
  const message = await page.evaluate(async () => {
    const broken = new Engine({ workerUrl: '/engine/missing-worker.js' });
    return broken.ready().then(() => 'loaded', (e) => e.message);
  });
  assert.match(message, /cannot load/);
});
