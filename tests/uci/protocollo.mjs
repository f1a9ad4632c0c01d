#!/usr/bin/env node
// The UCI dialogue of tevra-uci, step by step: the handshake, ignored and
// unknown commands, bestmoves checked legal with chess.js, "readyok" while a
// long search runs, "go infinite" / "go ponder" held until "stop" /
// "ponderhit", bad input of every kind, "quit" during a search, the end of
// the input.
//
//   node protocollo.mjs --uci BIN [--timeout SEC]
import { Failure, findMove, loadChess, parseArgs, withProcess } from './processo.mjs';

const USAGE = 'node protocollo.mjs --uci BIN [--timeout SEC]';
const o = parseArgs(process.argv.slice(2), { uci: '', timeout: 120 }, USAGE);
if (!o.uci) { console.error(`usage: ${USAGE}`); process.exit(2); }
const Chess = await loadChess();

const INFO = /^info depth (\d+) score (cp|mate) (-?\d+) nodes (\d+) time (\d+) nps (\d+) pv (\S+)$/;
// A position whose search (depth 6) makes over a million moves: a third of a
// second or more, against a reader thread that answers in microseconds.
const LONG = 'position startpos moves e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6';

let steps = 0;
function step(name) { steps++; console.log(`- ${name}`); }

// chess.js game for a "position" line.
function gameOf(position) {
  const m = /^position (?:startpos|fen (.*?))(?: moves (.*))?$/.exec(position);
  const game = m[1] ? new Chess(m[1]) : new Chess();
  for (const t of (m[2] || '').split(' ').filter(Boolean)) game.move(findMove(game, t));
  return game;
}

// "go" on the position: an info line, then a legal bestmove named by its pv.
async function goLegal(eng, position, go = 'go') {
  eng.send(position);
  eng.send(go);
  const game = gameOf(position);
  const info = INFO.exec(await eng.expect(INFO, `info line for ${go} on ${position}`, o.timeout));
  const best = (await eng.expect(/^bestmove \S+$/, `bestmove for ${go} on ${position}`, o.timeout)).split(' ')[1];
  findMove(game, best);
  if (info[7] !== best) throw new Failure(`pv ${info[7]} but bestmove ${best}`);
  return { best, info };
}

// "go" alone: a legal move in the position that `stands` sets.
async function goStands(eng, stands) {
  eng.send('go');
  const info = INFO.exec(await eng.expect(INFO, `info line of go on ${stands.slice(0, 100)}`, o.timeout));
  await eng.expect(`bestmove ${info[7]}`, `bestmove of go on ${stands.slice(0, 100)}`, o.timeout);
  findMove(gameOf(stands), info[7]);
}

// Nothing else came: the next line is the answer to "isready".
async function quiet(eng, what) {
  eng.send('isready');
  await eng.expect('readyok', `nothing but readyok after ${what}`, o.timeout);
}

