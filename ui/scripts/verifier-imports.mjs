// Fails when an import in src/ runs against the layers: the shell (app/) on top,
// the features below it, the data layer (core/) below them, and the kit (ui/,
// platform/) at the bottom. A folder imports only folders below it or its own
// files (core/ only platform/); features do not import one another except
// through the edges listed here, each with its reason. core/ and platform/
// never import React.
//
//   node scripts/verifier-imports.mjs [folder]     (default: src)
import { readFileSync, readdirSync, existsSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const RANGS = {
  app: 3,
  modules: 2,
  documents: 2,
  access: 2,
  exchange: 2,
  lan: 2,
  training: 2,
  core: 1,
  ui: 0.5,
  platform: 0,
};

/** Folder-to-folder edges between features, and file-to-file exceptions. */
export const EXCEPTIONS = [
  {
    de: 'training',
    vers: 'documents/pdf/moteur-pdf.ts',
    raison: 'certificates and diplomas are drawn by the same lazily loaded PDF engine as every document',
  },
  {
    de: 'modules',
    vers: 'documents',
    raison: "the module screen offers its records' documents and shares their table alignment preferences",
  },
  {
    de: 'lan',
    vers: 'access/identifiants.ts',
    raison: 'a secondary device checks and derives the login secrets in the format of the accounts it signs in to',
  },
  {
    de: 'documents/documents-module.test.tsx',
    vers: 'modules/ecran-module/ecran-module.tsx',
    raison: 'the documents are exercised through the module screen that hosts them',
  },
];

/** Folders that must stay free of React (plain logic the tests call directly). */
const SANS_REACT = new Set(['core', 'platform']);

const EXTENSIONS = ['', '.ts', '.tsx', '.mts', '.mjs', '.js', '/index.ts', '/index.tsx'];
const IMPORTS = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|@import\s+|\bvi\.mock\(\s*)['"]([^'"]+)['"]/g;

function lister(dossier) {
  return readdirSync(dossier, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? lister(join(dossier, e.name)) : /\.(tsx?|css)$/.test(e.name) ? [join(dossier, e.name)] : [],
  );
}

function resoudre(base) {
  for (const ext of EXTENSIONS) {
    const f = base + ext;
    if (existsSync(f) && statSync(f).isFile()) return f;
  }
  return base;
}

const dossierDe = (chemin) => (chemin.includes('/') ? chemin.split('/')[0] : null);

function exception(de, vers) {
  return EXCEPTIONS.find((x) => (x.de === de || x.de === dossierDe(de)) && (x.vers === vers || x.vers === dossierDe(vers)));
}

/** Why `de` may not import `vers` (paths relative to the source folder), or null. */
export function refus(de, vers) {
  const a = dossierDe(de);
  const b = dossierDe(vers);
  // Root files (entry point, test set-up, global styles) sit above everything.
  if (a === null || a === b) return null;
  if (b === null) return 'only the entry point imports the root files';
  if (!(a in RANGS) || !(b in RANGS)) return `unknown folder ${!(a in RANGS) ? a : b}/: give it a layer`;
  // The kit's components are React; the data layer stays free of it.
  if (a === 'core' && b === 'ui') return 'core/ imports only platform/ (ui/ is React)';
  if (RANGS[b] < RANGS[a] || exception(de, vers)) return null;
  if (b === 'app') return 'nothing imports the shell (app/)';
  if (RANGS[a] === RANGS[b]) return `features do not import one another (${a}/ → ${b}/)`;
  return `${a}/ sits below ${b}/`;
}

/** Every refused import under `racine`, as readable lines. */
export function verifier(racine) {
  const fautes = [];
  for (const fichier of lister(racine)) {
    const de = relative(racine, fichier).split(sep).join('/');
    const texte = readFileSync(fichier, 'utf8');
    for (const m of texte.matchAll(IMPORTS)) {
      const cheminImporte = m[1];
      const ligne = texte.slice(0, m.index).split('\n').length;
      if (cheminImporte.startsWith('.')) {
        const cible = relative(racine, resoudre(normalize(join(dirname(fichier), cheminImporte))))
          .split(sep)
          .join('/');
        if (cible.startsWith('..')) continue;
        const pourquoi = refus(de, cible);
        if (pourquoi) fautes.push(`src/${de}:${ligne} imports src/${cible}: ${pourquoi}`);
      } else if (/^react(-dom)?(\/|$)/.test(cheminImporte) && SANS_REACT.has(dossierDe(de))) {
        fautes.push(`src/${de}:${ligne} imports ${cheminImporte}: ${dossierDe(de)}/ stays free of React`);
      }
    }
  }
  return fautes;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === normalize(process.argv[1])) {
  const ici = dirname(fileURLToPath(import.meta.url));
  const racine = process.argv[2] ?? join(ici, '..', 'src');
  const fautes = verifier(racine);
  if (fautes.length) {
    console.error(`Imports against the layers (app → features → core → ui, platform):\n${fautes.join('\n')}`);
    process.exit(1);
  }
  console.log('Imports: every folder imports only below itself.');
}
