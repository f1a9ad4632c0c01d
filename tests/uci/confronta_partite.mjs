#!/usr/bin/env node
// The same games through both front ends must choose the same moves.
//
//   node confronta_partite.mjs --tevra BIN --uci BIN [--seed S] [--plies N]
//                              [--date DATE] [--timeout SEC]
//
// First tevra's xboard dialogue plays two games in one process against
// seeded-random legal moves: the program white ("new", "go"), then black
// ("new", the opponent's first move). Then tevra-uci plays the same two games
// in one process, the way a GUI drives it: "position startpos moves ..." with
// the whole game before every "go" (generous limits of every kind, which must
// change nothing), "ucinewgame" before the first game only (the second starts
// by its position alone), now and then the same position twice, "isready" in
// between, "go infinite" ended by "stop". Every bestmove must be the xboard
// game's move, also "0000" when the program is mated or stalemated, and the
// last info line must name it and the depth the program searched. Both run
// under faketime at the same frozen date, so the random pick among equal
// moves repeats.
import { spawnSync } from 'node:child_process';
import { enterXboard, Failure, findMove, loadChess, parseArgs, rng, withProcess, xboardGame } from './processo.mjs';

const USAGE = 'node confronta_partite.mjs --tevra BIN --uci BIN [--seed S] [--plies N] [--date DATE] [--timeout SEC]';
const o = parseArgs(process.argv.slice(2),
  { tevra: '', uci: '', seed: 1, plies: 40, date: '2024-03-01 12:00:00', timeout: 120 }, USAGE);
if (!o.tevra || !o.uci) { console.error(`usage: ${USAGE}`); process.exit(2); }
const Chess = await loadChess();
if (spawnSync('faketime', ['-f', o.date, 'true']).status !== 0) {
  console.log('FAIL: faketime is not installed: run ./run-tests.sh once (it installs it)');
  process.exit(1);
}

const INFO = /^info depth (\d+) score (cp|mate) (-?\d+) nodes (\d+) time (\d+) nps (\d+) pv (\S+)(?: (\S+))?$/;
// A depth that runs long (a slow build, a busy machine) tells its progress.
const PROGRESS = /^info depth \d+ currmove \S+ currmovenumber \d+ nodes \d+ time \d+ nps \d+$/;
const GO = ['go wtime 300000 btime 300000 winc 0 binc 0', 'go movetime 600000', 'go nodes 4000000000',
  'go wtime 900000 btime 900000 movestogo 40', 'go infinite', 'go mate 2', 'go',
  'go btime 600000 wtime 600000 binc 1000 winc 1000'];

// The program's depth schedule: by the material of both sides (queen 8192,
// rook 4096, bishop and knight 2432, pawn 1024, king 1) and, in the opening,
// by the half-moves played.
function ownDepth(moves) {
  const game = new Chess();
  for (const t of moves) game.move(findMove(game, t));
  const value = { q: 8192, r: 4096, b: 2432, n: 2432, p: 1024, k: 1 };
  let material = 0;
  for (const row of game.board()) for (const sq of row) if (sq) material += value[sq.type];
  if (material < 19000) return 8;
  if (material < 35000) return 7;
  return moves.length < 2 ? 5 : 6;
}

async function reference() {
  return withProcess([o.tevra, { faketime: o.date }], async (eng) => {
    await enterXboard(eng, o.timeout);
    const rand = rng(o.seed);
    const limits = { plies: o.plies, timeout: o.timeout };
    const games = [await xboardGame(eng, Chess, 'w', rand, limits), await xboardGame(eng, Chess, 'b', rand, limits)];
    eng.send('quit');
    await eng.waitExit(o.timeout);
    return games;
  });
}

async function replayUci(games) {
  let compared = 0;
  let k = 0;
  return withProcess([o.uci, { faketime: o.date }], async (eng) => {
    eng.send('uci');
    await eng.expect('id name TEVRA 05/12/2004', 'answer to uci', o.timeout);
    await eng.expect('id author Lurandi', 'answer to uci', o.timeout);
    let l;
    while (/^option name /.test(l = await eng.line('answer to uci', o.timeout)));
    if (l !== 'uciok') throw new Failure(`answer to uci: got ${JSON.stringify(l)}, expected "uciok"`);
    for (const [g, rec] of games.entries()) {
      if (g === 0) eng.send('ucinewgame');
      eng.send('isready');
      await eng.expect('readyok', 'answer to isready', o.timeout);
      const colour = rec.colour;
      const total = rec.moves.length + (rec.noMove ? 1 : 0);
      for (let i = 0; i < total; i++) {
        const programs = (i % 2 === 0) === (colour === 'w');
        if (!programs) continue;
        const position = `position startpos${i ? ' moves ' + rec.moves.slice(0, i).join(' ') : ''}`;
        eng.send(position);
        if (k % 5 === 4) eng.send(position);  // the same again: nothing more is played
        if (k % 3 === 1) {
          eng.send('isready');
          await eng.expect('readyok', 'answer to isready', o.timeout);
        }
        const go = GO[k++ % GO.length];
        eng.send(go);
        const expected = i < rec.moves.length ? rec.moves[i] : '0000';
        const where = `game ${g + 1}, ply ${i + 1} (after ${rec.moves.slice(0, i).join(' ') || 'no move'})`;
        let last = null;
        if (expected !== '0000') {
          // One info line per depth, from 2 up to the program's own.
          const own = ownDepth(rec.moves.slice(0, i));
          for (let depth = 2; depth <= own; depth++) {
            let l;
            while (PROGRESS.test(l = await eng.line(`info line of depth ${depth} at ${where}`, o.timeout)));
            last = INFO.exec(l);
            if (!last) throw new Failure(`${where}: got ${JSON.stringify(l)}, expected the info line of depth ${depth}`);
            if (Number(last[1]) !== depth) throw new Failure(`${where}: info line of depth ${last[1]}, expected ${depth}`);
          }
          if (last[7] !== expected) throw new Failure(`${where}: the last info line's pv ${last[7]} differs from the xboard move ${expected}`);
        }
        if (go === 'go infinite') eng.send('stop');
        const best = await eng.expect(new RegExp(`^bestmove ${expected}( ponder \\S+)?$`),
          `bestmove at ${where}, the xboard dialogue played ${expected}`, o.timeout);
        if (last && last[8] && !best.endsWith(` ponder ${last[8]}`)) throw new Failure(`${where}: the ponder move is not the pv's reply: ${best}`);
        compared++;
      }
    }
    eng.send('quit');
    const exit = await eng.waitExit(o.timeout);
    if (exit.code !== 0) throw new Failure(`tevra-uci ended with ${JSON.stringify(exit)} after quit`);
    return compared;
  });
}

try {
  const games = await reference();
  for (const [g, rec] of games.entries()) {
    console.log(`game ${g + 1}, program ${rec.colour === 'w' ? 'white' : 'black'}: ${rec.moves.length} plies` +
      `${rec.noMove ? ', then the program has no legal move' : ''}`);
    console.log(`  ${rec.moves.join(' ')}`);
  }
  const n = await replayUci(games);
  console.log(`OK: ${n} program moves of tevra-uci equal to the xboard dialogue's (seed ${o.seed})`);
} catch (e) {
  if (!(e instanceof Failure)) throw e;
  process.exit(1);
}
