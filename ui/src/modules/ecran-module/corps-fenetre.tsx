// Body of both module tables: only the rows near the viewport are drawn,
// between two spacers. Each row carries the marks the arrow-key navigation
// relies on (data-ligne on the row, data-col on its controls) and starts with
// its selection box.
import { useRef, type ReactNode } from 'react';
import type { Fiche } from '../../core/types-base';
import { libelleFiche } from './presentation-liste';
import { useFenetrage, useNavigationLignes } from './fenetrage';

export interface ProprietesCorpsFenetre {
  fiches: readonly Fiche[];
  /** Rows of the whole list when `fiches` holds only its first ones (a kept first screen). */
  nombre?: number;
  /** Fixed row height in pixels. */
  hauteur: number;
  selection: ReadonlySet<string>;
  onSelection: (id: string, choisi: boolean) => void;
  /** The cells after the selection box; `label` names the record for assistive technology. */
  cellules: (f: Fiche, i: number, label: string) => ReactNode;
  /**
   * The table has yet to measure its width: no row is drawn. It measures
   * before the first paint, so rows are drawn once, in their final columns.
   */
  avantMesure?: boolean;
}

export function CorpsFenetre({ fiches, nombre = fiches.length, hauteur, selection, onSelection, cellules, avantMesure = false }: ProprietesCorpsFenetre) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin } = useFenetrage(corps, nombre, hauteur);
  const naviguer = useNavigationLignes(corps, nombre, hauteur);
  const dessinees = fiches.slice(debut, fin);
  const apres = nombre - debut - dessinees.length;
  if (avantMesure) return <tbody ref={corps} />;
  return (
    <tbody ref={corps} onKeyDown={naviguer}>
      {debut > 0 && <tr className="ligne-espace" aria-hidden="true" style={{ height: debut * hauteur }} />}
      {dessinees.map((f, k) => {
        const i = debut + k;
        const label = libelleFiche(f) || `ligne ${i + 1}`;
        return (
          <tr key={f.id} data-ligne={i} aria-rowindex={i + 2} aria-selected={selection.has(f.id)}>
            <td className="col-selection">
              <input
                type="checkbox"
                data-col="sel"
                aria-label={`Sélectionner ${label}`}
                checked={selection.has(f.id)}
                onChange={(e) => onSelection(f.id, e.target.checked)}
              />
            </td>
            {cellules(f, i, label)}
          </tr>
        );
      })}
      {apres > 0 && <tr className="ligne-espace" aria-hidden="true" style={{ height: apres * hauteur }} />}
    </tbody>
  );
}
