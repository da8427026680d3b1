import { describe, expect, it } from 'vitest';
import { baseDeTest } from '../core/test-outils';
import { MODULES } from '../core/modules/liste-modules';
import type { DefinitionModule } from '../core/modules/types';
import { questionsModule } from './questions';
import { estReussi, lireLigne, MESSAGE_REPONSES_MANQUANTES, referenceDiplome, type Reponses } from './resultats';
import { enregistrerEvaluation, lireFormation } from './stockage-formation';

const ctx = baseDeTest();
const [module1, module2] = MODULES;

/** Answers with the first `n` questions right and the others wrong. */
function reponses(module: DefinitionModule, n: number): number[] {
  return questionsModule(module).map((q, i) => (i < n ? q.bonneIndex : (q.bonneIndex + 1) % 3));
}
const jour = (j: number, heure = 10) => new Date(2026, 10, j, heure, 0, 0, 1234 + j);
const passer = (module: DefinitionModule, r: Reponses, maintenant: Date, apprenant = 'Awa Diallo') =>
  enregistrerEvaluation(ctx.base, { module, apprenant, reponses: r, maintenant });

describe('marking and kept mark', () => {
  it('4 right gives 16 and "Réussi"; a later 8/20 is reported but the stored mark stays 16', async () => {
    const premier = await passer(module1, reponses(module1, 4), jour(3));
    expect(premier).toMatchObject({ ok: true, score: 16, bonnes: 4, reussi: true });
    expect(premier.ok && premier.message).toBe(
      'Évaluation réussie pour « Commandes tenues sur mesure, essayages et livraisons » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !',
    );
    const reference = premier.ok ? premier.ligne.reference : '';
    expect(reference).toMatch(/^CERT-VST-MODULE1-\d{4}$/);

    const second = await passer(module1, reponses(module1, 2), jour(9));
    expect(second.ok && second.message).toBe(
      'Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
    );
    expect(await ctx.base.formation.get('Awa Diallo::module1')).toEqual({
      id: 'Awa Diallo::module1', apprenant_id: 'Awa Diallo', module_id: 'module1', etat: 'reussi', note: 16,
      reference, date_reussite: '03/11/2026', date_delivrance: '03/11/2026',
    });
  });

  it('a first 12/20 stores en_cours with a reference and no dates; a later 20/20 keeps it and dates that day', async () => {
    await passer(module2, reponses(module2, 3), jour(3));
    const echec = await ctx.base.formation.get('Awa Diallo::module2');
    expect(echec).toMatchObject({ etat: 'en_cours', note: 12 });
    expect(echec).not.toHaveProperty('date_reussite');
    expect(echec).not.toHaveProperty('date_delivrance');

    await passer(module2, reponses(module2, 5), jour(12));
    expect(await ctx.base.formation.get('Awa Diallo::module2')).toMatchObject({
      etat: 'reussi', note: 20, reference: echec!.reference, date_reussite: '12/11/2026', date_delivrance: '12/11/2026',
    });
  });

  it('4 of 5 answers stores nothing and says so', async () => {
    const r: Reponses = [...reponses(module1, 5).slice(0, 4), undefined];
    expect(await passer(module1, r, jour(3))).toEqual({ ok: false, message: MESSAGE_REPONSES_MANQUANTES });
    expect(await ctx.base.formation.count()).toBe(0);
  });

  it('two accounts with the same full name share their row', async () => {
    await passer(module1, reponses(module1, 5), jour(3), 'Awa Diallo');
    const lecture = await lireFormation(ctx.base, 'Awa Diallo', MODULES);
    expect(lecture.lignes.get('module1')?.note).toBe(20);
    expect(lecture.lignes.has('module2')).toBe(false);
  });
});

