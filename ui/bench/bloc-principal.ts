// Longest main-thread block while some work runs: a heartbeat posts itself
// through a message channel (no timer clamp) and keeps the largest gap
// between two beats. Shared by the bundled benchmark scenarios.

export async function blocLePlusLong(f: () => Promise<unknown>): Promise<number> {
  const canal = new MessageChannel();
  let dernier = performance.now();
  let max = 0;
  let actif = true;
  canal.port1.onmessage = () => {
    const t = performance.now();
    max = Math.max(max, t - dernier);
    dernier = t;
    if (actif) canal.port2.postMessage(null);
  };
  canal.port2.postMessage(null);
  await f();
  actif = false;
  max = Math.max(max, performance.now() - dernier);
  canal.port1.close();
  return max;
}
