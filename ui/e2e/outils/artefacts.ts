// Screenshots and other outputs kept from test runs, under artefacts/ at the
// repository root (ignored by git).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

export const DOSSIER_ARTEFACTS = resolve(__dirname, '..', '..', '..', 'artefacts');

export function garderArtefact(nom: string, contenu: Buffer | string): string {
  mkdirSync(DOSSIER_ARTEFACTS, { recursive: true });
  const chemin = join(DOSSIER_ARTEFACTS, nom);
  writeFileSync(chemin, contenu);
  return chemin;
}
