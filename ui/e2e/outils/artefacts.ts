// Screenshots and other outputs kept from test runs, under artefacts/ at the
// repository root (ignored by git).
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

export const DOSSIER_ARTEFACTS = resolve(__dirname, '..', '..', '..', 'artefacts');

/** `nom` may name a subfolder ("documents/liste.pdf"); it is created as needed. */
export function garderArtefact(nom: string, contenu: Buffer | string): string {
  const chemin = join(DOSSIER_ARTEFACTS, nom);
  mkdirSync(dirname(chemin), { recursive: true });
  writeFileSync(chemin, contenu);
  return chemin;
}
