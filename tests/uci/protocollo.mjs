#!/usr/bin/env node
// The UCI dialogue of tevra-uci, step by step: the handshake, ignored and
// unknown commands, bestmoves and ponder moves checked legal with chess.js,
// the score against the material, "go" that leaves the position alone, the
// limits of "go" (depth, movetime and stop answered in time), "readyok" while
// a long search runs, "go infinite" / "go ponder" held until "stop" /
// "ponderhit" and the lines sent meanwhile carried out after it, progress
// lines during a long search, ponder moves, rook and bishop promotions, bad
// input of every kind, "quit" during a search, the end of the input during
// any search.
//
//   node protocollo.mjs --uci BIN [--timeout SEC]
import { Failure, findMove, loadChess, parseArgs, rng, withProcess } from './processo.mjs';

const USAGE = 'node protocollo.mjs --uci BIN [--timeout SEC]';
const o = parseArgs(process.argv.slice(2), { uci: '', timeout: 120 }, USAGE);
if (!o.uci) { console.error(`usage: ${USAGE}`); process.exit(2); }
const Chess = await loadChess();

const INFO = /^info depth (\d+) score (cp|mate) (-?\d+) nodes (\d+) time (\d+) nps (\d+) pv (\S+)(?: (\S+))?$/;
// What the depth under way prints at least once a second.
const PROGRESS = /^info depth (\d+) currmove (\S+) currmovenumber (\d+) nodes (\d+) time (\d+) nps (\d+)$/;
// A position whose search (depth 6) makes over a million moves: some 20 ms
// or more, against a reader thread that answers in microseconds.
const LONG = 'position startpos moves e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6';
// The slowest line of the benchmark suite: its search (depth 7) makes some
// twelve million moves, a tenth of a second and more.
const SLOWEST = 'position startpos moves c2c4 e7e5 b1c3 f8b4 d1b3 a7a5 d2d3 b8c6 e2e3 g8f6 g1f3 a5a4 b3c2 e8g8 ' +
  'c1d2 a4a3 b2a3 b4a3 a1b1 d7d5 c4d5 f6d5 c3d5 d8d5 h2h3 c8e6 b1b7 c6d4 c2b1 d5b7 b1b7 a8b8 b7b8 d4f3 e1e2 ' +
  'f8b8 e2f3 f7f6 f1e2';

let steps = 0;
function step(name) { steps++; console.log(`- ${name}`); }

// chess.js game for a "position" line.
function gameOf(position) {
  const m = /^position (?:startpos|fen (.*?))(?: moves (.*))?$/.exec(position);
  const game = m[1] ? new Chess(m[1]) : new Chess();
  for (const t of (m[2] || '').split(' ').filter(Boolean)) game.move(findMove(game, t));
  return game;
}

// Material of the side to move less the other's, pawns 1, knights and
// bishops 3, rooks 5, queens 9.
function material(game) {
  const value = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
  let m = 0;
  for (const row of game.board()) for (const sq of row) if (sq) m += (sq.color === game.turn() ? 1 : -1) * value[sq.type];
  return m;
}

// A progress line of the search whose finished depths are `infos`: the depth
// after the last one, a legal root move and its number among the legal ones,
// nodes and time on from the line before (0.9 s on at least: no flood).
// Returns it, or null for any other line.
function progress(l, game, infos, what) {
  const p = PROGRESS.exec(l);
  if (!p) return null;
  const last = infos.progress || infos[infos.length - 1];
  if (!last || Number(p[1]) !== infos.length + 2) throw new Failure(`${what}: ${l} after ${infos.length} depths`);
  findMove(new Chess(game.fen()), p[2]);
  if (Number(p[3]) < 1 || Number(p[3]) > game.moves().length) throw new Failure(`${what}: move number in ${l}`);
  if (Number(p[4]) < Number(last[4]) || Number(p[5]) < Number(last[5]) + 900) throw new Failure(`${what}: ${l} after ${last[0]}`);
  infos.progress = p;
  return p;
}

