// Median of a run of timings, shared by the Node runners and the bundled pages.
export const mediane = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length / 2)];
