import { execFileSync } from 'node:child_process';
import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { module1 } from '../../core/modules/module1-commandes';
import type { Valeurs } from '../../core/modules/types';
import {
  exporterCsv, importerLignes, messageEnteteInconnue, messageImportInterrompu, preparerImportCsv, MESSAGE_CSV_ILLISIBLE,
  MESSAGE_CSV_VIDE, MESSAGE_IMPORT_REFUSE, type ApercuImport,
} from './actions-csv';
import { contenuCsv, correspondanceColonnes, ficheDepuisLigne, lireCsv, nombreCsv, nomFichierCsv, texteCsv } from './csv';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const commande = (modif: Valeurs = {}): Valeurs => ({
  id: 'x1', op_uuid: 'o1', version_enregistrement: 3, est_exemple: false,
  numero_commande: 'CMD-1', date_commande: '01/12/2026', date_livraison: '08/12/2026',
  nom_cliente: 'Awa "la grande"', type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Tissu apporté par cliente',
  quantite: 2, prix_unitaire: 12500.5, montant_total: 25001, montant_verse: 1e21, reste_a_payer: 0,
  mode_paiement: 'Espèces', statut: 'En couture', observations: 'Doublure a;b\nfinitions main',
  ...modif,
});
const fichierTexte = (t: string | Uint8Array) => new Blob([t as BlobPart]);

