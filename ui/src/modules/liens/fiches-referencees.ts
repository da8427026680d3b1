// Fields with a `reference` offer the records of another module's table: the
// module screen keeps those lists from the record source, and the order's
// sheet finds the client's card in them.
import { useEffect, useMemo, useState } from 'react';
import type { DefinitionChamp, DefinitionModule } from '../../core/modules/types';
import { moduleParTable } from '../../core/modules/liste-modules';
import type { SourceFiches } from '../../core/source/source';
import type { Fiche } from '../../core/types-base';
import type { Suggestion } from '../champs/suggestions';

export const champsReferences = (module: DefinitionModule): DefinitionChamp[] =>
  module.champs.filter((c) => typeof c.reference === 'string' && moduleParTable(c.reference));

/** Which field of the referenced record gives the value: the same key, else its first text field after the number. */
export function champValeurReference(champ: DefinitionChamp): string | undefined {
  const cible = champ.reference ? moduleParTable(champ.reference) : undefined;
  if (!cible) return undefined;
  if (cible.champs.some((c) => c.cle === champ.cle)) return champ.cle;
  return cible.champs.find((c, i) => i > 0 && c.type === 'texte')?.cle;
}

/** The referenced tables' records, read through the source and kept up to date. */
export function useFichesReferencees(module: DefinitionModule, source: SourceFiches, formation: boolean): Record<string, readonly Fiche[]> {
  const tables = useMemo(() => [...new Set(champsReferences(module).map((c) => c.reference!))], [module]);
  const [listes, setListes] = useState<Record<string, readonly Fiche[]>>({});
  useEffect(() => {
    if (tables.length === 0) return;
    let actif = true;
    const lire = async (table: string) => {
      const r = await source.lire(table, formation);
      if (actif && r.ok) setListes((l) => ({ ...l, [table]: r.fiches }));
    };
    setListes({});
    for (const t of tables) void lire(t);
    const desabonner = source.abonner((t) => tables.includes(t) && void lire(t));
    return () => {
      actif = false;
      desabonner();
    };
  }, [tables, source, formation]);
  return listes;
}

/** Per field key, the distinct values of the referenced records, in French order. */
export function suggestionsReferences(module: DefinitionModule, listes: Record<string, readonly Fiche[]>): Record<string, Suggestion[]> {
  const resultat: Record<string, Suggestion[]> = {};
  for (const champ of champsReferences(module)) {
    const cle = champValeurReference(champ);
    const fiches = listes[champ.reference!];
    if (!cle || !fiches) continue;
    const vues = new Set<string>();
    const liste: Suggestion[] = [];
    for (const f of fiches) {
      const v = typeof f[cle] === 'string' ? (f[cle] as string).trim() : '';
      if (!v || vues.has(v)) continue;
      vues.add(v);
      const detail = [f.telephone, f.categorie_cliente].filter((x) => typeof x === 'string' && x.trim()).join(' · ');
      liste.push({ valeur: v, detail: detail || undefined });
    }
    resultat[champ.cle] = liste.sort((a, b) => a.valeur.localeCompare(b.valeur, 'fr'));
  }
  return resultat;
}
