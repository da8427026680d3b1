// The label a secondary device sends with its joins and logins, shown to the
// owner in the connected-devices table.

const LIBELLES: readonly [RegExp, string][] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iphone|ipad|ios/i, 'iPhone / iPad'],
  [/windows/i, 'Ordinateur Windows'],
  [/mac/i, 'Ordinateur Mac'],
];

/** From the browser's user-agent text; the first match wins. */
export function libelleAppareil(userAgent: string = globalThis.navigator?.userAgent ?? ''): string {
  return LIBELLES.find(([motif]) => motif.test(userAgent))?.[1] ?? 'Navigateur collaborateur';
}
