// Wide table of a module: selection, the first six columns, actions. Cells
// follow the module's alignment preferences; in alignment mode a click targets
// a header or a cell instead of sorting or opening.
import { useMemo, type CSSProperties } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { Icone } from '../../ui/icone';
import { estMontantAffiche } from '../../core/montants';
import {
  LIGNE_ENTETE, PADDING_DENSITE, alignementResolu, type Densite, type PreferencesTableau, type StyleResolu,
} from '../../documents/preferences-tableau';
import { champDe, texteCellule } from './presentation-liste';
import { BadgeStatut } from './badge-statut';
import { CorpsFenetre } from './corps-fenetre';
import type { Sens } from './liste';

export type CibleAlignement = { type: 'colonne'; cle: string } | { type: 'cellule'; ligneId: string; ligne: number; cle: string };

const HAUTEUR_DENSITE: Record<Densite, number> = { compact: 40, normal: 44, confort: 52 };

/** Fixed row height: the tallest density used anywhere in the table. */
export function hauteurLigneLarge(p: PreferencesTableau): number {
  const densites = [p.densiteGlobale, ...Object.values(p.colonnes).map((s) => s.pad), ...Object.values(p.cellules).map((s) => s.pad)];
  return Math.max(...densites.map((d) => HAUTEUR_DENSITE[d ?? 'normal']));
}

const V: Record<StyleResolu['v'], CSSProperties['verticalAlign']> = { top: 'top', middle: 'middle', bottom: 'bottom' };
function styleResolu(s: StyleResolu): CSSProperties {
  return { textAlign: s.h, verticalAlign: V[s.v], padding: PADDING_DENSITE[s.pad] };
}

const TYPES_MESURES = new Set(['date', 'montant', 'calcule', 'entier', 'decimal', 'statut']);
const LARGEUR_SELECTION = 44;
const LARGEUR_ACTIONS = 128;
/** Room a text column keeps at least before the table scrolls sideways. */
const LARGEUR_TEXTE_MIN = 140;

export interface LargeurColonne {
  cle: string;
  /** Width in `ch` for columns sized from their content; null for text that takes the rest. */
  ch: number | null;
}

