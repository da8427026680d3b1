// Identity of the workshop as it appears on documents. Edits change the current
// settings at once; the save button stores them.
import { useId, type FormEvent } from 'react';
import { PAYS, appliquerPays, optionPays } from '../../core/pays';
import { useControleur, useEtat } from '../controleur/contexte';
import { enregistrerStructure, modifierStructure } from './operations-parametres';
import type { Structure } from '../../core/structure';

export function BlocIdentite() {
  const c = useControleur();
  const { structure } = useEtat();
  const id = useId();
  const champ = (cle: keyof Structure) => ({
    id: `${id}-${cle}`,
    value: String(structure[cle] ?? ''),
    onChange: (e: { target: { value: string } }) => modifierStructure(c, { [cle]: e.target.value } as Partial<Structure>),
  });
  const enregistrer = async (e: FormEvent) => {
    e.preventDefault();
    await enregistrerStructure(c, c.etat.structure);
  };
  return (
    <section className="bloc-parametres" id="parametres-identite" aria-labelledby={`${id}-titre`}>
      <h2 id={`${id}-titre`}>Identité de votre entreprise et documents A4</h2>
      <form className="grille-parametres" onSubmit={enregistrer}>
        <label htmlFor={`${id}-nomOrganisme`}>Entreprise *</label>
        <input type="text" autoComplete="organization" {...champ('nomOrganisme')} />
        <label htmlFor={`${id}-pays`}>Pays & devise</label>
        <select
          id={`${id}-pays`}
          value={structure.paysCode}
          onChange={(e) => modifierStructure(c, appliquerPays({}, e.target.value))}
        >
          {PAYS.map((p) => (
            <option key={p.code} value={p.code}>
              {optionPays(p)}
            </option>
          ))}
        </select>
        <label htmlFor={`${id}-villeSignature`}>Ville signature</label>
        <input type="text" {...champ('villeSignature')} />
        <label htmlFor={`${id}-signataireFonction`}>Fonction</label>
        <input type="text" {...champ('signataireFonction')} />
        <label htmlFor={`${id}-signataireNom`}>Signataire</label>
        <input type="text" {...champ('signataireNom')} />
        <label htmlFor={`${id}-mentionsDroite`}>Mentions en-tête A4</label>
        <textarea rows={3} {...champ('mentionsDroite')} />
        <div className="grille-parametres-actions">
          <button type="submit" className="bouton bouton-principal">
            Enregistrer l'identité
          </button>
        </div>
      </form>
    </section>
  );
}
