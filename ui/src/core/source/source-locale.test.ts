import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../test-outils';
import { moduleParId } from '../modules/liste-modules';
import type { Fiche } from '../types-base';
import { compterLecturesIdb, type CompteurLectures } from './compteur-lectures';
import { CLE_BORNES, SourceLocale, bornesValides, idsDeLaPartie } from './source-locale';
import type { ResultatLecture } from './source';
import { placerFichesRecues } from '../fiches';
import { jetonTable } from '../jetons-tables';

const stock = moduleParId('module4')!;
const T = stock.table;
const ctx = baseDeTest();
let source: SourceLocale;
let lectures: CompteurLectures;
let fiches0: Fiche[] = [];

beforeEach(() => {
  source = new SourceLocale(ctx.base, 100);
  lectures = compterLecturesIdb();
});
afterEach(() => {
  source.fermer();
  lectures.arreter();
});

/** `n` records put straight into the table, one in ten a training record, ids in key order. */
async function remplir(n: number) {
  const fiches = Array.from({ length: n }, (_, i) => ({
    id: `a-${String(i).padStart(5, '0')}`,
    op_uuid: `op-${i}`,
    version_enregistrement: 1,
    cree_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    modifie_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    est_exemple: false,
    est_formation: i % 10 === 0,
    designation: `Article ${i}`,
  }));
  for (let i = 0; i < n; i += 40) await ctx.base.table(T).bulkPut(fiches.slice(i, i + 40));
  lectures.remettre();
}

const fiches = (r: ResultatLecture) => {
  if (!r.ok) throw new Error(r.message);
  return r.fiches;
};
const ids = (r: ResultatLecture) => fiches(r).map((f) => f.id);
/** Lets the store's reports and the fetches by key that follow them run. */
const calme = () => new Promise((fin) => setTimeout(fin, 30));

describe('lecture : chaque table lue une fois', () => {
  it('une lecture remplit les deux listes, triées par modification, et les lecteurs simultanés l’attendent', async () => {
    await remplir(450); // several slices
    const [reelles, formation, encore] = await Promise.all([source.lire(T, false), source.lire(T, true), source.lire(T, false)]);
    expect(lectures.parTable(T)).toBe(450);
    expect(fiches(reelles)).toHaveLength(405);
    expect(fiches(formation)).toHaveLength(45);
    expect(fiches(encore)).toBe(fiches(reelles));
    expect(fiches(reelles)[0].id).toBe('a-00449');
    expect(fiches(formation).every((f) => f.est_formation)).toBe(true);
    expect(fiches(await source.lire(T, false))).toBe(fiches(reelles));
    expect(lectures.parTable(T)).toBe(450);
  });

  it('compte d’abord à bon marché, puis d’après les listes, sans les fiches de formation', async () => {
    await remplir(50);
    const provisoire = vi.fn();
    const r = await source.compter(provisoire);
    expect(provisoire).toHaveBeenCalledWith(expect.objectContaining({ module4: 50, module1: 0 }));
    expect(r).toEqual({ ok: true, comptages: { module1: 0, module2: 0, module3: 0, module4: 45, module5: 0 } });
    expect(lectures.parTable(T)).toBe(50);
    // Once every list is kept, counting reads nothing and skips the raw count.
    provisoire.mockClear();
    expect(await source.compter(provisoire)).toEqual(r);
    expect(provisoire).not.toHaveBeenCalled();
    expect(lectures.parTable(T)).toBe(50);
  });

  it('donne un message en français quand la table est inconnue ou illisible', async () => {
    expect(await source.lire('comptes', false)).toEqual({ ok: false, message: 'Table de module inconnue\u00a0: comptes' });
    vi.spyOn(ctx.base, 'table').mockImplementation(() => {
      throw new Error('disque illisible');
    });
    expect(await source.lire(T, false)).toEqual({ ok: false, message: 'Lecture des données impossible\u00a0: disque illisible' });
    expect(await source.compter()).toEqual({ ok: false, message: 'Comptage des fiches impossible\u00a0: disque illisible' });
  });
});

