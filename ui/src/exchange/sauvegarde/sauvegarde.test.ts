import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { accesEchanges } from '../acces-base';
import { fiche, instantane, texteEnregistre, toutesLesTables } from '../test-donnees';
import { chiffrerSauvegarde, dechiffrerSauvegarde, ITERATIONS_SAUVEGARDE, type EnveloppeSauvegarde } from './chiffrement';
import { enveloppeEnBase64, enveloppeEnParties } from './fichier-sauvegarde';
import { exporterSauvegarde, restaurerSauvegarde, MESSAGES_SAUVEGARDE, type DependancesSauvegarde } from './operations-sauvegarde';

const ctx = baseDeTest();
const PHRASE = 'fil d’or 2026';
const RAPIDE = 2000; // iterations for the tests that are not about the count itself

const LOGO = `data:image/png;base64,${Buffer.from('logo'.repeat(500)).toString('base64')}`;
const STRUCTURE = { nomOrganisme: 'Atelier Lina', villeSignature: 'Pointe-Noire', logoDataUrl: LOGO, afficherLogo: true };

/** One record per table (two orders, one of them a training record), with metadata and nested values. */
async function remplir() {
  const b = ctx.base;
  await b.table('commandes_couture').bulkPut([
    fiche('c1', { nom_cliente: 'Awa Diallo', montant_total: 25000, mesures: { tour: [88, 90] } }, 3),
    fiche('c2', { nom_cliente: 'Élodie', est_formation: true }),
  ]);
  await b.table('clientes_mesures').put(fiche('m1', { nom_cliente: 'Awa', est_exemple: true }));
  await b.table('catalogue_modeles').put(fiche('k1', { designation: 'Robe' }, 2));
  await b.table('stock_mercerie').put(fiche('s1', { stock_actuel: 12 }));
  await b.table('caisse_couture').put(fiche('x1', { montant: 5000 }));
}

function deps(enregistrer = vi.fn(async () => ({ ok: true, message: 'Fichier enregistré dans : /docs/f.json' }))) {
  return {
    enregistrer,
    d: {
      acces: accesEchanges(ctx.base),
      utilisateur: 'nadege',
      structure: STRUCTURE,
      enregistrerFichier: enregistrer,
      maintenant: () => 1_780_000_000_123,
      iterations: RAPIDE,
    } satisfies DependancesSauvegarde,
  };
}

async function exporter(phrase = PHRASE, iterations = RAPIDE) {
  const { enregistrer, d } = deps();
  const issue = await exporterSauvegarde(phrase, { ...d, iterations });
  expect(issue).toEqual({
    fermer: true,
    ok: true,
    message: 'Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs/f.json',
  });
  const [nom, type, contenu, ouvrir] = enregistrer.mock.calls[0] as unknown as [string, string, Uint8Array[], boolean];
  expect([nom, type, ouvrir]).toEqual(['vst-sauvegarde-1780000000123.korvel.json', 'application/json', false]);
  // Bytes in parts: the chunked save reads them piece by piece, no giant text is built.
  expect(Array.isArray(contenu)).toBe(true);
  return texteEnregistre(contenu);
}

const restaurer = (texte: string | Uint8Array, phrase = PHRASE) =>
  restaurerSauvegarde(texte, phrase, { acces: accesEchanges(ctx.base), utilisateur: 'nadege' });

async function viderTables() {
  for (const t of Object.keys(await toutesLesTables(ctx.base))) await ctx.base.table(t).clear();
  await ctx.base.parametres.clear();
}

/** What Node's own crypto makes of a file, as a second implementation would. */
function dechiffrerAvecNode(texte: string, phrase: string) {
  const e = JSON.parse(texte);
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), Buffer.from(e.sel), e.iterations, 32, 'sha256');
  const donnees = Buffer.from(e.donnees);
  const d = createDecipheriv('aes-256-gcm', cle, Buffer.from(e.iv));
  d.setAuthTag(donnees.subarray(donnees.length - 16));
  return JSON.parse(Buffer.concat([d.update(donnees.subarray(0, donnees.length - 16)), d.final()]).toString('utf8'));
}

function chiffrerAvecNode(contenu: unknown, phrase: string, iterations: number | undefined) {
  const sel = randomBytes(16);
  const iv = randomBytes(12);
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), sel, iterations || ITERATIONS_SAUVEGARDE, 32, 'sha256');
  const c = createCipheriv('aes-256-gcm', cle, iv);
  const donnees = Buffer.concat([c.update(JSON.stringify(contenu), 'utf8'), c.final(), c.getAuthTag()]);
  const enveloppe: Record<string, unknown> = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256' };
  if (iterations !== undefined) enveloppe.iterations = iterations;
  Object.assign(enveloppe, { sel: [...sel], iv: [...iv], donnees: [...donnees] });
  return JSON.stringify(enveloppe, null, 2);
}

