// The printable A4 "Point du jour": the same figures as the dashboard's
// blocks, as one table of the shared document layout.
import type { Structure } from '../../../core/structure';
import { formaterMontant } from '../../../core/montants';
import type { DocumentAssemble } from '../../../documents/document';
import type { PointDuJour } from './selection-jour';
import { texteEcart } from './selection-jour';
import { TEXTES_JOUR } from './textes-jour';

const marque = (exemple: boolean) => (exemple ? ' (exemple)' : '');
const exemples = (oui: boolean) => (oui ? ' (exemples)' : '');

export function documentPointDuJour(point: PointDuJour, structure: Structure): DocumentAssemble {
  const m = (v: number) => formaterMontant(v, structure.devise);
  const lignes: string[][] = [];
  const t = TEXTES_JOUR;

  if (point.echeances.length === 0) lignes.push([t.echeances, t.aucuneEcheance, '', '']);
  for (const l of point.echeances) {
    lignes.push([
      t.echeances,
      `${l.numero} — ${l.cliente} — ${l.modele}${marque(l.exemple)}`,
      `${l.date} · ${texteEcart(l.ecart)}`,
      m(l.reste),
    ]);
  }

  const r = point.recouvrement;
  lignes.push([t.recouvrement + exemples(r.exemples), t.totalRecouvrement, '', m(r.total)]);
  if (r.debitrices.length === 0) lignes.push([t.recouvrement, r.commandes === 0 ? t.aucuneCommande : t.aucuneDette, '', '']);
  r.debitrices.forEach((d, i) =>
    lignes.push([t.recouvrement, `${i + 1}. ${d.cliente}`, `${d.commandes} commande${d.commandes > 1 ? 's' : ''}`, m(d.montant)]),
  );

  const c = point.caisse;
  for (const [libelle, s] of [[t.caisseJour, c.jour], [t.caisseMois, c.mois], [t.caisseTout, c.tout]] as const) {
    lignes.push([t.caisse + exemples(c.exemples), libelle, `Entrées ${m(s.entrees)} · Sorties ${m(s.sorties)}`, m(s.solde)]);
  }

  if (point.stock.length === 0) lignes.push([t.stock, t.aucunStock, '', '']);
  for (const a of point.stock) {
    lignes.push([
      t.stock,
      `${a.designation}${marque(a.exemple)}`,
      [a.famille, `${a.stock} / seuil ${a.seuil}`, a.fournisseur].filter(Boolean).join(' · '),
      '',
    ]);
  }

  return {
    titre: 'Point du jour',
    dateDocument: point.date,
    structure,
    entetes: ['Rubrique', 'Élément', 'Précision', 'Montant'],
    lignes,
    alignements: ['left', 'left', 'left', 'right'],
    largeursColonnes: [18, 34, 30, 18],
    densiteTableau: 'normal',
    signable: false,
    orientation: 'portrait',
  };
}

/** "point-du-jour-2026-11-29.pdf" from "29/11/2026". */
export function nomFichierPointDuJour(date: string): string {
  const [j, mo, a] = date.split('/');
  return `point-du-jour-${a}-${mo}-${j}.pdf`;
}