describe('suivre la lecture tranche par tranche', () => {
  it('un suiveur arrivé en cours de lecture reçoit d’abord les tranches déjà lues, puis la suite, chaque fiche une fois', async () => {
    await remplir(450);
    const premier: string[] = [];
    const tardif: string[] = [];
    let finTardif = () => {};
    const finPremier = source.suivreLecture(T, (tranche) => {
      premier.push(...tranche.map((f) => f.id));
      // Joins once the read is under way.
      if (premier.length === 100) finTardif = source.suivreLecture(T, (t) => tardif.push(...t.map((f) => f.id)));
    });
    const lue = fiches(await source.lire(T, false));
    finPremier();
    finTardif();
    expect(premier).toHaveLength(450);
    expect(new Set(premier).size).toBe(450);
    expect([...tardif].sort()).toEqual([...premier].sort());
    expect(lue).toHaveLength(405);
    // The lists kept: nothing more to follow.
    const rien = vi.fn();
    source.suivreLecture(T, rien)();
    expect(rien).not.toHaveBeenCalled();
  });

  it('la faute d’un suiveur ne gâte pas la lecture', async () => {
    await remplir(150);
    const fin = source.suivreLecture(T, () => {
      throw new Error('suiveur en panne');
    });
    expect(fiches(await source.lire(T, true))).toHaveLength(15);
    fin();
  });
});

describe('une table déjà lue est demandée en une fois, coupée où la lecture précédente l’a coupée', () => {
  const cleBornes = () => `${CLE_BORNES}${ctx.base.name}.${T}`;
  /** The ids a follower gets, in the order the slices come, and the list read. */
  async function lireEnSuivant(s: SourceLocale) {
    const vus: string[] = [];
    const fin = s.suivreLecture(T, (tranche) => vus.push(...tranche.map((f) => f.id)));
    const liste = fiches(await s.lire(T, false));
    fin();
    return { vus, liste };
  }
  const clesDeLaTable = async () => (await ctx.base.table(T).toCollection().primaryKeys()).map(String);
  const article = (id: string) => ({ id, modifie_le: '2026-02-01T00:00:00.000Z', est_formation: false, designation: id });

  it('chaque fiche une fois, dans l’ordre des clés, même quand la table a changé depuis les coupes', async () => {
    await remplir(450);
    expect((await lireEnSuivant(source)).vus).toHaveLength(450);
    // Slices of 100 counted back from a last one of 20.
    expect(JSON.parse(localStorage.getItem(cleBornes())!)).toEqual(['a-00029', 'a-00129', 'a-00229', 'a-00329', 'a-00429']);

    // Cuts gone stale: records deleted (one of them a cut), added between the
    // cuts, and more past the last cut than its capped range holds.
    await ctx.base.table(T).bulkDelete(['a-00000', 'a-00150', 'a-00329']);
    await ctx.base.table(T).bulkPut([article('a-00150b'), article('0-avant-tout'), ...Array.from({ length: 300 }, (_, i) => article(`a-01${String(i).padStart(3, '0')}`))]);
    const autre = new SourceLocale(ctx.base, 100);
    try {
      lectures.remettre();
      const { vus, liste } = await lireEnSuivant(autre);
      const cles = await clesDeLaTable();
      expect(vus).toEqual(cles);
      expect(lectures.parTable(T)).toBe(cles.length);
      expect(liste).toHaveLength(await ctx.base.table(T).filter((f) => f.est_formation !== true).count());
      // The cuts follow the table as it now stands.
      expect(JSON.parse(localStorage.getItem(cleBornes())!)).toEqual(cles.filter((_, i) => (cles.length - 20 - (i + 1)) % 100 === 0 && i + 1 <= cles.length - 20));
    } finally {
      autre.fermer();
    }
  });

  it.each([
    ['pas du JSON', '{'],
    ['pas une liste', '"a-00099"'],
    ['pas dans l’ordre', '["a-00199","a-00099"]'],
    ['pas des textes', '[99,199]'],
  ])('des coupes illisibles (%s) donnent une lecture ordinaire', async (_, valeur) => {
    await remplir(250);
    localStorage.setItem(cleBornes(), valeur);
    expect((await lireEnSuivant(source)).vus).toEqual(await clesDeLaTable());
    expect(lectures.parTable(T)).toBe(250);
    expect(JSON.parse(localStorage.getItem(cleBornes())!)).toEqual(['a-00029', 'a-00129', 'a-00229']);
  });

  it('une table vidée oublie ses coupes ; une lecture bornée qui échoue rend son message', async () => {
    await remplir(250);
    localStorage.setItem(cleBornes(), '["a-00099","a-00199"]');
    vi.spyOn(ctx.base, 'transaction').mockRejectedValueOnce(new Error('disque illisible'));
    expect(await source.lire(T, false)).toEqual({ ok: false, message: 'Lecture des données impossible : disque illisible' });
    await ctx.base.table(T).clear();
    const autre = new SourceLocale(ctx.base, 100);
    try {
      expect(fiches(await autre.lire(T, false))).toEqual([]);
      expect(localStorage.getItem(cleBornes())).toBeNull();
    } finally {
      autre.fermer();
    }
  });

  it('bornesValides ne garde que des clés textes strictement croissantes', () => {
    expect(bornesValides(['a', 'b', 'c'])).toEqual(['a', 'b', 'c']);
    for (const v of [null, 'a', ['a', 'a'], ['b', 'a'], ['a', 2], Array.from({ length: 201 }, (_, i) => String(i).padStart(3, '0'))]) expect(bornesValides(v)).toEqual([]);
  });
});

