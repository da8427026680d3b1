// A module form laid out by its fields: rows of proportional widths from
// 768 px, full width from 640 px, full and half columns on phones.
import { useMemo } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import { presentationChamp } from './presentation';
import { colonnesTelephone, placementsChamps, type PlacementChamp } from './disposition';
import { ChampDate } from './champ-date';
import { ChampSaisie } from './champ-saisie';
import type { Suggestion } from './suggestions';
import './champs.css';

export interface ProprietesChampsFormulaire {
  module: DefinitionModule;
  valeurs: Valeurs;
  erreurs: Record<string, string>;
  devise: string;
  paysCode?: string;
  telephone: boolean;
  /** Prefix of the fields' ids, proper to this form: a field is found as `${prefixeIds}-${cle}`. */
  prefixeIds: string;
  onChange: (cle: string, valeur: unknown) => void;
  /** Per field key, the values offered while typing. */
  suggestions?: Readonly<Record<string, readonly Suggestion[]>>;
}

export function ChampsFormulaire({ module, valeurs, erreurs, devise, paysCode, telephone, prefixeIds, onChange, suggestions }: ProprietesChampsFormulaire) {
  const disposition = useMemo(() => {
    const placements = placementsChamps(module.champs);
    const colonnes = colonnesTelephone(module.champs, devise);
    return module.champs.map((champ, i) => ({
      champ,
      placement: placements[i],
      colonne: colonnes[i],
      presentation: presentationChamp(champ, devise, paysCode),
      presentationDate: champ.type === 'date' ? presentationChamp({ ...champ, court: true }, devise, paysCode) : null,
    }));
  }, [module, devise, paysCode]);

  const lignes: Array<typeof disposition> = [];
  for (const d of disposition) {
    if (d.champ.afficheSi && !d.champ.afficheSi(valeurs)) continue;
    const index = (d.placement as PlacementChamp).ligneIndex;
    (lignes[index] ??= []).push(d);
  }

  return (
    <div className={telephone ? 'champs-formulaire champs-telephone' : 'champs-formulaire'}>
      {lignes.filter(Boolean).map((ligne, i) => (
        <div className="champs-ligne" key={i}>
          {ligne.map(({ champ, placement, colonne, presentation, presentationDate }) =>
            champ.type === 'date' ? (
              <ChampDate
                key={champ.cle}
                cle={champ.cle}
                id={`${prefixeIds}-${champ.cle}`}
                label={presentationDate!.label}
                tooltip={presentationDate!.tooltip}
                valeur={String(valeurs[champ.cle] ?? '')}
                obligatoire={champ.obligatoire}
                erreurExterne={erreurs[champ.cle]}
                placement={placement}
                colonneTelephone={colonne}
                onChange={(t) => onChange(champ.cle, t)}
              />
            ) : (
              <ChampSaisie
                key={champ.cle}
                champ={champ}
                id={`${prefixeIds}-${champ.cle}`}
                presentation={presentation}
                valeur={valeurs[champ.cle]}
                erreur={erreurs[champ.cle]}
                devise={devise}
                placement={placement}
                colonneTelephone={colonne}
                onChange={(v) => onChange(champ.cle, v)}
                suggestions={suggestions?.[champ.cle]}
              />
            ),
          )}
        </div>
      ))}
    </div>
  );
}
