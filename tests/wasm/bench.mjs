#!/usr/bin/env node
// The WebAssembly tevra-bench under node searches as the native one does.
//
//   node bench.mjs --native BIN --wasm tevra-bench.js --suite FILE [--signature N]
//
// Both benches run on the suite, one after the other; their reports, the
// times taken out, must be the same line for line (depth, phase, moves made,
// the root moves with their values, the total and the signature), and the
// signature the one given. The times and their ratio are printed, not judged.
import { spawnSync } from 'node:child_process';
import { parseArgs } from '../uci/processo.mjs';

const USAGE = 'node bench.mjs --native BIN --wasm JS --suite FILE [--signature N]';
const o = parseArgs(process.argv.slice(2), { native: '', wasm: '', suite: '', signature: '' }, USAGE);
if (!o.native || !o.wasm || !o.suite) { console.error(`usage: ${USAGE}`); process.exit(2); }

function run(what, command, args) {
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.status !== 0) {
    console.log(`FAIL: the ${what} bench ended with ${r.status ?? r.signal}: ${r.stderr}`);
    process.exit(1);
  }
  const lines = r.stdout.trimEnd().split('\n');
  const total = /^total moves \d+ time ([0-9.]+) s .* signature (\d+)$/.exec(lines.at(-1));
  if (!total) {
    console.log(`FAIL: the ${what} bench's last line is no total: ${lines.at(-1)}`);
    process.exit(1);
  }
  const timeless = lines.map((l) => l.replace(/ time +[0-9.]+ ms/, '').replace(/ time [0-9.]+ s moves\/s \d+/, ''));
  return { lines: timeless, seconds: Number(total[1]), signature: total[2] };
}

const native = run('native', o.native, [o.suite]);
const wasm = run('WebAssembly', process.execPath, [o.wasm, o.suite]);
let failed = false;
for (let i = 0; i < Math.max(native.lines.length, wasm.lines.length); i++) {
  if (native.lines[i] !== wasm.lines[i]) {
    console.log(`FAIL: line ${i + 1} differs\n  native: ${native.lines[i]}\n  wasm:   ${wasm.lines[i]}`);
    failed = true;
  }
}
if (o.signature && wasm.signature !== o.signature) {
  console.log(`FAIL: signature ${wasm.signature}, expected ${o.signature}`);
  failed = true;
}
console.log(`native ${native.seconds.toFixed(3)} s, WebAssembly ${wasm.seconds.toFixed(3)} s: ` +
  `${(wasm.seconds / native.seconds).toFixed(2)} times (${native.lines.length - 1} searches, signature ${wasm.signature})`);
if (failed) process.exit(1);
console.log('OK: the same searches');