/** Rough width of a text in `ch` (the width of a digit): spaces and signs are narrow, capitals wide. */
export function largeurEnCh(texte: string): number {
  let l = 0;
  for (const c of texte) {
    if (/[0-9]/.test(c)) l += 1;
    else if (/[\s/.,:;'’|-]/.test(c)) l += 0.55;
    else if (/\p{Lu}/u.test(c)) l += 1.2;
    else l += 0.95;
  }
  return l;
}

/**
 * Column widths from the content: numbers, dates, amounts, statuses and the
 * reference column get the width of their longest value (and of their
 * header's longest word), so they are never cut; text columns share the rest.
 */
export function largeursColonnes(module: DefinitionModule, fiches: readonly Fiche[], devise: string): LargeurColonne[] {
  return module.colonnes.slice(0, 6).map((cle, j) => {
    const champ = champDe(module, cle);
    const mesure = j === 0 || (champ !== undefined && TYPES_MESURES.has(champ.type));
    if (!mesure) return { cle, ch: null };
    let plusLong = 0;
    for (const f of fiches) plusLong = Math.max(plusLong, largeurEnCh(texteCellule(champ, f[cle], devise)));
    const motEntete = Math.max(...(champ?.libelle ?? cle).split(/\s+/).map(largeurEnCh));
    // Bold amounts and the status badge's text are a little wider.
    const facteur = champ?.type === 'statut' ? 1.05 : champ && estMontantAffiche(champ.cle, champ.type) ? 1.06 : 1;
    const badge = champ?.type === 'statut' ? 3 : j === 0 && fiches.some((f) => f.est_exemple === true) ? 9 : 0;
    return { cle, ch: Math.ceil(Math.max(plusLong * facteur + badge, motEntete * 1.05, 4)) };
  });
}

export interface ProprietesTableLarge {
  module: DefinitionModule;
  fiches: readonly Fiche[];
  devise: string;
  peutEcrire: boolean;
  selection: ReadonlySet<string>;
  onSelection: (id: string, choisi: boolean) => void;
  onToutSelectionner: () => void;
  triColonne: string;
  triSens: Sens;
  onTri: (cle: string) => void;
  onAnnulerTri: () => void;
  onOuvrir: (f: Fiche) => void;
  onModifier: (f: Fiche) => void;
  modeAlignement: boolean;
  preferences: PreferencesTableau;
  cible: CibleAlignement | null;
  onCibler: (c: CibleAlignement, activer: boolean) => void;
}

export function TableLarge(p: ProprietesTableLarge) {
  const { module, fiches, devise, selection, modeAlignement, preferences, cible } = p;
  const hauteur = hauteurLigneLarge(preferences);
  const colonnes = module.colonnes.slice(0, 6).map((cle) => ({ cle, champ: champDe(module, cle) }));
  const largeurs = useMemo(() => largeursColonnes(module, fiches, devise), [module, fiches, devise]);
  const fixes = largeurs.filter((l) => l.ch !== null);
  const nbTextes = largeurs.length - fixes.length;
  const largeurMin = `calc(${fixes.reduce((t, l) => t + (l.ch ?? 0), 0)}ch + ${
    LARGEUR_SELECTION + LARGEUR_ACTIONS + fixes.length * 28 + nbTextes * LARGEUR_TEXTE_MIN
  }px)`;
  const tousChoisis = fiches.length > 0 && selection.size === fiches.length;
  const titreEntete = modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)';

  return (
    <div className="table-defilante">
      <table
        className={modeAlignement ? 'table-module table-large table-alignement' : 'table-module table-large'}
        aria-rowcount={fiches.length + 1}
        style={{ '--hauteur-ligne': `${hauteur}px`, minWidth: largeurMin } as CSSProperties}
      >
        <colgroup>
          <col style={{ width: LARGEUR_SELECTION }} />
          {largeurs.map((l) => (
            <col key={l.cle} style={l.ch === null ? undefined : { width: `calc(${l.ch}ch + 28px)` }} />
          ))}
          <col style={{ width: LARGEUR_ACTIONS }} />
        </colgroup>
        <thead>
          <tr aria-rowindex={1}>
            <th className="col-selection" scope="col">
              <input
                type="checkbox"
                aria-label="Tout sélectionner"
                title="Tout sélectionner"
                checked={tousChoisis}
                onChange={p.onToutSelectionner}
              />
            </th>
            {colonnes.map(({ cle, champ }) => {
              const tri = p.triColonne === cle;
              const cible_ = cible?.type === 'colonne' && cible.cle === cle;
              return (
                <th
                  key={cle}
                  scope="col"
                  aria-sort={tri ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}
                  className={cible_ ? 'cible-alignement' : undefined}
                  style={styleResolu(alignementResolu(preferences, LIGNE_ENTETE, cle, champ?.type ?? 'texte'))}
                >
                  <button
                    type="button"
                    className="entete-tri"
                    title={titreEntete}
                    onClick={(e) => {
                      if (modeAlignement) p.onCibler({ type: 'colonne', cle }, false);
                      else if (e.detail <= 1) p.onTri(cle);
                    }}
                    onDoubleClick={() => {
                      if (!modeAlignement) p.onAnnulerTri();
                      p.onCibler({ type: 'colonne', cle }, true);
                    }}
                  >
                    {champ?.libelle ?? cle}
                    {tri && (p.triSens === 'asc' ? ' [A-Z]' : ' [Z-A]')}
                  </button>
                </th>
              );
            })}
            <th scope="col" className="col-actions">
              Actions
            </th>
          </tr>
        </thead>
        <CorpsFenetre
          fiches={fiches}
          hauteur={hauteur}
          selection={selection}
          onSelection={p.onSelection}
          cellules={(f, i, label) => (
            <>
              {colonnes.map(({ cle, champ }, j) => {
                const estCible = cible?.type === 'cellule' && cible.ligneId === f.id && cible.cle === cle;
                const v = f[cle];
                const contenu =
                  champ?.type === 'statut' ? (
                    <BadgeStatut valeur={v} />
                  ) : (
                    <>
                      {j === 0 && f.est_exemple === true && <span className="badge-exemple">EXEMPLE</span>}
                      {texteCellule(champ, v, devise)}
                    </>
                  );
                const montant = champ ? estMontantAffiche(champ.cle, champ.type) : false;
                return (
                  <td
                    key={cle}
                    className={`${montant ? 'cellule-montant' : ''}${estCible ? ' cible-alignement' : ''}`}
                    style={styleResolu(alignementResolu(preferences, f.id, cle, champ?.type ?? 'texte'))}
                    onClick={() => modeAlignement && p.onCibler({ type: 'cellule', ligneId: f.id, ligne: i + 1, cle }, false)}
                    onDoubleClick={() => p.onCibler({ type: 'cellule', ligneId: f.id, ligne: i + 1, cle }, true)}
                  >
                    <div className="cellule-contenu" title={largeurs[j].ch === null ? texteCellule(champ, v, devise) || undefined : undefined}>
                      {contenu}
                    </div>
                  </td>
                );
              })}
              <td className="col-actions">
                <button type="button" className="bouton bouton-petit" data-col="ouvrir" aria-label={`Ouvrir ${label}`} onClick={() => p.onOuvrir(f)}>
                  Ouvrir
                </button>
                {p.peutEcrire && (
                  <button
                    type="button"
                    className="bouton bouton-petit"
                    data-col="modifier"
                    title="Modifier"
                    aria-label={`Modifier ${label}`}
                    onClick={() => p.onModifier(f)}
                  >
                    <Icone nom="crayon" taille={16} />
                  </button>
                )}
              </td>
            </>
          )}
        />
      </table>
    </div>
  );
}