describe('CSV export', () => {
  it('writes BOM, CRLF, labels, quoted values and plain numbers that an independent reader reads back', () => {
    const texte = contenuCsv(module1, [commande(), commande({ nom_cliente: undefined, observations: null })]);
    expect(texte.startsWith('\uFEFFN° commande;Date dépôt tissu;')).toBe(true);
    expect(texte.endsWith('\r\n')).toBe(false);
    expect(texte).toContain(';"Awa ""la grande""";');
    expect(texte).toContain(';12500.5;25001;1000000000000000000000;0;');
    expect(texte).toContain('"Doublure a;b\nfinitions main"');
    expect(texte).not.toMatch(/x1|o1/);

    const lu = execFileSync(
      'python3',
      ['-c', "import csv,io,json,sys; print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8-sig'), newline=''), delimiter=';'))))"],
      { input: Buffer.from(texte, 'utf8') },
    ).toString();
    const lignes = JSON.parse(lu) as string[][];
    expect(lignes).toHaveLength(3);
    expect(lignes[0]).toEqual(module1.champs.map((c) => c.libelle));
    expect(lignes[1][3]).toBe('Awa "la grande"');
    expect(lignes[1][module1.champs.length - 1]).toBe('Doublure a;b\nfinitions main');
    expect(lignes[2][3]).toBe('');
    expect(lireCsv(texte)).toEqual(lignes);
  });

  it('names the file after today and reports the saved lines', async () => {
    expect(nomFichierCsv(module1, new Date(2026, 11, 1))).toBe('module1-01-12-2026.csv');
    const enregistrer = vi.fn().mockResolvedValue({ ok: true, message: 'Fichier « module1-01-12-2026.csv » téléchargé.' });
    expect(await exporterCsv(module1, [], new Date(), enregistrer)).toBeNull();
    const r = await exporterCsv(module1, [commande(), commande()], new Date(2026, 11, 1), enregistrer);
    expect(r?.message).toBe('2 ligne(s) CSV exportée(s). Fichier « module1-01-12-2026.csv » téléchargé.');
    expect(enregistrer).toHaveBeenCalledWith('module1-01-12-2026.csv', 'text/csv;charset=utf-8', expect.any(String), false);
    enregistrer.mockResolvedValueOnce({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
    expect((await exporterCsv(module1, [commande()], new Date(), enregistrer))?.message).toBe("Échec d'enregistrement Windows : disque plein");
  });
});

describe('CSV cells a spreadsheet could run', () => {
  it.each([
    ['a formula', '=1+1', "'=1+1"],
    ['a plus', '+33 6 12', "'+33 6 12"],
    ['a minus in a text', '-2 tenues', "'-2 tenues"],
    ['an at sign', '@SOMME(A1)', "'@SOMME(A1)"],
    ['a leading tab', '\tx', "'\tx"],
    ['a leading carriage return', '\rx', "'\rx"],
    ['a negative number stays a number', -500, '-500'],
    ['a sign further in', 'Awa = reine', 'Awa = reine'],
    ['an apostrophe already there', "'Tis", "'Tis"],
  ])('%s', (_, valeur, attendu) => {
    expect(texteCsv(valeur)).toBe(attendu);
    // Read back, the value comes out as it went in.
    const relu = lireCsv(contenuCsv(module1, [commande({ nom_cliente: valeur })]))[1][3];
    expect(relu).toBe(String(valeur));
  });

  it.skipIf(!existsSync('/usr/bin/ssconvert'))('a spreadsheet shows them as text and computes nothing', () => {
    const dossier = mkdtempSync(join(tmpdir(), 'korvel-csv-'));
    try {
      const valeurs = ['=1+1', '+2+3', '-4+5', '@SOMME(1;2)', '=HYPERLINK("http://x";"clic")'];
      // A line as a file without the apostrophe would hold it: it shows that the reader does compute.
      const temoin = commande({ nom_cliente: 'x' });
      const texte = contenuCsv(module1, [...valeurs.map((v) => commande({ nom_cliente: v })), temoin]).replace(';x;', ';=40+2;');
      writeFileSync(join(dossier, 'export.csv'), texte);
      // This reader only guesses "," or tab: the cells go over as written, apostrophes included.
      execFileSync('python3', [
        '-c',
        "import csv; r = csv.reader(open('export.csv', encoding='utf-8-sig', newline=''), delimiter=';'); " +
          "w = csv.writer(open('virgules.csv', 'w', newline=''), quoting=csv.QUOTE_ALL); [w.writerow(l) for l in r]",
      ], { cwd: dossier });
      execFileSync('ssconvert', ['virgules.csv', 'lu.csv'], { cwd: dossier, stdio: 'ignore' });
      const lu = lireCsv(readFileSync(join(dossier, 'lu.csv'), 'utf8')).slice(1).map((l) => l[3]);
      expect(lu).toEqual([...valeurs, '42']);
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });
});

describe('CSV reading', () => {
  it('splits quoted line breaks, drops blank lines, and takes "," when the header has no ";"', () => {
    expect(lireCsv('a;b\r\n"x;y";" 2 "\n\n  \n"l1\r\nl2";"dit ""oui"""')).toEqual([
      ['a', 'b'], ['x;y', '2'], ['l1\r\nl2', 'dit "oui"'],
    ]);
    expect(lireCsv('nom,montant\nAwa,"12,5"\n')).toEqual([['nom', 'montant'], ['Awa', '12,5']]);
  });

  it.each([
    ['N° commande', 'numero_commande'],
    ['numero_commande', 'numero_commande'],
    ['NUMERO_COMMANDE', 'numero_commande'],
    ['Numero commande', null],
    ['Total commande', 'montant_total'],
  ])('header %j → %s', (entete, cle) => expect(correspondanceColonnes(module1, [entete])).toEqual([cle]));

  it.each([
    ['12 500', 12500], ['12\u00a0500', 12500], ['12,5', 12.5], ['-3', -3], ['abc', 0], ['', 0], ['1,2,3', 0],
  ])('number %j → %d', (cellule, n) => expect(nombreCsv(cellule)).toBe(n));

  it('recomputes calculated fields and fills automatic values only where the cell is empty', () => {
    const colonnes = correspondanceColonnes(module1, ['N° commande', 'Nb tenues', 'Prix façon / tenue', 'Total commande', 'Acompte versé', 'Date dépôt tissu']);
    const maintenant = new Date(2026, 11, 1, 10, 0, 0, 42);
    const f = ficheDepuisLigne(module1, colonnes, ['', '2', '12 500', '999', 'abc', '03/12/2026'], maintenant);
    expect(f).toMatchObject({
      est_exemple: false, numero_commande: 'COM-2026-0042', quantite: 2, prix_unitaire: 12500,
      montant_total: 25000, montant_verse: 'abc', reste_a_payer: 25000, date_commande: '03/12/2026', date_livraison: '01/12/2026',
    });
    expect(ficheDepuisLigne(module1, colonnes, ['CMD-9'], maintenant).numero_commande).toBe('CMD-9');
  });
});

describe('CSV import', () => {
  const ctx = baseDeTest();
  const ecrireDans = (formation: boolean) => async (fiche: Valeurs) => ({
    ok: true,
    fiche: await ctx.base.enregistrerFiche(module1.table, fiche, 'proprietaire', formation),
  });
  const preparer = async (contenu: string | Uint8Array, peutEcrire = true): Promise<ApercuImport> => {
    const r = await preparerImportCsv(fichierTexte(contenu), { module: module1, peutEcrire, maintenant: () => new Date(2026, 11, 1) });
    if (!r.ok) throw new Error(r.message);
    return r.apercu;
  };

  it('re-imports an export as copies with new ids, and as training records in training mode', async () => {
    const original = await ctx.base.enregistrerFiche(
      module1.table,
      commande({ id: undefined, op_uuid: undefined, montant_verse: 5000, reste_a_payer: 20001 }),
      'proprietaire',
    );
    const apercu = await preparer(contenuCsv(module1, [original]));
    expect(apercu).toMatchObject({ lues: 1, aRevoir: [], encodage: 'UTF-8' });
    const r = await importerLignes(apercu, ecrireDans(false));
    expect(r).toMatchObject({ ok: true, message: '1 ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: UTF-8.', importees: 1 });
    const reelles = await ctx.base.lireFiches(module1.table, { formation: false });
    expect(reelles).toHaveLength(2);
    const copie = reelles.find((f) => f.id !== original.id)!;
    expect(r.ids).toEqual([copie.id]);
    for (const champ of module1.champs) expect(copie[champ.cle], champ.cle).toEqual(original[champ.cle]);

    await importerLignes(apercu, ecrireDans(true));
    expect(await ctx.base.lireFiches(module1.table, { formation: true })).toHaveLength(1);
    expect(await ctx.base.lireFiches(module1.table, { formation: false })).toHaveLength(2);
  });

  it('sets aside, before anything is written, every line the form would refuse, with its line and reason', async () => {
    const valide = commande({ montant_verse: 5000 });
    const lignes = [
      valide,
      commande({ nom_cliente: '', montant_verse: 5000 }),
      commande({ type_tenue: 'Smoking', montant_verse: 5000 }),
      commande({ date_livraison: '31/02/2026', quantite: '2,5', montant_verse: 'beaucoup' }),
      valide,
    ];
    const apercu = await preparer(contenuCsv(module1, lignes));
    expect(apercu.lues).toBe(5);
    expect(apercu.valides.map((l) => l.ligne)).toEqual([2, 6]);
    expect(apercu.aRevoir).toEqual([
      { ligne: 3, raisons: ['Le champ « Cliente / Enfant » est obligatoire.'] },
      { ligne: 4, raisons: ['Le champ «\u00a0Modèle / Tenue\u00a0» n’accepte pas «\u00a0Smoking\u00a0»\u00a0: choisissez une valeur de sa liste.'] },
      { ligne: 5, raisons: [expect.stringMatching(/date/i), expect.stringContaining('Nb tenues\u00a0» attend un nombre entier'), expect.stringContaining('Acompte versé\u00a0» attend un montant')] },
    ]);
    expect(await ctx.base.table(module1.table).count()).toBe(0);
    expect((await importerLignes(apercu, ecrireDans(false))).importees).toBe(2);
  });

  it('reads a French spreadsheet export in Windows-1252 and says so', async () => {
    // "Cliente / Enfant;Modèle / Tenue" then "Hélène;Kaba / Boubou cérémonie", as Excel saves it in France.
    const cp1252 = (t: string) => Uint8Array.from([...t].map((c) => ({ é: 0xe9, è: 0xe8 })[c] ?? c.charCodeAt(0)));
    const apercu = await preparer(cp1252('Cliente / Enfant;Modèle / Tenue\r\nHélène;Kaba / Boubou cérémonie\r\n'));
    expect(apercu.encodage).toBe('Windows-1252');
    // Read right, the model is one of the list: only the missing fields are reasons.
    expect(apercu.aRevoir[0].raisons.join(' ')).not.toMatch(/Modèle|Cliente/);
  });

  it('refuses readers, empty files and unknown headers, and keeps what was written before a failure', async () => {
    expect(await preparerImportCsv(fichierTexte('N° commande\nA'), { module: module1, peutEcrire: false })).toEqual({ ok: false, message: MESSAGE_IMPORT_REFUSE });
    await expect(preparer('\uFEFFN° commande\r\n\r\n')).rejects.toThrow(MESSAGE_CSV_VIDE);
    await expect(preparer('Prénom;Ville\nAwa;Dakar')).rejects.toThrow(messageEnteteInconnue(module1));
    const illisible = { arrayBuffer: () => Promise.reject(new Error('x')) } as unknown as Blob;
    expect(await preparerImportCsv(illisible, { module: module1, peutEcrire: true })).toEqual({ ok: false, message: MESSAGE_CSV_ILLISIBLE });

    let appels = 0;
    const capricieux = async (f: Valeurs) => {
      appels++;
      if (appels === 2) return { ok: false };
      if (appels === 4) throw new Error('disque');
      return ecrireDans(false)(f);
    };
    const apercu = await preparer(contenuCsv(module1, ['A', 'B', 'C', 'D', 'E'].map((n) => commande({ nom_cliente: n, montant_verse: 0 }))));
    const r = await importerLignes(apercu, capricieux);
    expect(r).toMatchObject({ ok: false, message: messageImportInterrompu(2, ' (disque)'), importees: 2 });
    expect((await ctx.base.lireFiches(module1.table)).map((f) => f.nom_cliente).sort()).toEqual(['A', 'C']);
  });
});
