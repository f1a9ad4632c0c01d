// The engine's answers (lines "key value", see src/wasm/engine.cpp) as the
// objects of the client's API. Shared by the worker and the tests under node.

function lines(text) {
  const out = [];
  for (const line of text.split('\n')) {
    if (!line) continue;
    const space = line.indexOf(' ');
    out.push(space < 0 ? [line, ''] : [line.slice(0, space), line.slice(space + 1)]);
  }
  return out;
}

export function readAnswer(op, text) {
  const r = {};
  if (op === 'describe') {
    r.legal = [];
    r.sans = [];
  }
  for (const [key, value] of lines(text)) {
    switch (key) {
      case 'ok': case 'whiteToMove': case 'inCheck': r[key] = value === '1'; break;
      case 'index': case 'halfmove': case 'fullmove': case 'depth': case 'value': case 'ms': r[key] = Number(value); break;
      case 'total': case 'ply': r[key] = Number(value); break;
      case 'legal': {
        const [move, san] = value.split(' ');
        r.legal.push({ move, san });
        break;
      }
      case 'san': if (op === 'describe') r.sans.push(value); else r.san = value; break;
      case 'level': case 'programDepth': r[key] = Number(value); break;
      case 'mate': r.score = { ...r.score, mate: value === '1' }; break;
      case 'score': r.score = { ...r.score, value: Number(value) }; break;
      default: r[key] = value;  // fen, status, reason, move, error, best, bestSan
    }
  }
  if (op === 'describe' && !r.ok) return { ok: false, index: r.index, reason: r.reason };
  return r;
}

// The ladder (tevra_levels): [{ number, elo, own, minMillis }], weakest first.
export function readLevels(text) {
  return lines(text).filter(([key]) => key === 'level').map(([, value]) => {
    const [number, elo, own, minMillis] = value.split(' ');
    return { number: Number(number), elo: Number(elo), own: own === '1', minMillis: Number(minMillis) };
  });
}

// Whether each side could mate (tevra_mating): { white, black }, or { error }.
export function readMating(text) {
  const [key, value = ''] = lines(text)[0] ?? [];
  if (key !== 'mating') return { error: value || 'no answer' };
  const [white, black] = value.split(' ');
  return { white: white === '1', black: black === '1' };
}