describe('écritures de cette source : les listes suivent sans relire la table', () => {
  it('un enregistrement remplace la fiche en tête de sa liste ; une suppression retire les ids', async () => {
    await remplir(300);
    const avant = fiches(await source.lire(T, false));
    const modifiee = avant[50];
    const r = await source.ecrire(T, { id: modifiee.id, designation: 'Modifié' }, { utilisateur: 'awa', formation: false });
    expect(r.ok).toBe(true);
    const nouvelle = await source.ecrire(T, { designation: 'Nouveau' }, { utilisateur: 'awa', formation: false });
    const exercice = await source.ecrire(T, { designation: 'Exercice' }, { utilisateur: 'awa', formation: true });
    await calme();

    const apres = fiches(await source.lire(T, false));
    expect(apres).not.toBe(avant);
    expect(apres).toHaveLength(avant.length + 1);
    expect(apres.slice(0, 2).map((f) => f.designation)).toEqual(['Nouveau', 'Modifié']);
    expect(apres.filter((f) => f.id === modifiee.id)).toHaveLength(1);
    expect(apres[1].version_enregistrement).toBe(2);
    expect(fiches(await source.lire(T, true))[0]).toEqual(exercice.ok && exercice.fiche);
    // Only the store's own read of the record being saved; no whole-table read.
    expect(lectures.parTable(T)).toBe(300 + 1);

    const sup = await source.supprimer(T, [modifiee.id, nouvelle.ok ? nouvelle.fiche.id : '', 'fantome'], { utilisateur: 'awa' });
    expect(sup).toEqual({ ok: true, nombre: 3 });
    await calme();
    expect(fiches(await source.lire(T, false))).toHaveLength(avant.length - 1);
    expect(lectures.parTable(T)).toBe(301);
    expect(await ctx.base.table(T).count()).toBe(300 - 1 + 1);
  });

  it('les abonnés n’apprennent une écriture de la source que si elle le demande (changement venu d’un téléphone)', async () => {
    await remplir(20);
    await source.lire(T, false);
    const entendues: string[] = [];
    source.abonner((t) => entendues.push(t));
    await source.ecrire(T, { id: 'a-00003', designation: 'Ici' }, { utilisateur: 'awa', formation: false });
    await source.supprimer(T, ['a-00004'], { utilisateur: 'awa' });
    await calme();
    expect(entendues).toEqual([]);
    await source.ecrire(T, { id: 'a-00005', designation: 'Du téléphone' }, { utilisateur: 'awa', formation: false, annoncer: true });
    await source.supprimer(T, ['a-00006'], { utilisateur: 'awa', annoncer: true });
    await calme();
    expect(entendues).toEqual([T, T]);
    expect(fiches(await source.lire(T, false))[0].designation).toBe('Du téléphone');
  });

  it('une écriture pendant la lecture est reprise à la fin de cette seule lecture', async () => {
    await remplir(450);
    const lecture = source.lire(T, false);
    const ecrite = await source.ecrire(T, { id: 'a-00001', designation: 'Pendant la lecture' }, { utilisateur: 'awa', formation: false });
    await source.supprimer(T, ['a-00449'], { utilisateur: 'awa' });
    const liste = fiches(await lecture);
    expect(liste[0]).toEqual(ecrite.ok && ecrite.fiche);
    expect(liste.some((f) => f.id === 'a-00449')).toBe(false);
    expect(liste).toHaveLength(405 - 1);
    expect(lectures.parTable(T)).toBeLessThanOrEqual(450 + 1);
  });

  it('un échec rend un message et laisse les listes comme elles étaient', async () => {
    await remplir(10);
    const avant = fiches(await source.lire(T, false));
    vi.spyOn(ctx.base, 'enregistrerFiche').mockRejectedValueOnce(new Error('disque plein'));
    vi.spyOn(ctx.base, 'supprimerFiches').mockRejectedValueOnce(new Error('disque plein'));
    expect(await source.ecrire(T, { designation: 'x' }, { utilisateur: 'awa', formation: false })).toEqual({
      ok: false, message: 'Enregistrement non appliqué\u00a0: disque plein',
    });
    expect(await source.supprimer(T, [avant[0].id], { utilisateur: 'awa' })).toEqual({
      ok: false, message: 'Suppression non appliquée\u00a0: disque plein',
    });
    expect(await source.ecrire(T, null as never, { utilisateur: 'awa', formation: false })).toEqual({
      ok: false, message: 'Enregistrement non appliqué\u00a0: Fiche invalide.',
    });
    expect(fiches(await source.lire(T, false))).toBe(avant);
  });
});

