import type { Cadence } from './cadence';

// JSON indented with two spaces, the text JSON.stringify(valeur, null, 2)
// gives, emitted in pieces: the outer containers are walked here (yielding
// between slices), deeper values go through JSON.stringify one by one.

const estObjetSimple = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v) && typeof (v as { toJSON?: unknown }).toJSON !== 'function';

export async function emettreJsonIndente(
  valeur: unknown,
  niveauxDecoupes: number,
  emettre: (morceau: string) => void,
  cadence: Cadence,
  retrait = '',
): Promise<void> {
  if (niveauxDecoupes <= 0 || !(Array.isArray(valeur) || estObjetSimple(valeur))) {
    const texte = JSON.stringify(valeur, null, 2) ?? 'null';
    emettre(retrait ? texte.replace(/\n/g, `\n${retrait}`) : texte);
    return;
  }
  const interieur = `${retrait}  `;
  const membres: [string | null, unknown][] = Array.isArray(valeur)
    ? valeur.map((v) => [null, v])
    : Object.entries(valeur).filter(([, v]) => v !== undefined && typeof v !== 'function' && typeof v !== 'symbol');
  const [ouvre, ferme] = Array.isArray(valeur) ? ['[', ']'] : ['{', '}'];
  if (membres.length === 0) {
    emettre(ouvre + ferme);
    return;
  }
  emettre(`${ouvre}\n`);
  for (let i = 0; i < membres.length; i++) {
    const [cle, v] = membres[i];
    emettre(cle === null ? interieur : `${interieur}${JSON.stringify(cle)}: `);
    const element = cle === null && (v === undefined || typeof v === 'function' || typeof v === 'symbol') ? null : v;
    await emettreJsonIndente(element, niveauxDecoupes - 1, emettre, cadence, interieur);
    emettre(i < membres.length - 1 ? ',\n' : '\n');
    if ((i & 63) === 63) await cadence.siBesoin();
  }
  emettre(retrait + ferme);
}
