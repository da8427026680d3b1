// On a record's sheet, the record a referencing field names (the order's
// client card with her measurements), with a way to open it.
import type { DefinitionModule } from '../../core/modules/types';
import { moduleParTable } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import { champValeurReference, champsReferences } from './fiches-referencees';
import { cleNomCliente } from './liens-clientes';
import './liens.css';

/** The referenced record whose value matches, real ones before samples. */
export function ficheReferencee(fiches: readonly Fiche[], cle: string, valeur: unknown): Fiche | undefined {
  const cherche = cleNomCliente(valeur);
  if (!cherche) return undefined;
  const trouvees = fiches.filter((f) => cleNomCliente(f[cle]) === cherche);
  return trouvees.find((f) => f.est_exemple !== true) ?? trouvees[0];
}

export function FichesLiees({
  module, fiche, listes, onOuvrir,
}: {
  module: DefinitionModule;
  fiche: Fiche;
  listes: Record<string, readonly Fiche[]>;
  onOuvrir?: (moduleId: string, id: string) => void;
}) {
  const blocs = champsReferences(module).flatMap((champ) => {
    const cible = moduleParTable(champ.reference!);
    const cle = champValeurReference(champ);
    const liee = cible && cle ? ficheReferencee(listes[champ.reference!] ?? [], cle, fiche[champ.cle]) : undefined;
    return cible && cle && liee ? [{ champ, cible, cle, liee }] : [];
  });
  if (blocs.length === 0) return null;
  return (
    <>
      {blocs.map(({ champ, cible, cle, liee }) => {
        const nom = String(liee[cle]);
        return (
          <section key={champ.cle} className="mesures-cliente" aria-label={`${cible.objetCentral} — ${nom}`}>
            <h2>
              {cible.objetCentral} — {nom}
            </h2>
            <dl>
              {cible.champs
                .filter((c) => c.cle !== cle && typeof liee[c.cle] === 'string' && (liee[c.cle] as string).trim() !== '')
                .map((c) => (
                  <div key={c.cle}>
                    <dt>{c.libelle}</dt>
                    <dd>{String(liee[c.cle])}</dd>
                  </div>
                ))}
            </dl>
            {onOuvrir && (
              <button type="button" className="bouton" onClick={() => onOuvrir(cible.id, liee.id)}>
                Ouvrir la fiche de {nom}
              </button>
            )}
          </section>
        );
      })}
    </>
  );
}
