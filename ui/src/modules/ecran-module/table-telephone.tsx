// Phone table: selection, three chosen columns with short labels, an actions
// button per row, and a totals row under the amount columns. Dates and amounts
// keep their width; the number takes the rest and wraps at its hyphens.
import { useMemo, useRef } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { estMontantListeCompacte, formaterMontantEcran } from '../../core/montants';
import {
  alignementCompact, champDe, colonnesListeCompacte, libelleCourtListe, nomDeFiche, texteCellule, totalColonne,
} from './presentation-liste';
import { BadgeStatut } from './badge-statut';
import { TexteMontant } from './texte-montant';
import { CorpsFenetre } from './corps-fenetre';
import type { Sens } from './liste';
import { MARGE_TELEPHONE, PremieresMesurees, hauteurLigneTelephone, largeursTelephone } from './disposition-liste';
import { useMesureTable } from './mesure-table';
import { NumeroCoupable } from './numero-coupable';

/** The cells' font size relative to the table's (0.75rem). */
const ECHELLE_CELLULES = 0.75;

// In px once a digit is measured (`ch` in a bold header would be a bold digit); before, a digit is about 0.65 em.
const largeurTh = (ch: number | null, chPx: number) =>
  ch === null ? undefined : chPx > 0 ? ch * chPx + MARGE_TELEPHONE : `calc(${(ch * 0.65 * ECHELLE_CELLULES).toFixed(2)}rem + ${MARGE_TELEPHONE}px)`;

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
  const table = useRef<HTMLTableElement>(null);
  const mesure = useMesureTable(table, ECHELLE_CELLULES);
  const largeurs = useMemo(
    () =>
      largeursTelephone(
        colonnes.map((c) => ({ cle: c.cle, type: c.champ?.type, montant: c.montant, court: c.court })),
        (cle) => {
          const j = colonnes.findIndex((c) => c.cle === cle);
          const cellules = fiches.map((f) => texteCellule(colonnes[j].champ, f[cle], devise, true));
          return totaux[j] != null ? [...cellules, formaterMontantEcran(totaux[j], devise)] : cellules;
        },
      ),
    [colonnes, fiches, devise, totaux],
  );
  const premieres = useMemo(() => {
    const m = new PremieresMesurees();
    for (const f of fiches) m.ajouter(texteCellule(colonnes[0]?.champ, f[colonnes[0]?.cle ?? ''], devise, true), f.est_exemple === true ? 3.5 : 0);
    return m;
  }, [colonnes, fiches, devise]);
  const hauteur = useMemo(
    () => hauteurLigneTelephone(largeurs, premieres, mesure.largeur, mesure.ch),
    [largeurs, premieres, mesure],
  );

  return (
    <table ref={table} className="table-module table-telephone" aria-rowcount={fiches.length + 1 + (avecTotaux ? 1 : 0)}>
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
              style={{ textAlign: c.align, width: largeurTh(largeurs[j].ch, mesure.ch) }}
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
        hauteur={hauteur}
        selection={selection}
        onSelection={p.onSelection}
        cellules={(f, _i, label) => (
          <>
            {colonnes.map((c, j) => (
              <td
                key={c.cle}
                style={{ textAlign: c.align }}
                onClick={() => p.onOuvrir(f)}
                className={c.montant ? 'cellule-montant' : j === 0 ? 'cellule-premiere' : undefined}
              >
                <div className="cellule-contenu">
                  {c.champ?.type === 'statut' ? (
                    <BadgeStatut valeur={f[c.cle]} />
                  ) : j === 0 ? (
                    <>
                      <button type="button" className="lien-cellule" data-col="ouvrir" onClick={(e) => (e.stopPropagation(), p.onOuvrir(f))}>
                        {f.est_exemple === true && <span className="badge-exemple">EX</span>}
                        <NumeroCoupable texte={texteCellule(c.champ, f[c.cle], devise, true)} />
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
                {j === 0 ? `Total (${fiches.length})` : totaux[j] !== null ? <TexteMontant texte={formaterMontantEcran(totaux[j], devise)} /> : ''}
              </td>
            ))}
            <td />
          </tr>
        </tfoot>
      )}
    </table>
  );
}
