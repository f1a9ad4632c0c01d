// Shared by the UCI tests: a program run as a child process in a fresh working
// directory, read line by line; chess.js from tests/selfplay (run-tests.sh
// installs it there); a seeded generator.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export class Failure extends Error {}

const here = path.dirname(fileURLToPath(import.meta.url));

export async function loadChess() {
  const dir = path.join(here, '..', 'selfplay', 'node_modules', 'chess.js');
  try {
    const pkg = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
    const entry = pkg.exports?.['.']?.import ?? pkg.module ?? pkg.main;
    const file = typeof entry === 'string' ? entry : entry.default;
    return (await import(pathToFileURL(path.join(dir, file)).href)).Chess;
  } catch (e) {
    console.log('FAIL: chess.js is not installed in tests/selfplay: run ./run-tests.sh from the repository root ' +
      `(or \`npm ci\` in tests/selfplay) (${e.message})`);
    process.exit(1);
  }
}

// Seeded generator (mulberry32): the same seed gives the same opponent moves.
export function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Options --name value; numbers where the default is a number.
export function parseArgs(argv, defaults, usageText) {
  const o = { ...defaults };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o) || i + 1 >= argv.length) {
      console.error(`bad argument: ${argv[i]}\nusage: ${usageText}`);
      process.exit(2);
    }
    const v = argv[++i];
    o[key] = typeof defaults[key] === 'number' ? Number(v) : v;
  }
  return o;
}