// The info lines of one search, one per depth from 2 up, each pv legal (the
// reply too), progress lines between them, then its bestmove, which is the
// last pv's move, with the pv's reply as its ponder move. `infos`: the info
// lines of the search read already.
async function readSearch(eng, game, what, { infos = [] } = {}) {
  for (;;) {
    const l = await eng.line(`${what}: waiting for info or bestmove`, o.timeout);
    if (progress(l, game, infos, what)) continue;
    const info = INFO.exec(l);
    if (info) {
      if (Number(info[1]) !== infos.length + 2) throw new Failure(`${what}: info line of depth ${info[1]} after ${infos.length} lines`);
      const g = new Chess(game.fen());
      g.move(findMove(g, info[7]));
      if (info[8]) findMove(g, info[8]);
      infos.push(info);
      infos.progress = null;
      continue;
    }
    const b = /^bestmove (\S+)(?: ponder (\S+))?$/.exec(l);
    if (!b) throw new Failure(`${what}: got ${JSON.stringify(l)}, expected an info or bestmove line`);
    const last = infos[infos.length - 1];
    if (b[1] === '0000') {
      if (infos.length) throw new Failure(`${what}: bestmove 0000 after info lines`);
      return { best: '0000', infos };
    }
    if (!last) throw new Failure(`${what}: bestmove without an info line`);
    if (last[7] !== b[1]) throw new Failure(`${what}: pv ${last[7]} but bestmove ${b[1]}`);
    if ((last[8] || undefined) !== b[2]) throw new Failure(`${what}: pv reply ${last[8]} but ponder ${b[2]}`);
    const at = eng.lastAt;
    findMove(game, b[1]);
    return { best: b[1], ponder: b[2], infos, info: last, at };
  }
}

// "go" on the position: info lines, then a legal bestmove named by the last pv.
async function goLegal(eng, position, go = 'go') {
  eng.send(position);
  eng.send(go);
  return readSearch(eng, gameOf(position), `${go} on ${position.slice(0, 100)}`);
}

// "go" alone: a legal move in the position that `stands` sets.
async function goStands(eng, stands) {
  eng.send('go');
  return readSearch(eng, gameOf(stands), `go on ${stands.slice(0, 100)}`);
}

// Info lines of a "go infinite" or "go ponder" until they stop coming; no bestmove.
async function heldSearch(eng, game, what) {
  const infos = [];
  for (;;) {
    const l = await eng.line(`${what}: info lines`, infos.length ? 1.5 : o.timeout, infos.length > 0);
    if (l === null) return infos;
    if (progress(l, game, infos, what)) continue;
    const info = INFO.exec(l);
    if (!info) throw new Failure(`${what}: got ${JSON.stringify(l)} before stop`);
    findMove(game, info[7]);
    infos.push(info);
    infos.progress = null;
  }
}

// Nothing else came: the next line is the answer to "isready".
async function quiet(eng, what) {
  eng.send('isready');
  await eng.expect('readyok', `nothing but readyok after ${what}`, o.timeout);
}