describe('écritures faites ailleurs', () => {
  it('une fiche écrite hors de la source est relue par sa clé, et les abonnés l’apprennent', async () => {
    await remplir(300);
    await source.lire(T, false);
    const abonne = vi.fn();
    source.abonner(abonne);
    await ctx.base.enregistrerFiche(T, { id: 'a-00003', designation: 'Autre onglet' }, 'bintou');
    await ctx.base.supprimerFiches(T, ['a-00005'], 'bintou');
    await vi.waitFor(() => expect(abonne).toHaveBeenCalledWith(T));
    await calme();
    const liste = fiches(await source.lire(T, false));
    expect(liste[0]).toMatchObject({ id: 'a-00003', designation: 'Autre onglet' });
    expect(liste.some((f) => f.id === 'a-00005')).toBe(false);
    expect(lectures.parTable(T)).toBeLessThan(300 + 10);
  });

  it('une restauration ou une écriture en bloc fait relire la table entière au lecteur suivant', async () => {
    await remplir(100);
    await source.lire(T, false);
    const abonne = vi.fn();
    source.abonner(abonne);
    await ctx.base.restaurerDonnees({ [T]: [{ id: 'r1', designation: 'Restaurée', modifie_le: '2026-05-01T00:00:00.000Z' }] }, 'awa');
    expect(abonne).toHaveBeenCalledWith(T);
    expect(ids(await source.lire(T, false))).toEqual(['r1']);
    expect(lectures.parTable(T)).toBe(100 + 1);
  });

  it('une fiche ajoutée ou supprimée ailleurs pendant la lecture, parmi les clés déjà lues, est suivie, sans doublon', async () => {
    await remplir(450);
    const lecture = source.lire(T, false);
    await ctx.base.enregistrerFiche(T, { id: 'a-00050b', designation: 'Glissée' }, 'bintou');
    await ctx.base.supprimerFiches(T, ['a-00011'], 'bintou');
    const liste = fiches(await lecture);
    expect(liste.filter((f) => f.id === 'a-00050b')).toHaveLength(1);
    expect(liste.some((f) => f.id === 'a-00011')).toBe(false);
    expect(new Set(liste.map((f) => f.id)).size).toBe(liste.length);
    expect(liste).toHaveLength(405);
  });

  it('une écriture d’ailleurs pendant la lecture est reprise ; une restauration n’y mêle rien et se fait entendre', async () => {
    await remplir(450);
    let lecture = source.lire(T, false);
    await ctx.base.enregistrerFiche(T, { id: 'a-00400', designation: 'Ailleurs' }, 'bintou');
    expect(fiches(await lecture).find((f) => f.id === 'a-00400')?.designation).toBe('Ailleurs');

    const autre = new SourceLocale(ctx.base, 100);
    try {
      const abonne = vi.fn();
      autre.abonner(abonne);
      lecture = autre.lire(T, false);
      await ctx.base.restaurerDonnees({ [T]: [{ id: 'r1' }] }, 'awa');
      // The read under way gives the table as it began (its slices share one
      // transaction, which the restore waits for) or starts over on the
      // restored one: never a mix. Then the restore is heard and read.
      const pendant = ids(await lecture);
      if (pendant.length !== 1) expect(pendant).not.toContain('r1');
      await vi.waitFor(() => expect(abonne).toHaveBeenCalledWith(T));
      expect(ids(await autre.lire(T, false))).toEqual(['r1']);
    } finally {
      autre.fermer();
    }
  });
});

