// @vitest-environment node
// The page side of the Linux window's bridge, run against a stand-in for the
// page's fetch: a text body crosses as its UTF-8 bytes, from memory reused
// from one call to the next but never shared by two calls at once.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createContext, runInContext } from 'node:vm';
import { describe, expect, it } from 'vitest';

const PONT = readFileSync(fileURLToPath(new URL('../../../host/src/shell/script/pont.js', import.meta.url)), 'utf8');

interface Envoi {
  adresse: string;
  corps: unknown;
  /** The body's bytes when the request was made. */
  octets: Uint8Array;
  repondre: (valeur: unknown) => void;
  /** Answers with this JSON object as it stands. */
  repondreJson: (reponse: object) => void;
  echouer: () => void;
}

interface Pont {
  corps: boolean;
  envoyer: (commande: string, args: object, contenu: unknown, texte?: string) => Promise<unknown>;
}

function fenetre() {
  const envois: Envoi[] = [];
  const page: Record<string, unknown> = {
    location: { protocol: 'korvel:' },
    webkit: { messageHandlers: { korvel: { postMessage: async () => null } } },
    TextEncoder,
    Blob,
    ArrayBuffer,
    Uint8Array,
    setTimeout,
    clearTimeout,
    fetch: (adresse: string, init: { body: unknown }) =>
      new Promise((ok, ko) => {
        const corps = init.body;
        const octets = typeof corps === 'string' ? new TextEncoder().encode(corps) : Uint8Array.from(corps as Uint8Array);
        envois.push({
          adresse,
          corps,
          octets,
          repondre: (valeur) => ok({ json: async () => ({ ok: true, valeur }) }),
          repondreJson: (reponse) => ok({ json: async () => reponse }),
          echouer: () => ko(new TypeError('Load failed')),
        });
      }),
  };
  page.window = page;
  runInContext(PONT, createContext(page));
  return { pont: page.__KORVEL_HOST__ as Pont, envois };
}

const utf8 = (texte: string) => new TextEncoder().encode(texte);
const tampon = (corps: unknown) => (corps as Uint8Array).buffer;
const attendreEnvoi = async (envois: Envoi[], n: number) => {
  while (envois.length < n) await new Promise((ok) => setTimeout(ok, 0));
  return envois[n - 1];
};

describe('pont de la fenêtre Linux : texte envoyé comme corps de requête', () => {
  it('envoie le texte en UTF-8, accents, emoji et demi-paire compris, et les octets tels quels', async () => {
    const { pont, envois } = fenetre();
    expect(pont.corps).toBe(true);
    const texte = '{"nom":"Cliente « é »","note":"🧵","x":"\ud800"}';
    const appel = pont.envoyer('maj_snapshot_wifi', {}, texte, 'snapshotJson');
    const envoi = await attendreEnvoi(envois, 1);
    // The host reads the body as that text: the same bytes a text body gives.
    expect(envoi.octets).toEqual(utf8(texte));
    expect(JSON.parse(decodeURIComponent(envoi.adresse.split('?')[1]))).toEqual({
      commande: 'maj_snapshot_wifi',
      args: {},
      texte: 'snapshotJson',
    });
    envoi.repondre('{"ok":true,"revision":1}');
    expect(await appel).toBe('{"ok":true,"revision":1}');

    const octets = new Uint8Array([0, 255, 7]);
    const fichier = pont.envoyer('enregistrer_fichier_morceau', { transfert: 't', position: 0 }, octets);
    const envoiOctets = await attendreEnvoi(envois, 2);
    expect(envoiOctets.corps).toBe(octets);
    envoiOctets.repondre(3);
    await fichier;
  });

  it('réutilise la même mémoire d’un envoi au suivant, et l’agrandit pour un texte plus long', async () => {
    const { pont, envois } = fenetre();
    const textes = ['a'.repeat(1000), 'b'.repeat(500) + 'é', 'c'.repeat(5000) + '«»'];
    for (const [i, texte] of textes.entries()) {
      const appel = pont.envoyer('maj_snapshot_wifi', {}, texte, 'snapshotJson');
      const envoi = await attendreEnvoi(envois, i + 1);
      expect(envoi.octets, texte.slice(-2)).toEqual(utf8(texte));
      // A refused load gives the memory back as an answer does.
      if (i === 0) envoi.echouer();
      else envoi.repondre(i);
      await appel.catch(() => null);
    }
    expect(tampon(envois[1].corps)).toBe(tampon(envois[0].corps));
    expect(tampon(envois[2].corps)).not.toBe(tampon(envois[0].corps));
    await expect(
      (async () => {
        const appel = pont.envoyer('maj_snapshot_wifi', {}, 'd', 'snapshotJson');
        (await attendreEnvoi(envois, 4)).repondre(4);
        return appel;
      })(),
    ).resolves.toBe(4);
    expect(tampon(envois[3].corps)).toBe(tampon(envois[2].corps));
  });

  it('ne prête pas la mémoire d’un envoi en cours à un second envoi', async () => {
    const { pont, envois } = fenetre();
    const premier = pont.envoyer('maj_snapshot_wifi', {}, 'x'.repeat(4096), 'snapshotJson');
    const envoi1 = await attendreEnvoi(envois, 1);
    const second = pont.envoyer('enregistrer_fichier_morceau', { transfert: 't', position: 0 }, 'QUJD', 'contenuBase64');
    const envoi2 = await attendreEnvoi(envois, 2);
    // The first body is still what it was when the host reads it.
    expect(Uint8Array.from(envoi1.corps as Uint8Array)).toEqual(utf8('x'.repeat(4096)));
    expect(envoi2.octets).toEqual(utf8('QUJD'));
    envoi2.repondre(3);
    envoi1.repondre(1);
    expect(await Promise.all([premier, second])).toEqual([1, 3]);
  });
});

