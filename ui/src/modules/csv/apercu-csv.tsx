// What a chosen CSV file would import, before anything is written: lines read,
// lines to fix with their line number and reason, then "Importer les N lignes
// valides" or "Annuler". And the confirmation of undoing the last import.
import { Dialogue } from '../../ui/dialogue';
import type { ApercuImport } from './actions-csv';
import './csv.css';

/** Lines listed at most; the rest are counted. */
const LIGNES_MONTREES = 50;

const lignes = (n: number) => (n === 1 ? '1 ligne' : `${n} lignes`);

export function texteBoutonImport(n: number): string {
  if (n === 0) return 'Aucune ligne valide à importer';
  return n === 1 ? 'Importer la ligne valide' : `Importer les ${n} lignes valides`;
}

export function DialogueApercuCsv({
  apercu,
  occupe,
  onImporter,
  onAnnuler,
}: {
  apercu: ApercuImport;
  occupe: boolean;
  onImporter: () => void;
  onAnnuler: () => void;
}) {
  const { lues, valides, aRevoir } = apercu;
  const resume =
    aRevoir.length === 0
      ? `${lignes(lues)} lue${lues > 1 ? 's' : ''}, toutes valides.`
      : `${lignes(lues)} lue${lues > 1 ? 's' : ''}\u00a0: ${valides.length} valide${valides.length > 1 ? 's' : ''}, ${aRevoir.length} à corriger.`;
  return (
    <Dialogue
      nomAccessible="Aperçu de l’import CSV"
      titre="Importer un fichier CSV"
      className="dialogue-apercu-csv"
      occupe={occupe}
      onFermer={onAnnuler}
      actions={
        <>
          <button type="button" className="bouton" disabled={occupe} onClick={onAnnuler}>
            Annuler
          </button>
          <button
            type="button"
            className="bouton bouton-principal"
            disabled={occupe || valides.length === 0}
            onClick={onImporter}
          >
            {occupe ? 'Import en cours…' : texteBoutonImport(valides.length)}
          </button>
        </>
      }
    >
      <p>{resume}</p>
      {aRevoir.length > 0 && (
        <>
          <p>Les lignes à corriger ne seront pas importées. Corrigez-les dans le fichier, puis importez-le à nouveau.</p>
          <ul className="apercu-csv-lignes" aria-label="Lignes à corriger">
            {aRevoir.slice(0, LIGNES_MONTREES).map((l) => (
              <li key={l.ligne}>
                <strong>Ligne {l.ligne}</strong>
                {'\u00a0: '}
                {l.raisons.join(' ')}
              </li>
            ))}
          </ul>
          {aRevoir.length > LIGNES_MONTREES && <p>… et {lignes(aRevoir.length - LIGNES_MONTREES)} de plus à corriger.</p>}
        </>
      )}
      <p className="texte-discret">{`Encodage lu\u00a0: ${apercu.encodage}.`}</p>
    </Dialogue>
  );
}

export function DialogueAnnulerImport({
  nombre,
  occupe,
  onConfirmer,
  onFermer,
}: {
  nombre: number;
  occupe: boolean;
  onConfirmer: () => void;
  onFermer: () => void;
}) {
  const fiches = nombre === 1 ? 'la fiche créée' : `les ${nombre} fiches créées`;
  return (
    <Dialogue
      nomAccessible="Annuler cet import"
      titre={'Annuler cet import\u00a0?'}
      occupe={occupe}
      onFermer={onFermer}
      actions={
        <>
          <button type="button" className="bouton" disabled={occupe} onClick={onFermer}>
            Garder l’import
          </button>
          <button type="button" className="bouton bouton-danger" disabled={occupe} onClick={onConfirmer}>
            {occupe
              ? 'Suppression en cours…'
              : nombre === 1
                ? 'Supprimer la fiche importée'
                : `Supprimer les ${nombre} fiches importées`}
          </button>
        </>
      }
    >
      <p>
        {`${fiches[0].toUpperCase()}${fiches.slice(1)} par ce fichier ${nombre === 1 ? 'sera supprimée, et elle seule' : 'seront supprimées, et elles seules'}. La suppression est inscrite au journal.`}
      </p>
    </Dialogue>
  );
}