// With a frozen date, the program runs under faketime: the calendar clock
// stands still, so its random pick among equal moves repeats.
export class Processo {
  constructor(bin, { faketime = null, args: extra = [] } = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tevra-uci-test-'));
    this.log = [];
    this.lines = [];
    this.stamps = [];  // when each line of `lines` arrived (Date.now())
    this.lastAt = 0;   // when the line last returned by line() arrived
    this.waiter = null;
    this.partial = '';
    this.stderr = '';
    this.exit = null;
    const env = { ...process.env };
    let cmd = path.resolve(bin);
    let args = [...extra];
    if (faketime) {
      args = ['-f', faketime, cmd, ...extra];
      cmd = 'faketime';
      // libfaketime is preloaded ahead of the sanitizer runtime in a sanitized build.
      env.ASAN_OPTIONS = `${env.ASAN_OPTIONS ? env.ASAN_OPTIONS + ':' : ''}verify_asan_link_order=0`;
    }
    this.proc = spawn(cmd, args, { cwd: this.dir, env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.proc.stdin.on('error', () => {});
    this.proc.stdout.setEncoding('latin1');
    this.proc.stdout.on('data', (d) => {
      const parts = (this.partial + d).split('\n');
      this.partial = parts.pop();
      for (const l of parts) { this.log.push(`< ${l}`); this.lines.push(l); this.stamps.push(Date.now()); }
      this.wake();
    });
    this.proc.stderr.setEncoding('latin1');
    this.proc.stderr.on('data', (d) => { this.stderr += d; });
    this.exited = new Promise((resolve) => {
      this.proc.on('error', (e) => { this.exit = { error: e.message }; this.wake(); resolve(this.exit); });
      this.proc.on('close', (code, signal) => { this.exit = { code, signal }; this.wake(); resolve(this.exit); });
    });
  }

  wake() { if (this.waiter) { const w = this.waiter; this.waiter = null; w(); } }

  send(text) {
    this.log.push(`> ${text.length > 200 ? text.slice(0, 200) + `... (${text.length} characters)` : text}`);
    this.proc.stdin.write(text + '\n');
  }

  // The next line of output, or null when none comes within the time (with
  // `soft`), else a Failure.
  async line(what, timeoutSec, soft = false) {
    const deadline = Date.now() + timeoutSec * 1000;
    for (;;) {
      if (this.lines.length) {
        this.lastAt = this.stamps.shift();
        return this.lines.shift();
      }
      if (this.exit) {
        if (soft) return null;
        throw new Failure(`the program ended (${describeExit(this.exit)}) while ${what}`);
      }
      const left = deadline - Date.now();
      if (left <= 0) {
        if (soft) return null;
        throw new Failure(`no answer within ${timeoutSec} s while ${what}`);
      }
      await new Promise((resolve) => {
        const t = setTimeout(resolve, left);
        this.waiter = () => { clearTimeout(t); resolve(); };
      });
    }
  }

  // The next line, which must equal `expected` (a string) or match it (a RegExp).
  async expect(expected, what, timeoutSec) {
    const l = await this.line(what, timeoutSec);
    const ok = expected instanceof RegExp ? expected.test(l) : l === expected;
    if (!ok) throw new Failure(`${what}: got ${JSON.stringify(l)}, expected ${expected instanceof RegExp ? expected : JSON.stringify(expected)}`);
    return l;
  }

  async waitExit(timeoutSec) {
    const t = setTimeout(() => this.proc.kill('SIGKILL'), timeoutSec * 1000);
    const exit = await this.exited;
    clearTimeout(t);
    return exit;
  }

  kill() { if (!this.exit) this.proc.kill('SIGKILL'); }
  cleanup() { fs.rmSync(this.dir, { recursive: true, force: true }); }

  report(e) {
    console.log(`FAIL: ${e.message}`);
    console.log('last lines of the dialogue (> sent, < received):');
    for (const l of this.log.slice(-30)) console.log(`  ${l}`);
    if (this.stderr) console.log(`stderr of the program:\n${this.stderr.split('\n').slice(0, 60).join('\n')}`);
  }
}

// Runs `body` on a program started with these arguments: on any failure the
// program is killed (a Failure also prints its dialogue) and the error goes on;
// its folder is removed in every case.
export async function withProcess(args, body) {
  const eng = new Processo(...args);
  try {
    return await body(eng);
  } catch (e) {
    eng.kill();
    if (e instanceof Failure) eng.report(e);
    throw e;
  } finally {
    eng.cleanup();
  }
}

export function describeExit(e) {
  if (e.error) return `failed to start: ${e.error}`;
  return e.signal ? `signal ${e.signal}` : `exit status ${e.code}`;
}

// The chess.js move that a coordinate text names (q or n letter for a
// promotion only, unless `anyPromotion`), or a Failure.
export function findMove(game, text, anyPromotion = false) {
  const m = (anyPromotion ? /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/ : /^([a-h][1-8])([a-h][1-8])([qn]?)$/).exec(text);
  if (!m) throw new Failure(`malformed move text ${JSON.stringify(text)} in ${game.fen()}`);
  const [, from, to, promo] = m;
  const cands = game.moves({ verbose: true }).filter((x) => x.from === from && x.to === to);
  if (!cands.length) throw new Failure(`illegal move ${text} in ${game.fen()}`);
  if (cands[0].promotion && !promo) throw new Failure(`promotion ${text} carries no piece letter`);
  if (!cands[0].promotion && promo) throw new Failure(`move ${text} carries a promotion letter but is no promotion`);
  return cands.find((x) => (x.promotion || '') === promo);
}

// A seeded-random legal move, promotions to a queen or a knight only (the only
// ones the program knows).
export function randomMove(game, rand) {
  const moves = game.moves({ verbose: true }).filter((x) => !x.promotion || x.promotion === 'q' || x.promotion === 'n');
  const mv = moves[Math.floor(rand() * moves.length)];
  return mv.from + mv.to + (mv.promotion || '');
}

// The line the xboard dialogue prints when the program has no legal move.
export const NO_MOVE = 'TEVRA nessuna mossa legale per la posizione';

// One game through tevra's xboard dialogue (already in xboard mode) against
// seeded-random legal moves; `colour` is the program's, 'w' or 'b'. The game
// stops after `plies` opponent moves' worth of plies, or at mate or stalemate.
export async function xboardGame(eng, Chess, colour, rand, { plies, timeout }) {
  const game = new Chess();
  const moves = [];
  let noMove = false;
  eng.send('new');
  if (colour === 'w') eng.send('go');
  for (;;) {
    if (game.turn() === colour) {
      const l = await eng.line(`waiting for the xboard dialogue's move after ${moves.join(' ')}`, timeout);
      if (l === NO_MOVE) {
        if (!game.isCheckmate() && !game.isStalemate()) throw new Failure(`"${l}" with moves left after ${moves.join(' ')}`);
        noMove = true;
        break;
      }
      const m = /^move (\S+)$/.exec(l);
      if (!m) throw new Failure(`xboard dialogue: expected "move ...", got ${JSON.stringify(l)}`);
      game.move(findMove(game, m[1]));
      moves.push(m[1]);
      if (game.isCheckmate() || game.isStalemate()) break;
    } else {
      if (moves.length >= plies) break;
      const t = randomMove(game, rand);
      game.move(findMove(game, t));
      moves.push(t);
      eng.send(t);
    }
  }
  return { colour, moves, noMove };
}

// tevra switched to the xboard dialogue: the prompt that answers "xboard" read.
export async function enterXboard(eng, timeout) {
  eng.send('xboard');
  while ((await eng.line('waiting for the answer to "xboard"', timeout)) !== 'TEVRA> ');
}