describe('pont de la fenêtre Linux : grand corps envoyé en plusieurs parties', () => {
  const enveloppe = (e: Envoi) => JSON.parse(decodeURIComponent(e.adresse.split('?')[1]));
  // 2.5 MiB of text ending in accents: two parts of at least 1 MiB, cut between the bytes of a character.
  const texte = 'x'.repeat((5 << 19) - 3) + '«é»';

  it('poste les parties ensemble ; leurs octets bout à bout sont le texte, la réponse est celle de la partie finale', async () => {
    const { pont, envois } = fenetre();
    const appel = pont.envoyer('maj_snapshot_wifi', { a: 1 }, texte, 'snapshotJson');
    await attendreEnvoi(envois, 2);
    expect(envois).toHaveLength(2);
    const total = utf8(texte).length;
    const parties = envois.map(enveloppe);
    expect(parties.map((p) => ({ ...p, partie: { ...p.partie, envoi: 'e' } }))).toEqual(
      [0, 1].map((index) => ({
        commande: 'maj_snapshot_wifi',
        args: { a: 1 },
        texte: 'snapshotJson',
        partie: { envoi: 'e', index, nombre: 2, total },
      })),
    );
    expect(parties[1].partie.envoi).toBe(parties[0].partie.envoi);
    expect(envois[0].octets.length).toBe(Math.ceil(total / 2));
    const bout = new Uint8Array(total);
    bout.set(envois[0].octets);
    bout.set(envois[1].octets, envois[0].octets.length);
    expect(Buffer.from(bout).equals(utf8(texte))).toBe(true);
    // The part that completes the body may be any of them.
    envois[1].repondre('{"ok":true,"revision":7}');
    envois[0].repondreJson({ ok: true, partiel: true });
    expect(await appel).toBe('{"ok":true,"revision":7}');

    // Bytes too, four parts at most; the next body is another send.
    const octets = new Uint8Array(4 << 20);
    const fichier = pont.envoyer('enregistrer_fichier_morceau', { transfert: 't', position: 0 }, octets);
    await attendreEnvoi(envois, 6);
    const suivantes = envois.slice(2).map(enveloppe);
    expect(suivantes.map((p) => p.partie.nombre)).toEqual([4, 4, 4, 4]);
    expect(suivantes[0].partie.envoi).not.toBe(parties[0].partie.envoi);
    for (const e of envois.slice(2, 5)) e.repondreJson({ ok: true, partiel: true });
    envois[5].repondre(9);
    expect(await fichier).toBe(9);
  });

  it.each([
    [
      'une partie refusée',
      (e: Envoi) => e.repondreJson({ ok: false, erreur: 'Envoi en plusieurs parties incohérent' }),
      'Envoi en plusieurs parties incohérent',
    ],
    ['une partie qui ne passe pas', (e: Envoi) => e.echouer(), "L'application n'a pas reçu les données"],
    ['aucune partie finale', (e: Envoi) => e.repondreJson({ ok: true, partiel: true }), "Réponse de l'application illisible"],
  ])('%s : l’envoi échoue avec son message, et la mémoire est rendue', async (_nom, repondre, message) => {
    const { pont, envois } = fenetre();
    const appel = pont.envoyer('maj_snapshot_wifi', {}, texte, 'snapshotJson');
    await attendreEnvoi(envois, 2);
    envois[0].repondreJson({ ok: true, partiel: true });
    repondre(envois[1]);
    await expect(appel).rejects.toThrow(message);
    // The kept memory serves the next send: it was given back.
    const suivant = pont.envoyer('maj_snapshot_wifi', {}, 'petit', 'snapshotJson');
    (await attendreEnvoi(envois, 3)).repondre(1);
    await suivant;
    expect(tampon(envois[2].corps)).toBe(tampon(envois[0].corps));
  });
});
