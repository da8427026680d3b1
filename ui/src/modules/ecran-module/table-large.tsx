// Wide table of a module: selection, the first six columns, actions. Cells
// follow the module's alignment preferences; in alignment mode a click targets
// a header or a cell instead of sorting or opening. On a medium window the
// table folds (see planTableLarge) rather than scroll sideways.
import { useMemo, useRef, type CSSProperties } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { Icone } from '../../ui/icone';
import { estMontantAffiche } from '../../core/montants';
import {
  LIGNE_ENTETE, PADDING_DENSITE, alignementResolu, type Densite, type PreferencesTableau, type StyleResolu,
} from '../../documents/preferences-tableau';
import { champDe, texteCellule } from './presentation-liste';
import {
  LARGEUR_ACTIONS, LARGEUR_SELECTION, LARGEUR_TEXTE_MIN, MARGE_CELLULE, MARGE_CELLULE_PLIEE, hauteurLignePlan, planTableLarge,
} from './disposition-liste';
import { mesuresListe } from './mesures-liste';
import { useMesureTable } from './mesure-table';
import { NumeroCoupable } from './numero-coupable';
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

export interface ProprietesTableLarge {
  module: DefinitionModule;
  fiches: readonly Fiche[];
  /** The kept first screen of a list being read: `fiches` are its first rows out of `nombre`, shown inert. */
  premierEcran?: { nombre: number };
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
  const cadre = useRef<HTMLDivElement>(null);
  const mesure = useMesureTable(cadre);
  const { largeurs, premieres } = useMemo(() => mesuresListe(module, fiches, devise), [module, fiches, devise]);
  // Alignment mode shows every column: each one can be targeted.
  const plan = useMemo(
    () => planTableLarge(largeurs, premieres, modeAlignement ? Infinity : mesure.largeur, mesure.ch),
    [largeurs, premieres, modeAlignement, mesure],
  );
  const hauteur = hauteurLignePlan(hauteurLigneLarge(preferences), plan);
  const dessinees = largeurs.filter((l) => plan.colonnes.includes(l.cle)).map((l, j) => (j === 0 ? { ...l, ch: plan.premiereCh } : l));
  const colonnes = dessinees.map(({ cle }) => ({ cle, champ: champDe(module, cle) }));
  const champSeconde = plan.secondeLigne === null ? undefined : champDe(module, plan.secondeLigne);
  const marge = plan.plie ? MARGE_CELLULE_PLIEE : MARGE_CELLULE;
  const fixes = dessinees.filter((l) => l.ch !== null);
  const nbTextes = dessinees.length - fixes.length;
  const largeurMin = `calc(${fixes.reduce((t, l) => t + (l.ch ?? 0), 0)}ch + ${
    LARGEUR_SELECTION + LARGEUR_ACTIONS + fixes.length * marge + nbTextes * LARGEUR_TEXTE_MIN
  }px)`;
  const tousChoisis = fiches.length > 0 && selection.size === fiches.length;
  const titreEntete = modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)';
  const classes = ['table-module', 'table-large', modeAlignement ? 'table-alignement' : '', plan.plie ? 'table-pliee' : ''].filter(Boolean).join(' ');

  return (
    <div className="table-defilante" ref={cadre} inert={p.premierEcran !== undefined} aria-busy={p.premierEcran !== undefined || undefined}>
      <table
        className={classes}
        aria-rowcount={(p.premierEcran?.nombre ?? fiches.length) + 1}
        style={{ '--hauteur-ligne': `${hauteur}px`, minWidth: largeurMin } as CSSProperties}
      >
        <colgroup>
          <col style={{ width: LARGEUR_SELECTION }} />
          {/* Folded, the first column takes what is left: the name under the number shows as much as it can. */}
          {dessinees.map((l, j) => (
            <col key={l.cle} style={l.ch === null || (plan.plie && j === 0) ? undefined : { width: `calc(${l.ch}ch + ${marge}px)` }} />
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
                    {tri && (
                      <>
                        {' '}
                        <span className="marque-tri">{p.triSens === 'asc' ? '[A-Z]' : '[Z-A]'}</span>
                      </>
                    )}
                  </button>
                  {/* Folded: the header names the line shown under the number too. */}
                  {champSeconde && cle === colonnes[0].cle && <span className="ligne-secondaire">{champSeconde.libelle}</span>}
                </th>
              );
            })}
            <th scope="col" className="col-actions">
              Actions
            </th>
          </tr>
        </thead>
        <CorpsFenetre
          avantMesure={!Number.isFinite(mesure.largeur) && typeof ResizeObserver !== 'undefined'}
          fiches={fiches}
          nombre={p.premierEcran?.nombre}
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
                  ) : j === 0 ? (
                    <>
                      {f.est_exemple === true && <span className="badge-exemple">EXEMPLE</span>}
                      <NumeroCoupable texte={texteCellule(champ, v, devise)} />
                      {champSeconde && (
                        <span className="ligne-secondaire" title={texteCellule(champSeconde, f[champSeconde.cle], devise) || undefined}>
                          {texteCellule(champSeconde, f[champSeconde.cle], devise)}
                        </span>
                      )}
                    </>
                  ) : (
                    texteCellule(champ, v, devise)
                  );
                const montant = champ ? estMontantAffiche(champ.cle, champ.type) : false;
                return (
                  <td
                    key={cle}
                    className={[montant ? 'cellule-montant' : '', j === 0 ? 'cellule-premiere' : '', estCible ? 'cible-alignement' : ''].filter(Boolean).join(' ') || undefined}
                    style={styleResolu(alignementResolu(preferences, f.id, cle, champ?.type ?? 'texte'))}
                    onClick={() => modeAlignement && p.onCibler({ type: 'cellule', ligneId: f.id, ligne: i + 1, cle }, false)}
                    onDoubleClick={() => p.onCibler({ type: 'cellule', ligneId: f.id, ligne: i + 1, cle }, true)}
                  >
                    <div className="cellule-contenu" title={dessinees[j].ch === null ? texteCellule(champ, v, devise) || undefined : undefined}>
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