async function session(eng) {
  step('uci: name, author, no options, uciok; isready');
  eng.send('uci');
  await eng.expect('id name TEVRA 05/12/2004', 'uci', o.timeout);
  await eng.expect('id author Lurandi', 'uci', o.timeout);
  await eng.expect('uciok', 'uci', o.timeout);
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
  r = await goLegal(eng, 'position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1');
  if (r.best !== 'e7e8q') throw new Failure(`promotion: bestmove ${r.best}, expected e7e8q`);
  eng.send('position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3');
  eng.send('go');
  await eng.expect('bestmove 0000', 'go when checkmated', o.timeout);
  eng.send('position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1');
  eng.send('go');
  await eng.expect('bestmove 0000', 'go when stalemated', o.timeout);

  step('readyok at once while a long search runs');
  eng.send(LONG);
  eng.send('go');
  eng.send('isready');
  await eng.expect('readyok', 'isready during the search (before its info line)', o.timeout);
  const longInfo = await eng.expect(INFO, 'info line of the long search', o.timeout);
  await eng.expect(`bestmove ${INFO.exec(longInfo)[7]}`, 'bestmove of the long search', o.timeout);
  findMove(gameOf(LONG), INFO.exec(longInfo)[7]);

  step('go infinite: bestmove only on stop; a second stop does nothing');
  eng.send('position startpos moves e2e4');
  eng.send('go infinite');
  const inf = INFO.exec(await eng.expect(INFO, 'info line of go infinite', o.timeout));
  const early = await eng.line('go infinite before stop', 0.5, true);
  if (early !== null) throw new Failure(`go infinite answered ${JSON.stringify(early)} before stop`);
  await quiet(eng, 'go infinite (isready does not release the bestmove)');
  eng.send('stop');
  await eng.expect(`bestmove ${inf[7]}`, 'bestmove on stop', o.timeout);
  findMove(gameOf('position startpos moves e2e4'), inf[7]);
  eng.send('stop');
  await quiet(eng, 'a second stop');

  step('go ponder: bestmove on ponderhit');
  eng.send('position startpos moves e2e4 e7e5');
  eng.send('go ponder wtime 1000 btime 1000');
  const pon = INFO.exec(await eng.expect(INFO, 'info line of go ponder', o.timeout));
  eng.send('ponderhit');
  await eng.expect(`bestmove ${pon[7]}`, 'bestmove on ponderhit', o.timeout);

  step('a FEN the loader refuses: info string, the position stays');
  eng.send('position startpos moves e2e4');
  for (const bad of ['garbage', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', '8/8/8/8/8/8/8/8 w - - 0 1 moves']) {
    eng.send(`position fen ${bad}`);
    await eng.expect(/^info string position fen/, `refusal of the FEN ${bad}`, o.timeout);
  }
  eng.send('position fen');
  await eng.expect(/^info string position fen/, 'position fen without a FEN', o.timeout);
  await goStands(eng, 'position startpos moves e2e4');

  step('illegal and malformed moves in the list: info string naming them, the moves before stand');
  const cases = [
    ['position startpos moves e2e4 e7e5 e1e3 g1f3', 'e1e3', 'position startpos moves e2e4 e7e5'],
    ['position startpos moves d2d4 zz99 e7e5', 'zz99', 'position startpos moves d2d4'],
    ['position startpos moves d2d4 d7d5 d4d5', 'd4d5', 'position startpos moves d2d4 d7d5'],
    ['position startpos moves e2e4q', 'e2e4q', 'position startpos'],
    ['position startpos moves g1f3 e7e5x', 'e7e5x', 'position startpos moves g1f3'],
    ['position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1 moves e7e8r', 'e7e8r', 'position fen 8/4P3/8/8/8/8/k7/7K w - - 0 1'],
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
  await eng.expect(/^info string line too long/, 'overlong line', o.timeout);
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

async function expectExitZero(eng, what) {
  const exit = await eng.waitExit(o.timeout);
  if (exit.code !== 0) throw new Failure(`${what}: ended with ${JSON.stringify(exit)}`);
}

// The end of the input: what was asked is done, then the process ends with 0.
async function endOfInput() {
  step('end of the input: the search asked for ends, then the process, status 0');
  await withOwnProgram(async (eng) => {
    eng.send('position startpos moves e2e4');
    eng.send('go');
    eng.proc.stdin.end();
    await eng.expect(INFO, 'info line before the end', o.timeout);
    await eng.expect(/^bestmove \S+$/, 'bestmove before the end', o.timeout);
    await expectExitZero(eng, 'end of input');
  });
}

// "quit" sent with no search under way waits for the lines before it, so a
// script piped in all at once gets its replies.
async function quitInOrder() {
  step('quit after lines sent all at once: their replies first, then status 0');
  await withOwnProgram(async (eng) => {
    for (const line of ['uci', 'position startpos moves e2e4', 'isready', 'quit']) eng.send(line);
    for (const reply of [/^id name /, /^id author /, /^uciok$/, /^readyok$/]) {
      await eng.expect(reply, `${reply} before quit`, o.timeout);
    }
    await expectExitZero(eng, 'quit in order');
  });
}

await withOwnProgram(session);
await endOfInput();
await quitInOrder();
console.log(`OK: ${steps} steps`);