describe('stored rows that cannot be trusted', () => {
  const saine = {
    id: 'Awa Diallo::module1', apprenant_id: 'Awa Diallo', module_id: 'module1', etat: 'reussi', note: 16,
    reference: 'CERT-VST-MODULE1-0001', date_reussite: '01/11/2026', date_delivrance: '01/11/2026',
  };
  it.each([
    ['not an object', 'texte'],
    ['an array', [1, 2]],
    ['another module', { ...saine, module_id: 'module2' }],
    ['a mark as text', { ...saine, note: '16' }],
    ['a mark off the scale', { ...saine, note: 24 }],
    ['a mark between steps', { ...saine, note: 15 }],
    ['a negative mark', { ...saine, note: -4 }],
    ['no reference', { ...saine, reference: '' }],
    ['a pass without its dates', { ...saine, date_reussite: undefined }],
    ['a pass with a broken date', { ...saine, date_delivrance: '2026-11-01' }],
  ])('%s counts as no attempt', async (_cas, brute) => {
    expect(lireLigne(brute, 'module1')).toBeNull();
    // Only an object with its key can be stored at all; the others are checked by the reader alone.
    if (typeof brute === 'object' && !Array.isArray(brute)) await ctx.base.formation.put({ ...brute, id: 'Awa Diallo::module1' } as never);
    const lecture = await lireFormation(ctx.base, 'Awa Diallo', MODULES);
    expect(lecture.lignes.has('module1')).toBe(false);
    expect(lecture.erreur).toBeUndefined();
    // The next attempt starts afresh instead of crashing or keeping the damage.
    const r = await passer(module1, reponses(module1, 1), jour(5));
    expect(r.ok && r.ligne).toMatchObject({ note: 4, etat: 'en_cours', reference: expect.stringMatching(/^CERT-VST-MODULE1-/) });
  });

  it('a row stored as "reussi" with 8/20 is not a pass', () => {
    const ligne = lireLigne({ ...saine, etat: 'reussi', note: 8 }, 'module1');
    expect(ligne).toMatchObject({ etat: 'en_cours', note: 8 });
    expect(estReussi(ligne)).toBe(false);
  });
});

describe('practice records', () => {
  it('are counted per module apart from real ones', async () => {
    await ctx.base.enregistrerFiche(module2.table, { nom_cliente: 'Essai' }, 'awa', true);
    await ctx.base.enregistrerFiche(module2.table, { nom_cliente: 'Essai 2' }, 'awa', true);
    await ctx.base.enregistrerFiche(module2.table, { nom_cliente: 'Réelle' }, 'awa');
    const { fichesEntrainement } = await lireFormation(ctx.base, 'Awa Diallo', MODULES);
    expect(fichesEntrainement).toEqual({ module1: 0, module2: 2, module3: 0, module4: 0, module5: 0 });
  });
});

describe('questions from each definition', () => {
  it.each(MODULES.map((m) => [m.id, m] as const))('%s', (_id, module) => {
    const q = questionsModule(module);
    expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(q[0].enonce).toBe(`Quel objet métier principal gère le module « ${module.nom} » ?`);
    expect(q[0].options[0]).toBe(module.objetCentral);
    expect(q[1].options[1]).toBe(module.champs.find((c) => c.obligatoire)!.libelle);
    expect(q[2].options[1]).toBe(module.documents[0].nom);
    expect(q.map((x) => x.bonneIndex)).toEqual([0, 1, 1, 0, 1]);
  });

  it('falls back to the first field, then "Référence", and to a named A4 document', () => {
    const sansObligatoire: DefinitionModule = {
      ...module1, nom: 'Essai', documents: [],
      champs: module1.champs.map((c) => ({ ...c, obligatoire: false })),
    };
    expect(questionsModule(sansObligatoire)[1].options[1]).toBe('N° commande');
    expect(questionsModule(sansObligatoire)[2].options[1]).toBe('Document Essai A4');
    expect(questionsModule({ ...sansObligatoire, champs: [] })[1].options[1]).toBe('Référence');
  });
});

it('diploma references end with the last four digits of the time', () => {
  expect(referenceDiplome(new Date(1_700_000_012_345))).toBe('DIPL-VST-2345');
});
