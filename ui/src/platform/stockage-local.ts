// The one way to Web Storage. Storage can be missing (some embedded views),
// refused (private mode, blocked cookies: even reading the property throws) or
// full (quota): reads then give null and writes return false, never throw, so
// a preference or a draft that cannot be kept never breaks a screen.

export type ZoneStockage = 'local' | 'session';

function zone(z: ZoneStockage): Storage | null {
  try {
    return (z === 'session' ? globalThis.sessionStorage : globalThis.localStorage) ?? null;
  } catch {
    return null;
  }
}

/** The stored text, or null when absent or unreadable. */
export function lireTexte(cle: string, z: ZoneStockage = 'local'): string | null {
  try {
    return zone(z)?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; false when the storage is missing, refused or full (the old value stays). */
export function ecrireTexte(cle: string, valeur: string, z: ZoneStockage = 'local'): boolean {
  const s = zone(z);
  if (!s) return false;
  try {
    s.setItem(cle, valeur);
    return true;
  } catch {
    return false;
  }
}

export function effacerCle(cle: string, z: ZoneStockage = 'local'): boolean {
  const s = zone(z);
  if (!s) return false;
  try {
    s.removeItem(cle);
    return true;
  } catch {
    return false;
  }
}

/** The parsed value, or null when absent, unreadable or not JSON; callers check its shape. */
export function lireJson(cle: string, z: ZoneStockage = 'local'): unknown {
  const texte = lireTexte(cle, z);
  if (texte === null) return null;
  try {
    return JSON.parse(texte);
  } catch {
    return null;
  }
}

/** Stores the value as JSON; false when it cannot be written or serialised. */
export function ecrireJson(cle: string, valeur: unknown, z: ZoneStockage = 'local'): boolean {
  let texte: string;
  try {
    texte = JSON.stringify(valeur);
  } catch {
    return false;
  }
  return ecrireTexte(cle, texte, z);
}
