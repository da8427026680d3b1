// Copies the interface's icons from the open icon set under their French
// names into public/icones/. Several candidates per name: the set renames an
// icon now and then, and the first one present wins.
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const source = join(dirname(require.resolve('lucide-static/package.json')), 'icons');
const cible = join(ici, '..', 'public', 'icones');

export const ICONES = {
  accueil: ['house', 'home'],
  aide: ['circle-question-mark', 'circle-help', 'help-circle'],
  ajouter: ['plus'],
  alerte: ['triangle-alert', 'alert-triangle'],
  annuler: ['undo-2'],
  apercu: ['eye'],
  archive: ['archive'],
  balance: ['scale'],
  banque: ['landmark'],
  billet: ['banknote'],
  'bouton-plus': ['circle-plus', 'plus-circle'],
  cadenas: ['lock'],
  calendrier: ['calendar'],
  camion: ['truck'],
  carte: ['credit-card'],
  categorie: ['tag'],
  certificat: ['award'],
  check: ['check'],
  'chevron-bas': ['chevron-down'],
  'chevron-droite': ['chevron-right'],
  'chevron-gauche': ['chevron-left'],
  cle: ['key-round', 'key'],
  client: ['user'],
  cloche: ['bell'],
  'code-qr': ['qr-code'],
  colis: ['package'],
  compte: ['circle-user', 'user-circle'],
  copier: ['copy'],
  corbeille: ['trash-2'],
  crayon: ['pencil'],
  dashboard: ['layout-dashboard'],
  deconnexion: ['log-out'],
  diplome: ['graduation-cap'],
  document: ['file-text'],
  dossier: ['folder'],
  entrepot: ['warehouse'],
  equipe: ['users'],
  exporter: ['download'],
  facture: ['receipt'],
  fermer: ['x'],
  filtre: ['funnel', 'filter'],
  formation: ['book-open'],
  horloge: ['clock'],
  importer: ['upload'],
  imprimer: ['printer'],
  info: ['info'],
  inventaire: ['clipboard-list'],
  journal: ['scroll-text'],
  liste: ['list'],
  menu: ['menu'],
  'mode-clair': ['sun'],
  'mode-sombre': ['moon'],
  paiement: ['wallet'],
  parametres: ['settings'],
  partage: ['share-2'],
  recherche: ['search'],
};

mkdirSync(cible, { recursive: true });
const absents = [];
for (const [nom, candidats] of Object.entries(ICONES)) {
  const trouve = candidats.map((c) => join(source, `${c}.svg`)).find((f) => existsSync(f));
  if (trouve) copyFileSync(trouve, join(cible, `${nom}.svg`));
  else absents.push(nom);
}
if (absents.length) {
  console.error(`Icônes introuvables dans le jeu d'icônes : ${absents.join(', ')}`);
  process.exit(1);
}
