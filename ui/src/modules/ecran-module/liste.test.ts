import { describe, expect, it } from 'vitest';
import { IndexListe, indicateursAffiches, libelleIndicateur, texteCompte, type CritereListe } from './liste';
import {
  colonnesListeCompacte, couleurStatut, libelleCourtListe, libelleFiche, texteWhatsAppFiche,
} from './presentation-liste';
import { validerFormulaire, valeursNouvelleFiche } from './formulaire-logique';
import { MODULES } from '../../core/modules/liste-modules';
import { evaluerCalcules } from '../../core/modules/liste-modules';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import type { Fiche } from '../../core/types-base';

const [module1, module2, module3] = MODULES;

let n = 0;
function fiche(valeurs: Record<string, unknown>, meta: Partial<Fiche> = {}): Fiche {
  n++;
  return {
    id: `id-${n}`, op_uuid: `op-${n}`, version_enregistrement: 1, cree_le: '', est_exemple: false, est_formation: false,
    modifie_le: `2026-01-01T00:00:${String(60 - n).padStart(2, '0')}.000Z`, ...valeurs, ...meta,
  } as Fiche;
}
const tous: CritereListe = { recherche: '', filtreStatut: 'TOUS', triColonne: '', triSens: 'asc' };

describe('displayed list', () => {
  const commandes = [
    fiche({ numero_commande: 'A', montant_total: 10000, date_livraison: '01/12/2026', statut: 'En couture', observations: 'Robe élégante' }),
    fiche({ numero_commande: 'B', montant_total: 9000, date_livraison: '29/11/2026', statut: 'En couture' }),
    fiche({ numero_commande: 'C', montant_total: '', date_livraison: '15/01/2027', statut: 'Livrée & Soldée', nom_cliente: 'Éliane' }),
    fiche({ numero_commande: 'D', montant_total: 25000, date_livraison: 'à fixer', statut: 'En couture' }),
  ];
  const index = new IndexListe(module1, commandes);
  const numeros = (c: Partial<CritereListe>) => index.affichees({ ...tous, ...c }).map((f) => f.numero_commande);

  it.each([
    ['montant_total', 'asc', ['C', 'B', 'A', 'D']],
    ['montant_total', 'desc', ['D', 'A', 'B', 'C']],
    ['date_livraison', 'asc', ['B', 'A', 'C', 'D']],
    ['date_livraison', 'desc', ['D', 'C', 'A', 'B']],
    ['numero_commande', 'desc', ['D', 'C', 'B', 'A']],
  ] as const)('sorts by %s %s', (triColonne, triSens, attendu) => {
    expect(numeros({ triColonne, triSens })).toEqual(attendu);
  });

  it('keeps the newest-first order among equal values', () => {
    expect(numeros({ triColonne: 'statut', triSens: 'asc' })).toEqual(['A', 'B', 'D', 'C']);
    expect(numeros({ triColonne: 'statut', triSens: 'desc' })).toEqual(['C', 'A', 'B', 'D']);
  });

  it('compares a computed margin as text', () => {
    const modeles = [fiche({ marge_unitaire: 9000 }), fiche({ marge_unitaire: 10000 }), fiche({ marge_unitaire: -500 })];
    const r = new IndexListe(module3, modeles).affichees({ ...tous, triColonne: 'marge_unitaire', triSens: 'asc' });
    expect(r.map((f) => f.marge_unitaire)).toEqual([-500, 10000, 9000]);
  });

  it.each([
    ['elegante', ['A']],
    ['  ÉLIANE ', ['C']],
    ['25 000', []],
    ['25000', ['D']],
    ['id-2', ['B']],
  ])('searches %j across every value, accents folded', (recherche, attendu) => {
    expect(numeros({ recherche })).toEqual(attendu);
  });

  it('filters on the exact status and combines with search', () => {
    expect(numeros({ filtreStatut: 'En couture' })).toEqual(['A', 'B', 'D']);
    expect(numeros({ filtreStatut: 'En couture', recherche: 'robe' })).toEqual(['A']);
  });

  // The tables keep what they measured per displayed array: the same criteria must give the same array back.
  it('hands the same list back while the criteria stay', () => {
    const c: CritereListe = { ...tous, triColonne: 'date_livraison' };
    const a = index.affichees(c);
    expect(index.affichees({ ...c })).toBe(a);
    expect(index.affichees({ ...c, triSens: 'desc' })).not.toBe(a);
    expect(index.affichees({ ...c }).map((f) => f.numero_commande)).toEqual(['B', 'A', 'C', 'D']);
  });
});

describe('indicators and heading', () => {
  const exemple = (v: Record<string, unknown>) => fiche(evaluerCalcules(module1, v), { est_exemple: true });
  const liste = [
    exemple({ quantite: 1, prix_unitaire: 25000, statut: 'En couture' }),
    exemple({ quantite: 2, prix_unitaire: 10000, statut: 'En couture' }),
    fiche(evaluerCalcules(module1, { quantite: 1, prix_unitaire: 5000, montant_verse: 2000, statut: 'Mesures prises / Coupe' })),
  ];

  it('leaves samples out unless only samples are displayed', () => {
    expect(indicateursAffiches(module1, liste, 'FCFA').map((i) => i.texte)).toEqual(['5 000 FCFA', '3 000 FCFA', '1', '1']);
    expect(indicateursAffiches(module1, liste.slice(0, 2), 'FCFA').map((i) => i.texte)).toEqual(['45 000 FCFA', '45 000 FCFA', '0', '2']);
  });

  it('counts the displayed records', () => {
    expect(texteCompte(liste, true)).toBe('3 éléments');
    expect(texteCompte(liste.slice(0, 1), true)).toBe('1 élément (exemples)');
    expect(texteCompte([], false)).toBe('0 élément · Lecture seule');
  });
});

