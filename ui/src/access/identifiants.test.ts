import { pbkdf2Sync, webcrypto } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../core/test-outils';
import { STRUCTURE_DEFAUT, lireStructure, type Structure } from '../core/structure';
import { ITERATIONS_PBKDF2 } from '../core/application';
import {
  creerProprietaire,
  genererSelHex,
  hacherSecret,
  hexEnOctets,
  octetsEnHex,
  preparerPremierAcces,
  verifierPin,
} from './identifiants';
import { pbkdf2Secours, pbkdf2WebCrypto } from './pbkdf2';
import { CIBLE, genererSource } from '../../scripts/sha256-deroule.mjs';

const SEL = '00ff10a0b1c2d3e4f5061728394a5b6c';
const natif = (secret: string, selHex: string, iterations: number) =>
  pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(selHex, 'hex'), iterations, 32, 'sha256').toString('hex');
const octets = (s: string) => new TextEncoder().encode(s);

describe('PBKDF2-HMAC-SHA-256', () => {
  // Secrets exactly as typed: leading zeros, spaces only, accents in NFC and
  // NFD (different bytes, so different hashes), an emoji, the empty text and a
  // key longer than the HMAC block (hashed first).
  const SECRETS = ['000000', '012345', '      ', 'Élodie çà', 'E\u0301lodie', 'clé 😀', '', 'x'.repeat(65)];

  it.each(SECRETS)('Web Crypto, fallback and Node agree on %j', async (secret) => {
    for (const iterations of [1, 2, 1000]) {
      const attendu = natif(secret, SEL, iterations);
      expect(octetsEnHex(await pbkdf2WebCrypto(octets(secret), hexEnOctets(SEL), iterations))).toBe(attendu);
      expect(octetsEnHex(await pbkdf2Secours(octets(secret), hexEnOctets(SEL), iterations))).toBe(attendu);
    }
  });

  it('the unrolled compression on file is what its generator writes', () => {
    expect(readFileSync(CIBLE, 'utf8')).toBe(genererSource());
  });

  it('NFC and NFD spellings give different hashes (no normalisation)', () => {
    expect(natif('Élodie çà', SEL, 1)).not.toBe(natif('E\u0301lodie çà', SEL, 1));
  });

  describe('hacherSecret at 600 000 iterations', () => {
    afterEach(() => vi.unstubAllGlobals());

    it('gives the native hash with Web Crypto', async () => {
      expect(ITERATIONS_PBKDF2).toBe(600_000);
      const h = await hacherSecret('042137', SEL);
      expect(h).toMatch(/^[0-9a-f]{64}$/);
      expect(h).toBe(natif('042137', SEL, 600_000));
    });

    it('gives the same hash where crypto.subtle is missing (plain-HTTP page)', async () => {
      vi.stubGlobal('crypto', { getRandomValues: (a: Uint8Array) => webcrypto.getRandomValues(a) });
      expect(globalThis.crypto.subtle).toBeUndefined();
      expect(await hacherSecret('042137', SEL)).toBe(natif('042137', SEL, 600_000));
    });
  });

  it('the fallback lets other work run while it derives', async () => {
    let tours = 0;
    const minuterie = setInterval(() => tours++, 0);
    await pbkdf2Secours(octets('123456'), hexEnOctets(SEL), 200_000, { tranchMs: 5 });
    clearInterval(minuterie);
    expect(tours).toBeGreaterThan(0);
  });

  it('refuses a malformed salt or iteration count before deriving', async () => {
    for (const sel of ['', SEL.slice(1), `${SEL.slice(2)}zz`, `${SEL}00`]) {
      await expect(hacherSecret('123456', sel)).rejects.toThrow('Sel de compte invalide.');
    }
    await expect(hacherSecret('123456', SEL, 0)).rejects.toThrow();
  });
});

describe('hex conversions and salts', () => {
  it('round-trips bytes with two lowercase digits each', () => {
    const b = new Uint8Array([0, 1, 15, 16, 127, 128, 255]);
    expect(octetsEnHex(b)).toBe('00010f107f80ff');
    expect([...hexEnOctets('00010F107f80ff')]).toEqual([...b]);
  });

  it.each(['0', 'abc', 'zz', '0x12'])('refuses %j', (hex) => {
    expect(() => hexEnOctets(hex)).toThrow();
  });

  it('draws 16 random bytes as 32 lowercase hex characters', () => {
    const a = genererSelHex();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(genererSelHex()).not.toBe(a);
  });
});