describe('backup file', () => {
  it('is the envelope indented with two spaces, one byte per line, members in order', async () => {
    const env = await chiffrerSauvegarde({ a: 'é'.repeat(100_000) }, PHRASE, { iterations: RAPIDE });
    const texte = await texteEnregistre(await enveloppeEnParties(env));
    expect(Buffer.from(await enveloppeEnBase64(env), 'base64').toString('utf8')).toBe(texte);
    const attendu = JSON.stringify({ ...env, sel: [...env.sel], iv: [...env.iv], donnees: [...env.donnees] }, null, 2);
    expect(texte).toBe(attendu);
    expect(Object.keys(JSON.parse(texte))).toEqual(['version', 'algorithme', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
    expect(env).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256' });
    expect([env.sel.length, env.iv.length]).toEqual([16, 12]);
    const vide: EnveloppeSauvegarde = { ...env, donnees: new Uint8Array(0) };
    expect(await texteEnregistre(await enveloppeEnParties(vide))).toBe(
      JSON.stringify({ ...vide, sel: [...env.sel], iv: [...env.iv], donnees: [] }, null, 2),
    );
  });

  it('round trip at full strength: every record with its metadata, and the settings with images, come back', async () => {
    await remplir();
    const avant = await toutesLesTables(ctx.base);
    const texte = await exporter(PHRASE, ITERATIONS_SAUVEGARDE);
    expect(JSON.parse(texte).iterations).toBe(600_000);

    // Node reads the application's file with the specified parameters.
    const contenu = dechiffrerAvecNode(texte, PHRASE);
    expect(Object.keys(contenu)).toEqual([
      'application', 'exporte_le', 'structure',
      'commandes_couture', 'clientes_mesures', 'catalogue_modeles', 'stock_mercerie', 'caisse_couture',
    ]);
    expect(contenu).toMatchObject({ application: 'com.korvel.vestora', exporte_le: '2026-05-28T20:26:40.123Z', structure: STRUCTURE });
    expect(contenu.commandes_couture).toEqual(avant.commandes_couture);

    await viderTables();
    const issue = await restaurer(texte);
    expect(issue).toEqual({ fermer: true, ok: true, message: 'Sauvegarde restaurée : 5 module(s), 6 fiche(s).', structure: STRUCTURE });
    expect(await toutesLesTables(ctx.base)).toEqual(avant);
    expect((await ctx.base.parametres.get('structure'))?.valeur).toEqual(STRUCTURE);
  });

  it('two exports of the same data differ in sel, iv and donnees', async () => {
    await remplir();
    const [a, b] = [JSON.parse(await exporter()), JSON.parse(await exporter())];
    for (const champ of ['sel', 'iv', 'donnees']) expect(a[champ]).not.toEqual(b[champ]);
  });
});

describe('restore', () => {
  it('a wrong passphrase or one changed byte in sel, iv or donnees changes nothing', async () => {
    await remplir();
    const texte = await exporter();
    await ctx.base.table('caisse_couture').put(fiche('x2'));
    const avant = await instantane(ctx.base);
    const enveloppe = JSON.parse(texte);
    const alteree = (champ: string, rang: number) => {
      const e = structuredClone(enveloppe);
      e[champ][rang] ^= 1;
      return JSON.stringify(e, null, 2);
    };
    const essais = [
      [texte, 'fil d’or 2027'],
      [alteree('sel', 5), PHRASE],
      [alteree('iv', 11), PHRASE],
      [alteree('donnees', 0), PHRASE],
      [alteree('donnees', enveloppe.donnees.length - 1), PHRASE], // the tag
      [texte.slice(0, texte.length / 2), PHRASE], // truncated
      ['pas du JSON', PHRASE],
      [JSON.stringify({ ...enveloppe, donnees: [...enveloppe.donnees, 300] }), PHRASE],
    ];
    for (const [t, phrase] of essais) {
      expect(await restaurer(t, phrase)).toEqual({ fermer: false, erreur: MESSAGES_SAUVEGARDE.restaurationInvalide });
    }
    expect(await instantane(ctx.base)).toEqual(avant);
  });

  it('reads a missing iterations as 600 000 and refuses absurd counts before deriving anything', async () => {
    const contenu = { caisse_couture: [fiche('n1')] };
    // As the file chooser hands it: the file's bytes.
    expect(await restaurer(new TextEncoder().encode(chiffrerAvecNode(contenu, PHRASE, undefined)))).toMatchObject({ ok: true });
    expect(await restaurer(chiffrerAvecNode(contenu, PHRASE, 0))).toMatchObject({ ok: true });

    const avant = await instantane(ctx.base);
    const derivation = vi.spyOn(globalThis.crypto.subtle, 'deriveKey');
    const valide = JSON.parse(chiffrerAvecNode(contenu, PHRASE, RAPIDE));
    for (const iterations of [1e12, 10_000_001, -1, 1.5, '600000', true, Number.MAX_SAFE_INTEGER]) {
      const t = JSON.stringify({ ...valide, iterations });
      expect(await restaurer(t)).toEqual({ fermer: false, erreur: MESSAGES_SAUVEGARDE.restaurationInvalide });
    }
    expect(derivation).not.toHaveBeenCalled();
    derivation.mockRestore();
    expect(await instantane(ctx.base)).toEqual(avant);
    // Within bounds, the file's own count is used.
    expect(await restaurer(JSON.stringify(valide))).toMatchObject({ ok: true });
  });

  it('restores a file made by Node, compact or indented, and leaves absent tables untouched', async () => {
    await remplir();
    const avant = await toutesLesTables(ctx.base);
    const contenu = { application: 'com.korvel.vestora', exporte_le: 'x', commandes_couture: [fiche('n1'), fiche('n2')], stock_mercerie: [] };
    const texte = chiffrerAvecNode(contenu, PHRASE, RAPIDE);
    expect(await restaurer(JSON.stringify(JSON.parse(texte)))).toEqual({
      fermer: true, ok: true, message: 'Sauvegarde restaurée : 2 module(s), 2 fiche(s).',
    });
    const apres = await toutesLesTables(ctx.base);
    expect(apres.commandes_couture).toEqual(contenu.commandes_couture);
    expect(apres.stock_mercerie).toEqual([]);
    for (const t of ['clientes_mesures', 'catalogue_modeles', 'caisse_couture']) expect(apres[t]).toEqual(avant[t]);
    expect(await ctx.base.parametres.get('structure')).toBeUndefined();
  });

  it('keeps accounts, journal, invitations, training results and other tombstones, and lifts the tombstones of restored records', async () => {
    const b = ctx.base;
    await remplir();
    const texte = await exporter();
    await b.comptes.put({ id: 'p', identifiant: 'nadege', role: 'proprietaire', actif: true });
    await b.meta.put({ cle: 'invitations_equipe', valeur: [{ code: '042137' }] });
    await b.formation.put({ id: 'awa::module1', apprenant_id: 'awa', module_id: 'module1', etat: 'reussi' });
    // Deleted after the backup: c1 comes back with the restore; y9 is not in it.
    await b.supprimerFiches('commandes_couture', ['c1', 'y9'], 'nadege');
    await b.supprimerFiches('caisse_couture', ['x1'], 'nadege');
    const journal = await b.journal.count();

    expect(await restaurer(texte)).toMatchObject({ ok: true });
    expect(await b.comptes.toArray()).toEqual([{ id: 'p', identifiant: 'nadege', role: 'proprietaire', actif: true }]);
    expect((await b.meta.get('invitations_equipe'))?.valeur).toEqual([{ code: '042137' }]);
    expect(await b.formation.count()).toBe(1);
    expect(await b.journal.count()).toBe(journal + 1);
    const dernier = (await b.lireJournalRecent(1))[0];
    expect([dernier.action, dernier.cible, dernier.details, dernier.utilisateur]).toEqual([
      'RESTAURATION_SAUVEGARDE', 'base_locale', 'tables=5;lignes=6', 'nadege',
    ]);
    expect((await b.verifierJournal()).intact).toBe(true);
    expect((await b.lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual(['commandes_couture|y9']);
    expect(await b.table('commandes_couture').get('c1')).toBeTruthy();
  });
});

describe('export failures', () => {
  it('a short passphrase reads nothing; a failing read keeps the dialog open; a failing save closes it', async () => {
    const { d, enregistrer } = deps();
    const lecture = vi.spyOn(d.acces, 'lireTable');
    for (const courte of ['', 'abcde', '😀😀😀']) {
      expect(await exporterSauvegarde(courte, d)).toEqual({ fermer: false, erreur: MESSAGES_SAUVEGARDE.phraseCourte });
      expect(await restaurerSauvegarde('{}', courte, d)).toEqual({ fermer: false, erreur: MESSAGES_SAUVEGARDE.phraseCourte });
    }
    expect(lecture).not.toHaveBeenCalled();
    expect(enregistrer).not.toHaveBeenCalled();

    lecture.mockRejectedValueOnce(new Error('Lecture de la base impossible.'));
    expect(await exporterSauvegarde(PHRASE, d)).toEqual({ fermer: false, erreur: 'Lecture de la base impossible.' });
    lecture.mockRejectedValueOnce({});
    expect(await exporterSauvegarde(PHRASE, d)).toEqual({ fermer: false, erreur: 'Échec de la sauvegarde.' });
    expect(enregistrer).not.toHaveBeenCalled();

    const refus = vi.fn(async () => ({ ok: false, message: "Échec d'enregistrement Windows : disque plein" }));
    expect(await exporterSauvegarde(PHRASE, { ...d, enregistrerFichier: refus })).toEqual({
      fermer: true, ok: false, message: "Échec d'enregistrement Windows : disque plein",
    });
  });
});

it('dechiffrerSauvegarde reads both arrays of numbers and bytes', async () => {
  const env = await chiffrerSauvegarde({ caisse_couture: [fiche('z')] }, PHRASE, { iterations: RAPIDE });
  const enNombres = { ...env, sel: [...env.sel], iv: [...env.iv], donnees: [...env.donnees] };
  expect(await dechiffrerSauvegarde(enNombres, PHRASE)).toEqual({ caisse_couture: [fiche('z')] });
  expect(await dechiffrerSauvegarde(env, PHRASE)).toEqual({ caisse_couture: [fiche('z')] });
});