describe('phone table columns', () => {
  it('picks three columns with short labels for each module', () => {
    const obtenu = MODULES.map((m) =>
      colonnesListeCompacte(m).map((cle) => [cle, libelleCourtListe(m.champs.find((c) => c.cle === cle)!.libelle)]),
    );
    expect(obtenu).toEqual([
      [['numero_commande', 'Réf.'], ['date_commande', 'Date'], ['montant_total', 'Total']],
      [['code_cliente', 'Code fiche'], ['nom_cliente', 'Nom cliente'], ['categorie_cliente', 'Profil']],
      [['code_modele', 'Code modèle'], ['designation', 'Nom du modèl'], ['cout_revient', 'Coût']],
      [['code_article', 'Code article'], ['designation', 'Tissu'], ['prix_unitaire', 'Prix']],
      [['numero_piece', 'Réf.'], ['date_operation', 'Date'], ['montant_entree', 'Entrée caisse']],
    ]);
  });

  it('gives the status column the last place', () => {
    const m = { ...module1, colonnes: ['numero_commande', 'statut', 'nom_cliente', 'type_tenue', 'montant_total'] };
    expect(colonnesListeCompacte(m)).toEqual(['numero_commande', 'montant_total', 'statut']);
  });

  it.each([
    ['Montant réellement versé', 'Versé'],
    ['Reste à verser (FCFA)', 'Arriéré'],
    ['Catégorie du bien', 'Cat.'],
    ['Immatriculation', 'Véhicule'],
    ['Désignation complète', 'Désignation'],
  ])('short label of %j is %j', (libelle, attendu) => expect(libelleCourtListe(libelle)).toBe(attendu));
});

describe('record presentation', () => {
  it('colours the workshop statuses', () => {
    const couleurs = new Map<string, string>();
    for (const m of MODULES) for (const o of m.champs.find((c) => c.type === 'statut')!.options!) couleurs.set(o, couleurStatut(o));
    const nonBleus = [...couleurs].filter(([, c]) => c !== 'bleu');
    expect(nonBleus).toEqual([
      ['Actif', 'vert'], ['Stock bas à racheter', 'orange'], ['Validé', 'vert'], ['Justificatif en attente', 'orange'],
    ]);
    expect(['Annulée', 'Archivé'].map(couleurStatut)).toEqual(['rouge', 'gris']);
  });

  it.each([
    ['Total total commande', 'Total commande'],
    ['Total entrée caisse', 'Total entrée caisse'],
    ['Reste à recouvrer', 'Reste à recouvrer'],
    ['Nouvelle nouvelle', 'Nouvelle'],
  ])('shows the indicator %j as %j', (libelle, attendu) => {
    expect(libelleIndicateur(libelle)).toBe(attendu);
  });

  it('names records by their own number and name, never by their id', () => {
    const cas: Array<[Record<string, unknown>, string]> = [
      [{ id: 'ac9a3a65', numero_commande: 'CMD-1', nom_cliente: 'Mme Awa Diallo' }, 'CMD-1 — Mme Awa Diallo'],
      [{ id: 'ac9a3a65', code_cliente: 'CLI-1', nom_cliente: 'Bintou' }, 'Bintou'],
      [{ id: 'ac9a3a65', numero_piece: 'CAI-7', libelle_operation: 'Acompte robe' }, 'CAI-7 — Acompte robe'],
      [{ id: 'ac9a3a65', designation: 'Robe sirène' }, 'Robe sirène'],
      [{ id: 'ac9a3a65', nom_cliente: '  ' }, ''],
    ];
    for (const [fiche, attendu] of cas) expect(libelleFiche(fiche)).toBe(attendu);
  });

  it('writes the WhatsApp summary with amounts and without empty fields', () => {
    const t = texteWhatsAppFiche(module2, { nom_cliente: 'Awa', telephone: '', code_cliente: 'CLI-1' }, { ...STRUCTURE_DEFAUT, nomOrganisme: 'Atelier Grâce' }, 'FCFA');
    expect(t).toBe('*Atelier Grâce — Fiche cliente & mesures*\n- Code fiche : CLI-1\n- Nom cliente / Enfant : Awa');
    const c = texteWhatsAppFiche(module1, { prix_unitaire: 25000 }, STRUCTURE_DEFAUT, 'FCFA');
    expect(c.split('\n')[1]).toBe('- Prix façon / tenue : 25 000 FCFA');
  });
});

describe('form values and checks', () => {
  it('proposes the defaults of a new order and takes what the draft holds', () => {
    const v = valeursNouvelleFiche(module1, { nom_cliente: 'Awa', quantite: '', statut: null }, new Date(2026, 10, 20, 9));
    expect(v).toMatchObject({
      date_commande: '20/11/2026', date_livraison: '20/11/2026', type_tenue: 'Robe pagne / Wax',
      tissu_fourni: 'Tissu apporté par cliente', mode_paiement: 'Espèces', statut: 'Mesures prises / Coupe',
      nom_cliente: 'Awa', quantite: '',
    });
    expect(v.numero_commande).toMatch(/^COM-2026-\d{4}$/);
  });

  it('reports required, date and negative errors under their labels', () => {
    const v = { ...valeursNouvelleFiche(module1, null), nom_cliente: '   ', montant_verse: -5, quantite: 1, prix_unitaire: 0, date_livraison: '31/04/2026' };
    expect(validerFormulaire(module1, v)).toEqual({
      nom_cliente: 'Le champ « Cliente / Enfant » est obligatoire.',
      montant_verse: 'Le champ « Acompte versé » ne peut pas être négatif.',
      date_livraison: "La date 31/04/2026 n'existe pas dans le calendrier.",
    });
  });
});