describe('la marque de la table : des listes exactes d’un démarrage à l’autre', () => {
  const marque = async (s: SourceLocale = source) => {
    const liste = fiches(await s.lire(T, false));
    return s.marqueListe(T, liste);
  };

  it('les listes lues tiennent la marque de la table et la suivent à chaque écriture de cette source', async () => {
    await remplir(150);
    const m0 = await marque();
    expect(m0).not.toBeNull();
    expect(jetonTable(ctx.base.name, T)).toBe(m0);
    // Kept lists come at once: nothing to show while they are read.
    expect(source.marqueAvantLecture(T)).toBeNull();
    const ancienne = fiches(await source.lire(T, false));

    await source.ecrire(T, { designation: 'Nouvelle' }, { utilisateur: 'awa', formation: false });
    const m1 = await marque();
    expect(m1).not.toBe(m0);
    expect(m1).toBe(jetonTable(ctx.base.name, T));
    // The list handed out before the write holds no mark.
    expect(source.marqueListe(T, ancienne)).toBeNull();

    await source.supprimer(T, ['a-00003'], { utilisateur: 'awa' });
    await source.ecrire(T, { designation: 'Exercice' }, { utilisateur: 'awa', formation: true });
    const m2 = await marque();
    expect(m2).not.toBe(m1);
    expect(m2).toBe(jetonTable(ctx.base.name, T));

    // The next start-up finds the same mark before its read, and reads the table at it.
    const autre = new SourceLocale(ctx.base, 100);
    try {
      expect(autre.marqueAvantLecture(T)).toBe(m2);
      expect(await marque(autre)).toBe(m2);
    } finally {
      autre.fermer();
    }
  });

  it.each<[string, () => Promise<unknown>, 'aucune' | 'relue']>([
    ['une écriture faite ailleurs', () => ctx.base.enregistrerFiche(T, { id: 'a-00007', designation: 'Autre onglet' }, 'bintou'), 'aucune'],
    ['une suppression faite ailleurs', () => ctx.base.supprimerFiches(T, ['a-00007'], 'bintou'), 'aucune'],
    ['une réception d’un autre appareil', () => placerFichesRecues(ctx.base, T, [{ ...fiches0[0], designation: 'Reçue' }]), 'aucune'],
    ['une restauration', () => ctx.base.restaurerDonnees({ [T]: [{ id: 'r1', designation: 'Restaurée' }] }, 'awa'), 'relue'],
  ])('%s : les listes suivies n’ont plus de marque ; relue en entier, la table a la sienne', async (_, ecrire, attendu) => {
    await remplir(50);
    fiches0 = fiches(await source.lire(T, false)) as Fiche[];
    expect(source.marqueListe(T, fiches0)).not.toBeNull();
    await ecrire();
    await calme();
    const m = source.marqueListe(T, fiches(await source.lire(T, false)));
    if (attendu === 'aucune') expect(m).toBeNull();
    else expect(m).toBe(jetonTable(ctx.base.name, T));
    expect(m).not.toBe(source.marqueListe(T, fiches0) ?? 'x');
  });

  it('une écriture pendant la lecture : les listes lues n’ont pas de marque', async () => {
    await remplir(450);
    const lecture = source.lire(T, false);
    await source.ecrire(T, { id: 'a-00001', designation: 'Pendant la lecture' }, { utilisateur: 'awa', formation: false });
    expect(source.marqueListe(T, fiches(await lecture))).toBeNull();
  });
});

describe('idsDeLaPartie', () => {
  it.each([
    ['vide', { d: 0 }, []],
    ['une clé', { from: 'a', to: 'a', d: 1 }, ['a']],
    ['arbre de clés', { from: 'b', to: 'b', l: { from: 'a', to: 'a' }, r: { from: 'c', to: 'c' }, d: 2 }, ['b', 'c', 'a']],
    ['plage', { from: 'a', to: 'c', d: 1 }, null],
    ['table entière', { from: -Infinity, to: [[]], d: 1 }, null],
  ] as [string, unknown, string[] | null][])('%s', (_nom, arbre, attendu) => {
    expect(idsDeLaPartie(arbre)).toEqual(attendu);
  });
});

// The lists a module screen gets are the same array while nothing changes: the
// screen keys its search index on it.
it('garde le même tableau d’une lecture à l’autre tant que rien ne change', async () => {
  await remplir(5);
  const a = await source.lire(T, true);
  await source.ecrire(T, { designation: 'réelle' }, { utilisateur: 'awa', formation: false });
  expect(fiches(await source.lire(T, true))).toBe(fiches(a));
  const f: Fiche | undefined = fiches(await source.lire(T, false))[0];
  expect(f?.designation).toBe('réelle');
});