describe('creerProprietaire', () => {
  const ctx = baseDeTest();
  const structure = (champs: Partial<Structure> = {}): Structure => ({
    ...STRUCTURE_DEFAUT,
    niveaux: [],
    nomOrganisme: 'Atelier Nadège',
    ...champs,
  });

  it('stores the owner, the settings and the INITIALISATION entry', async () => {
    const { base } = ctx;
    const compte = await creerProprietaire('  Nadège Mbemba ', '007007', structure(), base);

    const stocke = await base.comptes.get(compte.id);
    expect(stocke).toEqual(compte);
    expect(Object.keys(stocke!).sort()).toEqual(
      ['actif', 'cree_le', 'id', 'identifiant', 'nom_affiche', 'nom_complet', 'pin_hash_hex', 'role', 'sel_hex'].sort(),
    );
    expect(stocke).toMatchObject({
      identifiant: 'Nadège Mbemba',
      nom_affiche: 'Nadège Mbemba',
      nom_complet: 'Nadège Mbemba',
      role: 'proprietaire',
      actif: true,
    });
    expect(compte.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(compte.cree_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(compte.pin_hash_hex).toBe(natif('007007', compte.sel_hex, 600_000));
    expect(await verifierPin(compte, '007007')).toBe(true);
    expect(await verifierPin(compte, '007008')).toBe(false);

    expect((await lireStructure(base)).nomOrganisme).toBe('Atelier Nadège');
    const journal = await base.journal.toArray();
    expect(journal).toHaveLength(1);
    expect(journal[0]).toMatchObject({
      utilisateur: 'Nadège Mbemba',
      action: 'INITIALISATION',
      cible: 'appareil_maitre',
      details: 'Atelier Nadège',
    });
    expect((await base.verifierJournal()).intact).toBe(true);
  });

  it("takes the signatory's name as full name when there is one", async () => {
    const compte = await creerProprietaire('patronne', '123456', structure({ signataireNom: ' Awa Diallo ' }), ctx.base);
    expect(compte.nom_complet).toBe('Awa Diallo');
    expect(compte.nom_affiche).toBe('patronne');
  });

  it('refuses bad input and a second owner, writing nothing more', async () => {
    const { base } = ctx;
    await expect(creerProprietaire('   ', '123456', structure(), base)).rejects.toThrow(
      "L'identifiant Propriétaire est obligatoire.",
    );
    await expect(creerProprietaire('a', '12345', structure(), base)).rejects.toThrow(
      'Le code PIN doit comporter exactement 6 chiffres.',
    );
    expect(await base.comptes.count()).toBe(0);

    const premier = await creerProprietaire('a', '123456', structure(), base);
    await expect(creerProprietaire('b', '654321', structure({ nomOrganisme: 'Autre' }), base)).rejects.toThrow(
      'Un compte Propriétaire existe déjà sur cet appareil.',
    );
    expect(await base.comptes.toArray()).toEqual([premier]);
    expect((await lireStructure(base)).nomOrganisme).toBe('Atelier Nadège');
    expect(await base.journal.count()).toBe(1);
  });
});

describe('preparerPremierAcces', () => {
  it('hashes the current secrets with the current salt and the new ones with a fresh salt', async () => {
    const r = await preparerPremierAcces(SEL, '111111', 'initial', '222222', '      ');
    expect(r.pin_hash_hex).toBe(natif('111111', SEL, 600_000));
    expect(r.mot_de_passe_hash_hex).toBe(natif('initial', SEL, 600_000));
    expect(r.nouveau_sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(r.nouveau_sel_hex).not.toBe(SEL);
    expect(r.nouveau_pin_hash_hex).toBe(natif('222222', r.nouveau_sel_hex, 600_000));
    // Six spaces are a valid password, hashed as typed.
    expect(r.nouveau_mdp_hash_hex).toBe(natif('      ', r.nouveau_sel_hex, 600_000));
  });

  it('leaves empty what is not computed', async () => {
    expect(await preparerPremierAcces(SEL, '111111', '', '2222', 'nouveau-mdp')).toEqual({
      pin_hash_hex: natif('111111', SEL, 600_000),
      mot_de_passe_hash_hex: '',
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
    });
    const r = await preparerPremierAcces(SEL, '111111', '', '222222', 'cinq5');
    expect(r.nouveau_pin_hash_hex).not.toBe('');
    expect(r.nouveau_mdp_hash_hex).toBe('');
  });
});
