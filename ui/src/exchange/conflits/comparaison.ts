import { CHAMPS_META } from '../../core/types-base';
import { moduleParTable } from '../../core/modules/liste-modules';
import { versionDe, type Conflit, type SourceConflit } from './conflit';

// What the conflict dialog shows: pure, so the texts are tested without a DOM.

export const titreConflits = (n: number): string => `Conflit de synchronisation (${n} restant${n > 1 ? 's' : ''})`;

export const nomModuleDeTable = (table: string): string => moduleParTable(table)?.nom ?? table;

export const badgeSource = (source: SourceConflit): string =>
  source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';

export const enteteLocale = (c: Conflit): string => `Ma version locale (v${versionDe(c.local)})`;
export const enteteDistante = (c: Conflit): string => `Version distante / Maître (v${versionDe(c.distant)})`;

export function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return '—';
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  return JSON.stringify(v) ?? '—';
}

export interface LigneComparaison {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

const META = new Set<string>(CHAMPS_META);

/** One row per field of either version (local order first), metadata left out. */
export function lignesComparaison(c: Conflit): LigneComparaison[] {
  const local = (c.local ?? {}) as Record<string, unknown>;
  const distant = (c.distant ?? {}) as Record<string, unknown>;
  const champs = moduleParTable(c.table)?.champs ?? [];
  const cles = [...Object.keys(local), ...Object.keys(distant).filter((k) => !Object.hasOwn(local, k))];
  return cles
    .filter((k) => !META.has(k))
    .map((cle) => {
      const l = texteValeur(local[cle]);
      const d = texteValeur(distant[cle]);
      return { cle, libelle: champs.find((ch) => ch.cle === cle)?.libelle ?? cle, local: l, distant: d, differe: l !== d };
    });
}