async function session(eng) {
  step('uci: name, author, the nine options, uciok; isready');
  eng.send('uci');
  for (const l of ['id name TEVRA 05/12/2004', 'id author Lurandi',
    'option name Move Overhead type spin default 30 min 0 max 5000',
    'option name Use Spare Time type check default false', 'option name Ponder type check default false',
    'option name Steady Score type check default false', 'option name UCI_LimitStrength type check default false',
    'option name UCI_Elo type spin default 1774 min 647 max 1774', 'option name Hash type spin default 16 min 1 max 1024',
    'option name Strong Search type check default false', 'option name MultiPV type spin default 1 min 1 max 256',
    'uciok']) await eng.expect(l, 'uci', o.timeout);
  await quiet(eng, 'uci');

  step('debug, setoption, register, stop with nothing running, blank lines: no answer');
  for (const c of ['debug on', 'setoption name Hash value 64', 'register later', 'stop', 'ponderhit', '', '   \t ']) eng.send(c);
  await quiet(eng, 'ignored commands');

  step('unknown words: info string, nothing else');
  eng.send('foo bar');
  await eng.expect('info string unknown command: foo bar', 'unknown command', o.timeout);
  eng.send('xboard\x01 x');
  await eng.expect('info string unknown command: xboard? x', 'unknown command with a control byte', o.timeout);
  await quiet(eng, 'unknown commands');

  step('a short game by positions, every bestmove legal');
  eng.send('ucinewgame');
  const played = [];
  for (let i = 0; i < 8; i++) {
    const { best } = await goLegal(eng, `position startpos${played.length ? ' moves ' + played.join(' ') : ''}`,
      ['go wtime 60000 btime 60000', 'go movetime 100', 'go depth 3', 'go'][i % 4]);
    played.push(best);
  }

  step('mate in one: score mate 1; a promotion in coordinate form; no legal move: bestmove 0000');
  let r = await goLegal(eng, 'position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
  if (r.best !== 'a1a8' || r.info[2] !== 'mate' || r.info[3] !== '1') throw new Failure(`mate in one: ${r.info[0]}`);
  r = await goLegal(eng, 'position fen k7/8/1K6/8/8/8/8/7R b - - 0 1');
  if (r.info[2] !== 'mate' || r.info[3] !== '-1') throw new Failure(`mated in one: ${r.info[0]}`);
  r = await goLegal(eng, 'position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1');
  if (r.best !== 'e7e8q') throw new Failure(`promotion: bestmove ${r.best}, expected e7e8q`);
  eng.send('position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3');
  eng.send('go');
  await eng.expect('bestmove 0000', 'go when checkmated', o.timeout);
  eng.send('position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1');
  eng.send('go');
  await eng.expect('bestmove 0000', 'go when stalemated', o.timeout);

  step('the score is the position\'s value for the side to move: a queen up or down');
  for (const [fen, sign] of [['3qk3/8/8/8/8/8/8/4K3 b - - 0 1', 1], ['3qk3/8/8/8/8/8/8/4K3 w - - 0 1', -1],
    ['4k3/8/8/8/8/8/8/3QK3 w - - 0 1', 1], ['rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 1],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1', -1]]) {
    r = await goLegal(eng, `position fen ${fen}`);
    const score = Number(r.info[3]);
    if (r.info[2] !== 'cp' || score * sign < 700) throw new Failure(`a queen ${sign > 0 ? 'up' : 'down'} in ${fen}: ${r.info[0]}`);
  }

  step('two go in a row search the same position');
  const two = 'position startpos moves e2e4 e7e5 g1f3';
  const first = await goLegal(eng, two);
  eng.send('go');
  const second = await readSearch(eng, gameOf(two), 'the second go');
  if (second.infos.length !== first.infos.length) throw new Failure(`the second go searched to depth ${second.infos.length + 1}, the first to ${first.infos.length + 1}`);
  eng.send('go depth 2');
  await readSearch(eng, gameOf(two), 'a third go');

  step('go depth 3 reports depths 2 and 3; go nodes stops the deepening');
  r = await goLegal(eng, LONG, 'go depth 3');
  if (r.infos.length !== 2 || r.info[1] !== '3') throw new Failure(`go depth 3: ${r.infos.map((i) => i[0]).join(' | ')}`);
  r = await goLegal(eng, LONG, 'go nodes 20000');
  if (r.infos.length > 4 || Number(r.info[4]) >= 20000) throw new Failure(`go nodes 20000: ${r.info[0]}`);

  step('the strong search with MultiPV 3: three legal lines best first, the first one\'s move played');
  eng.send('setoption name Strong Search value true');
  eng.send('setoption name MultiPV value 3');
  eng.send(LONG);
  eng.send('go depth 3');
  {
    const shown = [];
    for (let k = 1; k <= 3; k++) {
      const l = await eng.expect(new RegExp(`^info multipv ${k} depth 3 score cp (-?\\d+) nodes \\d+ time \\d+ nps \\d+ pv (\\S+)$`),
        `MultiPV line ${k}`, o.timeout);
      const [, cp, mv] = /score cp (-?\d+) .* pv (\S+)$/.exec(l);
      findMove(gameOf(LONG), mv);
      if (shown.length && Number(cp) > shown[shown.length - 1].cp) throw new Failure(`MultiPV: ${l} after a lower line`);
      if (shown.some((x) => x.mv === mv)) throw new Failure(`MultiPV: ${mv} twice`);
      shown.push({ cp: Number(cp), mv });
    }
    await eng.expect(`bestmove ${shown[0].mv}`, 'MultiPV bestmove', o.timeout);
  }
  eng.send('setoption name MultiPV value 1');
  eng.send('setoption name Strong Search value false');
  await quiet(eng, 'MultiPV off');

  step('go movetime 50 and stop on the slowest benchmark line: the search cut, not finished');
  // Three searches that would run past their time: a movetime, a long clock
  // stopped within its last depth, and with Use Spare Time an endless
  // "go infinite" stopped. The program's own depth there is 7 (seconds of
  // search): a bestmove from a shallower last depth shows the limit cut the
  // search. How late each came (from the line sent to the bestmove) is printed
  // as a figure, never asserted: a busy machine may hold the program back.
  const slowGame = gameOf(SLOWEST);
  const OWN_DEPTH = 7;
  for (const [go, stopAt, spare] of [['go movetime 50', 0, false], ['go wtime 1000000 btime 1000000', 50, false],
    ['go infinite', 300, true]]) {
    eng.send(`setoption name Use Spare Time value ${spare}`);
    eng.send(SLOWEST);
    await quiet(eng, 'the slowest line');
    const t0 = Date.now();
    eng.send(go);
    let stopSent = 0;
    if (stopAt) setTimeout(() => { stopSent = Date.now(); eng.send('stop'); }, stopAt);
    const res = await readSearch(eng, slowGame, `${go} on the slowest line`);
    if (stopAt && !stopSent) throw new Failure(`${go}: answered before the stop, after ${res.at - t0} ms`);
    const late = res.at - (stopAt ? stopSent : t0 + 50);
    console.log(`  ${go}${spare ? ' (Use Spare Time)' : ''}: bestmove ${res.best} after ${res.at - t0} ms ` +
      `(${late} ms after its time), depth ${res.info[1]}`);
    if (!spare && Number(res.info[1]) >= OWN_DEPTH) throw new Failure(`${go}: the search ran to depth ${res.info[1]}, not cut`);
    await quiet(eng, go);
  }
  eng.send('setoption name Use Spare Time value false');

  step('readyok at once while a long search runs');
  eng.send(LONG);
  eng.send('go');
  eng.send('isready');
  const before = [];
  for (let l; (l = await eng.line('isready during the search (before its bestmove)', o.timeout)) !== 'readyok';) {
    if (!INFO.test(l)) throw new Failure(`isready during the search: got ${JSON.stringify(l)} before readyok`);
    before.push(INFO.exec(l));
  }
  await readSearch(eng, gameOf(LONG), 'the long search', { infos: before });

  step('go infinite: bestmove only on stop; a second stop does nothing');
  eng.send('position startpos moves e2e4');
  eng.send('go infinite');
  const inf = (await heldSearch(eng, gameOf('position startpos moves e2e4'), 'go infinite')).pop();
  await quiet(eng, 'go infinite (isready does not release the bestmove)');
  eng.send('stop');
  await eng.expect(new RegExp(`^bestmove ${inf[7]}( ponder \\S+)?$`), 'bestmove on stop', o.timeout);
  eng.send('stop');
  await quiet(eng, 'a second stop');

  step('go ponder: bestmove on ponderhit, with a ponder move legal after it');
  eng.send('position startpos moves e2e4 e7e5');
  eng.send('go ponder wtime 100000 btime 100000');
  const pon = (await heldSearch(eng, gameOf('position startpos moves e2e4 e7e5'), 'go ponder')).pop();
  eng.send('ponderhit');
  const ponBest = await eng.expect(new RegExp(`^bestmove ${pon[7]} ponder \\S+$`), 'bestmove on ponderhit', o.timeout);
  const afterPon = gameOf('position startpos moves e2e4 e7e5');
  afterPon.move(findMove(afterPon, pon[7]));
  findMove(afterPon, ponBest.split(' ')[3]);

  step('lines other than stop, ponderhit, isready and quit wait for a held bestmove, then are carried out');
  for (const [go, release] of [['go infinite', 'stop'], ['go ponder wtime 100000 btime 100000', 'ponderhit']]) {
    const held = 'position startpos moves e2e4';
    eng.send(held);
    eng.send(go);
    const last = (await heldSearch(eng, gameOf(held), go)).pop();
    eng.send('position startpos moves d2d4');
    await eng.expect('info string position waits for stop or ponderhit', `position during ${go}`, o.timeout);
    eng.send('go depth 3');
    await eng.expect('info string go waits for stop or ponderhit', `go during ${go}`, o.timeout);
    await quiet(eng, `lines during ${go}`);
    eng.send(release);
    await eng.expect(`bestmove ${last[7]} ponder ${last[8]}`, `bestmove of ${go} on ${release}`, o.timeout);
    const r = await readSearch(eng, gameOf('position startpos moves d2d4'), `the go that waited for ${release}`);
    if (r.info[1] !== '3') throw new Failure(`the go depth 3 that waited: ${r.info[0]}`);
  }

  step('a long search tells its progress at least once a second: depth, currmove, currmovenumber, nodes, time, nps');
  {
    eng.send('setoption name Use Spare Time value true');
    const long = 'position startpos moves d2d4 d7d5';
    eng.send(long);
    eng.send('go infinite');
    const infos = [];
    let seen = 0;
    while (seen < 2) {
      const l = await eng.line('progress lines of go infinite', o.timeout);
      if (progress(l, gameOf(long), infos, 'go infinite')) { seen++; continue; }
      const info = INFO.exec(l);
      if (!info || Number(info[1]) !== infos.length + 2) throw new Failure(`go infinite: got ${JSON.stringify(l)}`);
      infos.push(info);
      infos.progress = null;
    }
    eng.send('stop');
    await readSearch(eng, gameOf(long), 'go infinite stopped after its progress lines', { infos });
    eng.send('setoption name Use Spare Time value false');
    await quiet(eng, 'the long search');
  }

  step('a FEN the loader refuses: info string, then no position until a good one');
  for (const bad of ['garbage', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', '8/8/8/8/8/8/8/8 w - - 0 1 moves',
    '6k1/8/6Q1/8/8/8/1q6/6K1 w - - 0 1', '']) {
    eng.send('position startpos moves e2e4');
    eng.send(`position fen ${bad}`);
    await eng.expect(/^info string position fen/, `refusal of the FEN ${bad}`, o.timeout);
    for (const go of ['go', 'go depth 3 wtime 1000 btime 1000']) {
      eng.send(go);
      await eng.expect('info string no position', `${go} after the refused FEN ${bad}`, o.timeout);
      await eng.expect('bestmove 0000', `${go} after the refused FEN ${bad}`, o.timeout);
    }
  }
  eng.send('position startpos moves e2e4');
  await goStands(eng, 'position startpos moves e2e4');

  step('illegal and malformed moves in the list: info string naming them, the moves before stand');
  const cases = [
    ['position startpos moves e2e4 e7e5 e1e3 g1f3', 'e1e3', 'position startpos moves e2e4 e7e5'],
    ['position startpos moves d2d4 zz99 e7e5', 'zz99', 'position startpos moves d2d4'],
    ['position startpos moves d2d4 d7d5 d4d5', 'd4d5', 'position startpos moves d2d4 d7d5'],
    ['position startpos moves e2e4q', 'e2e4q', 'position startpos'],
    ['position startpos moves g1f3 e7e5x', 'e7e5x', 'position startpos moves g1f3'],
    ['position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7e8k', 'e7e8k', 'position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1'],
    ['position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7d8r', 'e7d8r', 'position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1'],
  ];
  for (const [sent, word, stands] of cases) {
    eng.send(sent);
    const l = await eng.expect(/^info string /, `refusal of ${word}`, o.timeout);
    if (!l.includes(word)) throw new Failure(`the refusal of ${word} does not name it: ${l}`);
    await goStands(eng, stands);
  }

  step('position without startpos or fen, or with a stray word: info string, nothing played');
  eng.send('position startpos moves e2e4 c7c5');
  for (const bad of ['position', 'position  ', 'position startfen', 'position startpos e2e4', 'position startpos mosse e2e4']) {
    eng.send(bad);
    await eng.expect(/^info string position/, `refusal of ${JSON.stringify(bad)}`, o.timeout);
  }
  await goStands(eng, 'position startpos moves e2e4 c7c5');

  step('go with negative, absurd, missing and unknown values');
  for (const go of ['go wtime -5 btime 99999999999999999999999 depth -3 movetime abc nodes',
    'go movestogo 0 mate -1 searchmoves e2e4 d2d4 winc 5', 'go foo bar', 'go depth']) {
    await goLegal(eng, 'position startpos moves g1f3', go);
  }

  step('an overlong line and a long move list');
  eng.send('a'.repeat(200000));
  await eng.expect('info string line too long (over 65536 characters), ignored', 'overlong line', o.timeout);
  const longList = 'position startpos moves ' + 'g1f3 g8f6 f3g1 f6g8 '.repeat(300) + 'e2e4';
  eng.send(longList);
  await goStands(eng, longList);
  await quiet(eng, 'the long lines');

  step('quit during a long search: the process ends at once, with no bestmove');
  eng.send(LONG);
  eng.send('go');
  eng.send('quit');
  const exit = await eng.waitExit(o.timeout);
  if (exit.code !== 0) throw new Failure(`quit during the search: ended with ${JSON.stringify(exit)}`);
  const rest = eng.lines.filter((l) => l.startsWith('bestmove'));
  if (rest.length) throw new Failure(`quit during the search still printed ${JSON.stringify(rest)}`);
}

// Runs `body` on a program of its own; a failure ends the run with status 1.
async function withOwnProgram(body) {
  try {
    await withProcess([o.uci], body);
  } catch (e) {
    if (!(e instanceof Failure)) throw e;
    process.exit(1);
  }
}

async function expectExitZero(eng, what, timeoutSec = o.timeout) {
  const exit = await eng.waitExit(timeoutSec);
  if (exit.code !== 0) throw new Failure(`${what}: ended with ${JSON.stringify(exit)}`);
}

// The end of the input: what was asked is done, then the process ends with 0.
async function endOfInput() {
  step('end of the input: the search asked for ends, then the process, status 0');
  await withOwnProgram(async (eng) => {
    eng.send('position startpos moves e2e4');
    eng.send('go');
    eng.proc.stdin.end();
    await readSearch(eng, gameOf('position startpos moves e2e4'), 'the search before the end');
    await expectExitZero(eng, 'end of input');
  });
}

// The end of the input while any search runs, a held answer included: the
// search stops, its bestmove goes out and the process ends with 0. Each search
// would run for minutes or for ever; the first info line shows it has begun.
async function endOfInputDuringSearches() {
  step('end of the input during any search: it stops, its bestmove goes out, the process ends');
  for (const [lines, go] of [[[], 'go depth 12'], [['setoption name Use Spare Time value true'], 'go infinite'],
    [[], 'go infinite'], [['setoption name Use Spare Time value true'], 'go ponder wtime 100000 btime 100000'],
    [['setoption name Use Spare Time value true'], 'go movetime 100000']]) {
    const what = `${[...lines, go].join('; ')}, then the end of the input`;
    await withOwnProgram(async (eng) => {
      const position = 'position startpos moves e2e4 e7e5';
      for (const l of [...lines, position, go]) eng.send(l);
      const first = await eng.line(`${what}: the first info line`, o.timeout);
      if (!INFO.test(first)) throw new Failure(`${what}: got ${JSON.stringify(first)}`);
      eng.proc.stdin.end();
      await expectExitZero(eng, what, 5);
      await readSearch(eng, gameOf(position), what, { infos: [INFO.exec(first)] });
    });
  }
}

// "quit" sent with no search under way waits for the lines before it, so a
// script piped in all at once gets its replies.
async function quitInOrder() {
  step('quit after lines sent all at once: their replies first, then status 0');
  await withOwnProgram(async (eng) => {
    for (const line of ['uci', 'position startpos moves e2e4', 'isready', 'quit']) eng.send(line);
    for (const reply of [/^id name /, /^id author /, /^option name Move Overhead /, /^option name Use Spare Time /,
      /^option name Ponder /, /^option name Steady Score /, /^option name UCI_LimitStrength /, /^option name UCI_Elo /,
      /^option name Hash /, /^option name Strong Search /, /^option name MultiPV /, /^uciok$/, /^readyok$/]) {
      await eng.expect(reply, `${reply} before quit`, o.timeout);
    }
    await expectExitZero(eng, 'quit in order');
  });
}

// Whole games against a seeded-random mover that promotes to a rook or a
// bishop whenever it can: every program move and ponder move legal in
// chess.js's position, and in every quiet position (no capture, no check)
// where one side is a rook or more ahead, the score's sign is the material's.
async function gamesAgainstAnUnderpromoter() {
  step('games against a mover that underpromotes: every move legal, the score\'s sign the material\'s');
  const starts = [null, '8/1P4P1/3k4/8/8/3K4/1p4p1/8 w - - 0 1', '4k3/P6P/8/8/8/8/p6p/4K3 w - - 0 1',
    'r3k3/1P3pp1/8/8/8/8/1p3PP1/R3K3 w Qq - 0 1'];
  const rand = rng(20241217);
  let under = 0, signs = 0;
  await withOwnProgram(async (eng) => {
    for (const start of starts) {
      for (const colour of ['w', 'b']) {
        const game = start ? new Chess(start) : new Chess();
        const moves = [];
        const head = `position ${start ? 'fen ' + start : 'startpos'}`;
        eng.send('ucinewgame');
        while (!game.isGameOver() && moves.length < 60) {
          let t;
          if (game.turn() === colour) {
            eng.send(moves.length ? `${head} moves ${moves.join(' ')}` : head);
            eng.send('go depth 5');
            const r = await readSearch(eng, game, `program ${colour} after ${moves.join(' ') || 'no move'} from ${head}`);
            const m = material(game);
            const quietPos = !game.inCheck() && !game.moves({ verbose: true }).some((x) => x.captured);
            if (quietPos && Math.abs(m) >= 5) {
              const score = Number(r.info[3]);
              if (Math.sign(score) !== Math.sign(m)) {
                throw new Failure(`material ${m} for the side to move but ${r.info[0]} in ${game.fen()}`);
              }
              signs++;
            }
            t = r.best;
          } else {
            const all = game.moves({ verbose: true });
            const promos = all.filter((x) => x.promotion === 'r' || x.promotion === 'b');
            const mv = promos.length ? promos[Math.floor(rand() * promos.length)] : all[Math.floor(rand() * all.length)];
            t = mv.from + mv.to + (mv.promotion || '');
            if (promos.length) under++;
          }
          game.move(findMove(game, t, true));
          moves.push(t);
        }
      }
    }
    eng.send('quit');
    await expectExitZero(eng, 'quit after the games');
  });
  console.log(`  ${under} promotions to a rook or a bishop, ${signs} scores checked against the material`);
  if (under < 4 || signs < 10) throw new Failure(`too few cases: ${under} under-promotions, ${signs} scores`);
}

await withOwnProgram(session);
await gamesAgainstAnUnderpromoter();
await endOfInput();
await endOfInputDuringSearches();
await quitInOrder();
console.log(`OK: ${steps} steps`);
