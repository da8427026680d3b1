// Training results: reading a stored row, marking an evaluation, references.
// Pure functions; the store calls live in stockage-formation.ts.
import type { DefinitionModule } from '../core/modules/types';
import { dateDuJour } from '../platform/horloge';
import { LOGICIEL, SEUIL_REUSSITE } from './editeur';
import { questionsModule } from './questions';

// A type alias, not an interface: the store's row type has an index signature.
export type LigneFormation = {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  /** Best mark so far, 0 to 20 in steps of 4. */
  note: number;
  reference: string;
  date_reussite?: string;
  date_delivrance?: string;
};

export const NOMBRE_QUESTIONS = 5;
export const POINTS_PAR_QUESTION = 4;

export const MESSAGE_REPONSES_MANQUANTES =
  "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.";
export const MESSAGE_SANS_APPRENANT = "Aucun apprenant identifié\u00a0: ouvrez une session pour passer l’évaluation.";

export const idLigne = (apprenant: string, moduleId: string): string => `${apprenant}::${moduleId}`;

const estDate = (v: unknown): v is string => typeof v === 'string' && /^\d{2}\/\d{2}\/\d{4}$/.test(v);

/**
 * A stored row as this screen can trust it, or null. A restored or edited row
 * can hold anything; one that does not hold together (a mark off the 0–20
 * scale of fours, no reference, a pass without its dates) counts as no
 * attempt: the next evaluation writes a sound row over it.
 */
export function lireLigne(valeur: unknown, moduleId: string): LigneFormation | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const v = valeur as Record<string, unknown>;
  if (v.module_id !== moduleId || typeof v.id !== 'string' || typeof v.apprenant_id !== 'string') return null;
  const note = v.note;
  if (typeof note !== 'number' || !Number.isInteger(note) || note < 0 || note > 20 || note % POINTS_PAR_QUESTION) {
    return null;
  }
  if (typeof v.reference !== 'string' || !v.reference.trim()) return null;
  const ligne: LigneFormation = {
    id: v.id,
    apprenant_id: v.apprenant_id,
    module_id: moduleId,
    etat: note >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
    note,
    reference: v.reference,
  };
  if (note >= SEUIL_REUSSITE) {
    if (!estDate(v.date_reussite) || !estDate(v.date_delivrance)) return null;
    ligne.date_reussite = v.date_reussite;
    ligne.date_delivrance = v.date_delivrance;
  }
  return ligne;
}

/** Passed, from the mark alone: a stored `etat` is never trusted on its own. */
export const estReussi = (ligne: LigneFormation | null | undefined): ligne is LigneFormation =>
  !!ligne && ligne.note >= SEUIL_REUSSITE;

const quatreDerniersChiffres = (maintenant: Date): string => String(maintenant.getTime()).slice(-4).padStart(4, '0');

export const referenceCertificat = (module: DefinitionModule, maintenant: Date = new Date()): string =>
  `CERT-${LOGICIEL.codeProduit}-${module.id.toUpperCase()}-${quatreDerniersChiffres(maintenant)}`;

export const referenceDiplome = (maintenant: Date = new Date()): string =>
  `DIPL-${LOGICIEL.codeProduit}-${quatreDerniersChiffres(maintenant)}`;

/** Answers given: one option index per question, or nothing yet. */
export type Reponses = readonly (number | null | undefined)[];

export const nombreRepondues = (reponses: Reponses): number =>
  reponses.slice(0, NOMBRE_QUESTIONS).filter((r) => r === 0 || r === 1 || r === 2).length;

export type Notation =
  | { ok: false; message: string }
  | { ok: true; ligne: LigneFormation; score: number; bonnes: number; reussi: boolean; message: string };

export interface DemandeNotation {
  module: DefinitionModule;
  apprenant: string;
  reponses: Reponses;
  /** The stored row as read (null: no attempt yet). */
  stockee: LigneFormation | null;
  maintenant?: Date;
}

/** Marks an evaluation and gives the row to store: a worse attempt never lowers the kept mark. */
export function noterEvaluation({ module, apprenant, reponses, stockee, maintenant = new Date() }: DemandeNotation): Notation {
  if (nombreRepondues(reponses) < NOMBRE_QUESTIONS) return { ok: false, message: MESSAGE_REPONSES_MANQUANTES };
  const nom = apprenant.trim();
  if (!nom) return { ok: false, message: MESSAGE_SANS_APPRENANT };

  const bonnes = questionsModule(module).filter((q, i) => reponses[i] === q.bonneIndex).length;
  const score = bonnes * POINTS_PAR_QUESTION;
  const note = Math.max(stockee?.note ?? 0, score);
  const ligne: LigneFormation = {
    id: idLigne(nom, module.id),
    apprenant_id: nom,
    module_id: module.id,
    etat: note >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
    note,
    reference: stockee?.reference ?? referenceCertificat(module, maintenant),
  };
  if (note >= SEUIL_REUSSITE) {
    const aujourdhui = dateDuJour(maintenant);
    ligne.date_reussite = stockee?.date_reussite ?? aujourdhui;
    ligne.date_delivrance = stockee?.date_delivrance ?? aujourdhui;
  }
  const reussi = score >= SEUIL_REUSSITE;
  const message = reussi
    ? `Évaluation réussie pour « ${module.nom} » : ${score}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`
    : `Note obtenue : ${score}/20 (${bonnes}/5). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { ok: true, ligne, score, bonnes, reussi, message };
}
