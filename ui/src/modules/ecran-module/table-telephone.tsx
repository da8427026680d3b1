// Phone table: selection, three chosen columns with short labels, an actions
// button per row, and a totals row under the amount columns.
import { useMemo } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { estMontantListeCompacte, formaterMontant } from '../../core/montants';
import {
  alignementCompact, champDe, colonnesListeCompacte, libelleCourtListe, nomDeFiche, texteCellule, totalColonne,
} from './presentation-liste';
import { BadgeStatut } from './badge-statut';
import { TexteMontant } from './texte-montant';
import { CorpsFenetre } from './corps-fenetre';
import type { Sens } from './liste';

export const HAUTEUR_LIGNE_TELEPHONE = 48;

export interface ProprietesTableTelephone {
  module: DefinitionModule;
  fiches: readonly Fiche[];
  devise: string;
  selection: ReadonlySet<string>;
  onSelection: (id: string, choisi: boolean) => void;
  onToutSelectionner: () => void;
  triColonne: string;
  triSens: Sens;
  onTri: (cle: string) => void;
  onOuvrir: (f: Fiche) => void;
  onActions: (f: Fiche) => void;
}

export function TableTelephone(p: ProprietesTableTelephone) {
  const { module, fiches, devise, selection } = p;
  const colonnes = useMemo(
    () =>
      colonnesListeCompacte(module).map((cle) => {
        const champ = champDe(module, cle);
        return {
          cle,
          champ,
          court: libelleCourtListe(champ?.libelle ?? cle),
          align: alignementCompact(champ),
          montant: champ ? estMontantListeCompacte(champ.cle, champ.type) : false,
        };
      }),
    [module],
  );
  const avecTotaux = fiches.length > 0 && colonnes.some((c) => c.montant);
  const totaux = useMemo(
    () => (avecTotaux ? colonnes.map((c) => (c.montant ? totalColonne(fiches, c.cle) : null)) : []),
    [avecTotaux, colonnes, fiches],
  );

  return (
    <table className="table-module table-telephone" aria-rowcount={fiches.length + 1 + (avecTotaux ? 1 : 0)}>
      <thead>
        <tr aria-rowindex={1}>
          <th className="col-selection" scope="col">
            <input
              type="checkbox"
              aria-label="Tout sélectionner"
              checked={fiches.length > 0 && selection.size === fiches.length}
              onChange={p.onToutSelectionner}
            />
          </th>
          {colonnes.map((c, j) => (
            <th
              key={c.cle}
              scope="col"
              className={j === 0 ? 'col-premiere' : undefined}
              data-type={c.champ?.type}
              style={{ textAlign: c.align }}
              aria-sort={p.triColonne === c.cle ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}
            >
              <button type="button" className="entete-tri" title={c.champ?.libelle} onClick={() => p.onTri(c.cle)}>
                {c.court}
                {p.triColonne === c.cle && (p.triSens === 'asc' ? ' ▲' : ' ▼')}
              </button>
            </th>
          ))}
          <th scope="col" className="col-actions">
            <span className="visuellement-cache">Actions</span>⋮
          </th>
        </tr>
      </thead>
      <CorpsFenetre
        fiches={fiches}
        hauteur={HAUTEUR_LIGNE_TELEPHONE}
        selection={selection}
        onSelection={p.onSelection}
        cellules={(f, _i, label) => (
          <>
            {colonnes.map((c, j) => (
              <td key={c.cle} style={{ textAlign: c.align }} onClick={() => p.onOuvrir(f)} className={c.montant ? 'cellule-montant' : undefined}>
                <div className="cellule-contenu">
                  {c.champ?.type === 'statut' ? (
                    <BadgeStatut valeur={f[c.cle]} />
                  ) : j === 0 ? (
                    <>
                      <button type="button" className="lien-cellule" data-col="ouvrir" onClick={(e) => (e.stopPropagation(), p.onOuvrir(f))}>
                        {f.est_exemple === true && <span className="badge-exemple">EX</span>}
                        {texteCellule(c.champ, f[c.cle], devise, true)}
                      </button>
                      {/* The client on a second line: two orders of one day are told apart. */}
                      <span className="ligne-secondaire" title={nomDeFiche(f) || undefined}>{nomDeFiche(f)}</span>
                    </>
                  ) : c.montant ? (
                    <TexteMontant texte={texteCellule(c.champ, f[c.cle], devise, true)} />
                  ) : (
                    texteCellule(c.champ, f[c.cle], devise, true)
                  )}
                </div>
              </td>
            ))}
            <td className="col-actions">
              <button type="button" className="bouton bouton-petit" data-col="actions" aria-label={`Actions pour ${label}`} onClick={() => p.onActions(f)}>
                ⋮
              </button>
            </td>
          </>
        )}
      />
      {avecTotaux && (
        <tfoot>
          <tr className="ligne-totaux" aria-rowindex={fiches.length + 2}>
            <td />
            {colonnes.map((c, j) => (
              <td key={c.cle} style={{ textAlign: c.align }}>
                {j === 0 ? `Total (${fiches.length})` : totaux[j] !== null ? <TexteMontant texte={formaterMontant(totaux[j], devise)} /> : ''}
              </td>
            ))}
            <td />
          </tr>
        </tfoot>
      )}
    </table>
  );
}
