import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { hexEnOctets, octetsEnHex } from './identifiants';
import { pbkdf2Secours } from './pbkdf2';

// The fallback's slicing is checked on a simulated clock: each iteration
// advances it by what the engine's current tier would cost, so the test sees
// exactly how long the page would be held between two yields.
const simulation = vi.hoisted(() => ({
  horloge: 0,
  coutMs: (() => 0) as (iteration: number) => number,
  fait: 0,
  cessions: [] as number[],
}));

vi.mock('./sha256-deroule', async (original) => {
  const vrai = await original<typeof import('./sha256-deroule')>();
  return {
    ...vrai,
    iterer: (...args: Parameters<typeof vrai.iterer>) => {
      for (let k = 0; k < args[5]; k++) simulation.horloge += simulation.coutMs(simulation.fait + k);
      simulation.fait += args[5];
      vrai.iterer(...args);
    },
  };
});

vi.mock('../platform/ceder', () => ({
  cederLaMain: async () => {
    simulation.cessions.push(simulation.horloge);
  },
}));

const SEL = hexEnOctets('00ff10a0b1c2d3e4f5061728394a5b6c');
const SECRET = new TextEncoder().encode('042137');

/** Longest stretch of simulated time between two yields (or the start and the end). */
function plusLongueTranche(fin: number): number {
  const bornes = [0, ...simulation.cessions, fin];
  return Math.max(...bornes.slice(1).map((b, i) => b - bornes[i]));
}

describe('fallback slices', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    Object.assign(simulation, { horloge: 0, fait: 0, cessions: [] });
  });

  it.each([
    // [case, cost of one iteration in ms by iteration number]
    ['slow first tier (2 ms an iteration for 300, then optimised)', (i: number) => (i < 300 ? 2 : 0.0004)],
    ['middle tier (0.05 ms) then optimised', (i: number) => (i < 3000 ? 0.05 : 0.0004)],
    ['optimised from the start', () => 0.0004],
    ['slow device throughout (0.03 ms an iteration)', () => 0.03],
  ])('never holds the page much past a slice: %s', async (_cas, cout) => {
    simulation.coutMs = cout;
    vi.spyOn(performance, 'now').mockImplementation(() => simulation.horloge);
    const iterations = 20_000;
    const cle = await pbkdf2Secours(SECRET, SEL, iterations, { tranchMs: 12 });

    expect(octetsEnHex(cle)).toBe(pbkdf2Sync(SECRET, SEL, iterations, 32, 'sha256').toString('hex'));
    expect(simulation.fait).toBe(iterations - 1);
    // A slice ends at the first look at the clock past 12 ms; a batch grows
    // only while it takes under 1 ms, so it overshoots by at most about 2 ms.
    expect(plusLongueTranche(simulation.horloge)).toBeLessThanOrEqual(14);
  });

  it('after a slowdown mid-way, only the slice it lands in runs long', async () => {
    // Fast, then 300 iterations at 0.5 ms each (the engine dropped back to a
    // slow tier), then fast again.
    simulation.coutMs = (i) => (i >= 8000 && i < 8300 ? 0.5 : 0.0004);
    vi.spyOn(performance, 'now').mockImplementation(() => simulation.horloge);
    await pbkdf2Secours(SECRET, SEL, 20_000, { tranchMs: 12 });
    const bornes = [0, ...simulation.cessions, simulation.horloge];
    const longues = bornes.slice(1).filter((b, i) => b - bornes[i] > 14);
    expect(longues).toHaveLength(1);
  });

  it('reaches large batches once the compression is fast (few looks at the clock)', async () => {
    simulation.coutMs = () => 0.0004;
    const lecture = vi.spyOn(performance, 'now').mockImplementation(() => simulation.horloge);
    await pbkdf2Secours(SECRET, SEL, 100_000, { tranchMs: 12 });
    // Batches double from 1 to 512: about 200 batches for 100 000 iterations.
    expect(lecture.mock.calls.length).toBeLessThan(400);
  });
});
