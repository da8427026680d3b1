import { estMontantAffiche, formaterMontantEcran } from '../../core/montants';
import { moduleParTable } from '../../core/modules/liste-modules';
import type { DefinitionChamp, DefinitionModule } from '../../core/modules/types';
import { versionDe, type Conflit, type Cote } from './conflit';
import { analyserConflit, type EtatChamp } from './fusion';

// What the conflict dialog shows, in the workshop's words: the record by its
// number and name, values as the module screen shows them, the sides by where
// they were made. Pure, so the texts are tested without a DOM.

export const titreConflits = (n: number): string => `Conflit de synchronisation (${n} restant${n > 1 ? 's' : ''})`;

/** The frame's badge. */
export const texteConflitsEnAttente = (n: number): string => `${n} conflit${n > 1 ? 's' : ''} à arbitrer`;

export const nomModuleDeTable = (table: string): string => moduleParTable(table)?.nomCourt ?? table;

const estVide = (v: unknown) => v === undefined || v === null || String(v).trim() === '';

/** "14/12/2026" in the device's calendar; '' when unreadable. */
export function dateCourte(iso: string | undefined): string {
  const d = iso ? new Date(iso) : null;
  if (!d || Number.isNaN(d.getTime())) return '';
  return `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
}

/** The other field of a record's name: the first text column after its number. */
function cleNom(module: DefinitionModule): string | undefined {
  return module.colonnes.slice(1).find((cle) => module.champs.find((c) => c.cle === cle)?.type === 'texte');
}

/** "Commande couture CMD-VST-003 · Awa Diop": the record as the workshop knows it, never its id. */
export function libelleFicheConflit(c: Pick<Conflit, 'table' | 'local' | 'distant'>): string {
  const module = moduleParTable(c.table);
  if (!module) return 'Fiche sans module connu';
  const valeur = (cle: string | undefined) => {
    if (!cle) return '';
    const v = estVide(c.local[cle]) ? c.distant[cle] : c.local[cle];
    return estVide(v) ? '' : String(v).trim();
  };
  const reference = valeur(module.colonnes[0]);
  const nom = valeur(cleNom(module));
  const texte = [reference, nom].filter(Boolean).join(' · ');
  return texte ? `${module.objetCentral} ${texte}` : `${module.objetCentral} sans référence`;
}

/** Where each side was made. */
export function nomsCotes(c: Conflit): Record<Cote, string> {
  if (c.source === 'wifi') return { local: 'Ma version (téléphone)', distant: 'Version de l’appareil principal' };
  const date = dateCourte(c.paquet_genere_le);
  return {
    local: 'Ma version (cet appareil)',
    distant: date ? `Version dans le paquet du ${date}` : 'Version dans le paquet reçu',
  };
}

/** Where a change was made, after "modifié". */
function lieuModification(c: Conflit, cote: Cote): string {
  if (c.source === 'wifi') return cote === 'local' ? 'sur le téléphone' : 'sur l’appareil principal';
  return cote === 'local' ? 'sur cet appareil' : 'dans le paquet';
}

export function badgeSource(c: Conflit): string {
  if (c.source === 'wifi') return 'Appareil principal (Wi-Fi)';
  const date = dateCourte(c.paquet_genere_le);
  return date ? `Paquet du ${date}` : 'Paquet de synchronisation';
}

/**
 * The version each side would carry. A phone's change is the version after
 * the one its edit started from; the other side's is the one stored.
 */
export function versionsCotes(c: Conflit): Record<Cote, number> {
  const local = c.source === 'wifi' ? versionDe(c.base ?? c.local) + 1 : versionDe(c.local);
  return { local, distant: versionDe(c.distant) };
}

const libelleCle = (cle: string): string => {
  const t = cle.replace(/_/g, ' ').trim();
  return t.charAt(0).toUpperCase() + t.slice(1);
};

/** A value as the module screen shows it: amounts in the currency, dates JJ/MM/AAAA, yes or no. */
export function texteValeur(champ: Pick<DefinitionChamp, 'cle' | 'type'> | undefined, v: unknown, devise: string): string {
  if (estVide(v)) return '(vide)';
  if (champ && estMontantAffiche(champ.cle, champ.type)) return formaterMontantEcran(v, devise);
  if (champ?.type === 'date' && typeof v === 'string') {
    const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(v);
    return iso ? `${iso[3]}/${iso[2]}/${iso[1]}` : v;
  }
  if (typeof v === 'boolean') return v ? 'Oui' : 'Non';
  if (Array.isArray(v)) return v.map((x) => texteValeur(undefined, x, devise)).join(', ');
  if (typeof v === 'object') {
    return Object.entries(v as Record<string, unknown>)
      .map(([k, x]) => `${libelleCle(k)}\u00a0: ${texteValeur(undefined, x, devise)}`)
      .join(' · ');
  }
  return String(v);
}

export interface LigneComparaison {
  cle: string;
  libelle: string;
  etat: Exclude<EtatChamp, 'identique'>;
  local: string;
  distant: string;
}

/** One line per field that differs, in the local order; the metadata and equal fields left out. */
export function lignesComparaison(c: Conflit, devise: string): LigneComparaison[] {
  const champs = moduleParTable(c.table)?.champs ?? [];
  return analyserConflit(c.local, c.distant, c.base).flatMap(({ cle, etat }) => {
    if (etat === 'identique') return [];
    const champ = champs.find((ch) => ch.cle === cle);
    return [
      {
        cle,
        etat,
        libelle: champ?.libelle ?? libelleCle(cle),
        local: texteValeur(champ, c.local[cle], devise),
        distant: texteValeur(champ, c.distant[cle], devise),
      },
    ];
  });
}

/** "Fusionné automatiquement : Statut (modifié sur le téléphone)". */
export function texteFusion(c: Conflit, l: LigneComparaison): string {
  const cote: Cote = l.etat === 'fusionne-local' ? 'local' : 'distant';
  return `Fusionné automatiquement\u00a0: ${l.libelle} (modifié ${lieuModification(c, cote)})`;
}

/** What dropping this device's change means, for its confirmation. */
export function texteAbandon(c: Conflit): string {
  return c.source === 'wifi'
    ? 'Votre modification de cette fiche sera écartée et la version de l’appareil principal restera telle quelle.'
    : 'La version de cet appareil sera remplacée en entier par celle du paquet.';
}

/** A value without a space to break at, as a long reference: only it may break anywhere. */
export const valeurInsecable = (texte: string): boolean => texte.split(/\s+/).some((mot) => mot.length > 24);
