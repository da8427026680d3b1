// Exchange benchmark: backup export and restore of 20 000 orders plus the
// other modules in Chromium, each as a ratio to Node's native PBKDF2 +
// AES-256-GCM on the same plaintext in the same run, with the longest
// main-thread task; and the import of a package of 20 000 orders. Returns true
// when something broke (records lost), never on speed.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { executerBancFenetre } from './echanges-fenetre.mjs';
import { avecChromium, chromiumAbsent, construire, dossierTemporaire, effacer, executerScenario, mediane } from './outils.mjs';

const OPTIONS = { commandes: 20_000, autres: 2_000 };

/** Node's native derivation + encryption and derivation + decryption of the same plaintext, ms. */
function natif(clair, tours = 3) {
  const chiffrer = [];
  const dechiffrer = [];
  for (let i = 0; i < tours; i++) {
    const sel = randomBytes(16);
    const iv = randomBytes(12);
    let t0 = performance.now();
    let cle = pbkdf2Sync('banc de sauvegarde', sel, 600_000, 32, 'sha256');
    const c = createCipheriv('aes-256-gcm', cle, iv);
    const donnees = Buffer.concat([c.update(clair), c.final()]);
    const tag = c.getAuthTag();
    chiffrer.push(performance.now() - t0);
    t0 = performance.now();
    cle = pbkdf2Sync('banc de sauvegarde', sel, 600_000, 32, 'sha256');
    const d = createDecipheriv('aes-256-gcm', cle, iv);
    d.setAuthTag(tag);
    Buffer.concat([d.update(donnees), d.final()]);
    dechiffrer.push(performance.now() - t0);
  }
  return { chiffrer: mediane(chiffrer), dechiffrer: mediane(dechiffrer) };
}

const mo = (octets) => `${(octets / 1e6).toFixed(1)} Mo`;

export async function executerBancEchanges() {
  console.log(`Sauvegarde et paquets — ${OPTIONS.commandes} commandes + ${OPTIONS.autres} fiches par autre module, Chromium (IndexedDB réel)`);
  if (chromiumAbsent()) return false;
  const dossier = await dossierTemporaire('korvel-banc-echanges-');
  try {
    const fichier = await construire('echanges-scenario.ts', dossier, 'echanges.js');
    const { clairBanc } = await import(pathToFileURL(fichier).href);
    const clair = Buffer.from(clairBanc(OPTIONS.commandes, OPTIONS.autres), 'utf8');
    const avant = natif(clair);
    const m = await avecChromium((n) => executerScenario(n, dossier, 'echanges.js', 'executerBancEchanges', OPTIONS));
    const apres = natif(clair);
    const ref = { chiffrer: (avant.chiffrer + apres.chiffrer) / 2, dechiffrer: (avant.dechiffrer + apres.dechiffrer) / 2 };

    console.log(`  texte clair ${mo(clair.length)} (Chromium : ${mo(m.tailleClair)}), fichier ${mo(m.tailleFichier)} = ${(m.tailleFichier / m.tailleChiffre).toFixed(1)} × le chiffré`);
    console.log(`  Node natif (PBKDF2 600 000 + AES-256-GCM) : chiffrer ${ref.chiffrer.toFixed(0)} ms, déchiffrer ${ref.dechiffrer.toFixed(0)} ms`);
    const ligne = (libelle, mesure, refMs) =>
      console.log(`  ${libelle.padEnd(48)} ${mesure.ms.toFixed(0).padStart(7)} ms  ${(mesure.ms / refMs).toFixed(1).padStart(5)}× natif`);
    ligne('export (lecture, chiffrement, fichier)', m.export, ref.chiffrer);
    console.log(`    plus longue tâche du fil principal : ${m.export.tacheMaxMs.toFixed(0)} ms`);
    ligne('restauration (lecture, déchiffrement, écriture)', m.restauration, ref.dechiffrer);
    console.log(`    plus longue tâche du fil principal : ${m.restauration.tacheMaxMs.toFixed(0)} ms`);
    console.log(`  import d'un paquet de ${OPTIONS.commandes} commandes (${mo(m.paquet.taille)}) : ${m.paquet.ms.toFixed(0)} ms, plus longue tâche ${m.paquet.tacheMaxMs.toFixed(0)} ms`);
    const casse =
      !m.restauration.ok || m.restauration.lignes !== OPTIONS.commandes || m.paquet.ajoutes !== OPTIONS.commandes || m.tailleClair !== clair.length;
    if (process.env.KORVEL_BANC_DETAIL) console.log(m.journalEtapes.join('\n'), clair.length);
    if (casse) console.log(`  DONNÉES PERDUES OU ALTÉRÉES : ${JSON.stringify(m)}`);
    return (await executerBancFenetre()) || casse;
  } finally {
    await effacer(dossier);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancEchanges()) ? 1 : 0);
}
