// The analysis of a game over the engine's calls: every position valued by
// the strong search under a fixed budget of nodes, so that a game gets the
// same values on every machine and at any load. Shared by the worker and the
// tests under node.
import { readAnswer } from './answer.js';

// About a second a position or less in the browser (see README).
export const ANALYSIS_NODES = 150000;

// `engine` has the emscripten module's ccall; `fen` and `moves` are as the
// worker hands them (moves one a line). The last position is searched first:
// the table then carries what the end of the game showed back to its start.
export function analyseGame(engine, fen, moves, onProgress = () => {}, nodes = ANALYSIS_NODES) {
  const ask = (name, types, args) => {
    const r = readAnswer('analyse', engine.ccall(name, 'string', types, args));
    if (r.error) throw new Error(r.error);
    return r;
  };
  const { total } = ask('tevra_analyse_begin', ['string', 'string'], [fen, moves]);
  const positions = new Array(total);
  for (let ply = total - 1; ply >= 0; ply--) {
    const r = ask('tevra_analyse_position', ['number', 'number'], [ply, nodes]);
    positions[ply] = { ply: r.ply, status: r.status, score: r.score, best: r.best ?? null, bestSan: r.bestSan ?? null };
    onProgress({ done: total - ply, total });
  }
  return { positions, nodes };
}
