// How records read in the lists and on the sheet: phone columns and their
// short labels, record labels, status badge colours, amounts, WhatsApp text.
import type { DefinitionChamp, DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Structure } from '../../core/structure';
import { estMontantAffiche, estMontantListeCompacte, formaterMontant, formaterMontantEcran, formaterQuantite, typographieMontant } from '../../core/montants';
import { nombre } from '../../core/modules/formules';

export function champDe(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

/** The three columns of the phone table. */
export function colonnesListeCompacte(module: DefinitionModule): string[] {
  const [premiere, ...suite] = module.colonnes;
  if (premiere === undefined) return [];
  const statut = suite.find((c) => champDe(module, c)?.type === 'statut');
  const autres = suite.filter((c) => c !== statut);
  const montant = autres.find((c) => {
    const ch = champDe(module, c);
    return ch ? estMontantListeCompacte(ch.cle, ch.type) : false;
  });
  const places = 3 - 1 - (statut ? 1 : 0);
  const choisies = autres.slice(0, places);
  if (montant && places > 0 && !choisies.includes(montant)) choisies[places - 1] = montant;
  return [premiere, ...choisies, ...(statut ? [statut] : [])];
}

const plier = (t: string) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

/** Short header of a phone-table column. */
export function libelleCourtListe(libelle: string): string {
  const l = libelle.replace(/\s*\([^)]*\)/g, '').trim();
  const p = plier(l);
  const regles: Array<[boolean, string]> = [
    [p.startsWith('immatriculation'), 'Véhicule'],
    [p.startsWith('numero') || p.startsWith('n°'), 'Réf.'],
    [p.startsWith('categorie'), 'Cat.'],
    [p.startsWith('conducteur'), 'Conducteur'],
    [p.startsWith('statut'), 'Statut'],
    [p.startsWith('date'), 'Date'],
    [p.startsWith('montant reellement verse'), 'Versé'],
    [p.startsWith('montant attendu'), 'Attendu'],
    [p.startsWith('reste a verser') || p.includes('arrier'), 'Arriéré'],
    [p.startsWith('solde'), 'Solde'],
    [p.startsWith('cout total'), 'Coût'],
    [p.startsWith('montant'), 'Montant'],
    [p.startsWith('prix'), 'Prix'],
  ];
  const trouvee = regles.find(([ok]) => ok);
  if (trouvee) return trouvee[1];
  if (l.length <= 13) return l;
  const premier = l.split(/\s+/)[0];
  if (premier.length >= 4 && premier.length <= 13) return premier;
  return l.slice(0, 12).trim();
}

export type AlignementCompact = 'left' | 'center' | 'right';

export function alignementCompact(champ: DefinitionChamp | undefined): AlignementCompact {
  if (!champ) return 'left';
  if (estMontantListeCompacte(champ.cle, champ.type) || champ.type === 'entier' || champ.type === 'decimal') return 'right';
  if (champ.type === 'statut' || champ.type === 'date') return 'center';
  return 'left';
}

// A record is named the way the workshop knows it: its own number, then who
// or what it is about ("CMD-2026-014 — Mme Awa Diallo"); never its internal id.
const CLES_REFERENCE = [
  'numero_commande', 'numero_piece', 'numero_evenement', 'numero_contrat', 'numero_dossier', 'immatriculation',
  'code_client', 'code_produit', 'reference_article', 'numero',
];
export const CLES_NOM = ['nom_cliente', 'nom_complet', 'designation', 'libelle_operation', 'libelle'];

const premiereValeur = (fiche: Valeurs, cles: readonly string[]) => {
  for (const cle of cles) {
    const v = fiche[cle];
    if (v !== undefined && v !== null && String(v).trim() !== '') return String(v).trim();
  }
  return '';
};

/** Who or what the record is about (client, designation, label); '' when none. */
export function nomDeFiche(fiche: Valeurs): string {
  return premiereValeur(fiche, CLES_NOM);
}

/** The label naming a record in dialogs, action sheets and for assistive technology; '' when it has none. */
export function libelleFiche(fiche: Valeurs): string {
  return [premiereValeur(fiche, CLES_REFERENCE), premiereValeur(fiche, CLES_NOM)].filter(Boolean).join(' — ');
}

/** Reference of a record on its sheet: its first column, else the start of its id. */
export function referenceFiche(module: DefinitionModule, fiche: Valeurs): string {
  const v = fiche[module.colonnes[0]];
  if (v !== undefined && v !== null && String(v).trim() !== '') return String(v);
  return String(fiche.id ?? '').slice(0, 8);
}

export type CouleurStatut = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

export function couleurStatut(valeur: unknown): CouleurStatut {
  const v = String(valeur ?? '').toLowerCase();
  const a = (mots: string[]) => mots.some((m) => v.includes(m));
  if (a(['pay', 'valid', 'term', 'actif', 'service', 'confirm'])) return 'vert';
  if (a(['attent', 'cours', 'bas', 'planif', 'garage', 'suivi'])) return 'orange';
  if (a(['annul', 'rejet', 'retard', 'suspend'])) return 'rouge';
  if (a(['archiv'])) return 'gris';
  return 'bleu';
}

export function estVide(v: unknown): boolean {
  return v === undefined || v === null || String(v).trim() === '';
}

/** A cell's text on screen: amounts in the currency (screen spaces) for amount columns, else the value as text. */
export function texteCellule(champ: DefinitionChamp | undefined, v: unknown, devise: string, compacte = false): string {
  if (champ) {
    const montant = compacte ? estMontantListeCompacte(champ.cle, champ.type) : estMontantAffiche(champ.cle, champ.type);
    if (montant) return estVide(v) ? '' : formaterMontantEcran(v, devise);
    if (champ.type === 'decimal') return typographieMontant(formaterQuantite(v));
  }
  return v === undefined || v === null ? '' : String(v);
}

/** Sum of one column over the displayed records, rounded to two decimals. */
export function totalColonne(fiches: readonly Valeurs[], cle: string): number {
  let s = 0;
  for (const f of fiches) s += nombre(f[cle]);
  return Math.round(s * 100) / 100;
}

export function texteWhatsAppFiche(module: DefinitionModule, fiche: Valeurs, structure: Structure, devise: string): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const v = fiche[champ.cle];
    if (estVide(v)) continue;
    const texte = estMontantAffiche(champ.cle, champ.type)
      ? formaterMontant(v, devise)
      : champ.type === 'decimal'
        ? formaterQuantite(v)
        : String(v);
    lignes.push(`- ${champ.libelle} : ${texte}`);
  }
  return lignes.join('\n');
}
