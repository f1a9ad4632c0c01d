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
      case 'mate': r.score = { ...r.score, mate: value === '1' }; break;
      case 'score': r.score = { ...r.score, value: Number(value) }; break;
      default: r[key] = value;  // fen, status, reason, move, error, best, bestSan
    }
  }
  if (op === 'describe' && !r.ok) return { ok: false, index: r.index, reason: r.reason };
  return r;
}
