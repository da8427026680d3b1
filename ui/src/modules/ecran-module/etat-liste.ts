// The module screen's list: records taken from the record source and kept
// in step with it, search, status filter and sort remembered per module, the
// selection, and the page's scroll position when the user comes back.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { SourceFiches } from '../../core/source/source';
import type { Fiche } from '../../core/types-base';
import { indexDe, indicateursAffiches, type Sens } from './liste';
import { mesuresConnues, retenirMesures } from './mesures-liste';
import { PreparationListe } from './preparation-liste';
import { estVueOuverture, premierEcran, retenirPremierEcran, type PremierEcran } from './premier-ecran';

export interface EtatVue {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: Sens;
  scrollY: number;
}

// Per module, for the page's life: the list comes back as the user left it.
const memoireVues = new Map<string, EtatVue>();

/** Forgets the remembered list states (tests, and a full reset of the page's state). */
export function oublierEtatsVues(): void {
  memoireVues.clear();
}

function etatInitial(module: DefinitionModule): EtatVue {
  return (
    memoireVues.get(module.id) ?? {
      recherche: '',
      filtreStatut: 'TOUS',
      triColonne: module.triDefaut?.colonne ?? '',
      triSens: module.triDefaut?.sens ?? 'desc',
      scrollY: 0,
    }
  );
}

/** The first screen kept from an earlier start-up, when the table has not changed since and the view is the one it keeps. */
function apercuPour(
  module: DefinitionModule,
  source: SourceFiches,
  formation: boolean,
  devise: string,
  vue: EtatVue,
): PremierEcran | null {
  if (!source.marqueAvantLecture || !estVueOuverture(module, vue)) return null;
  return premierEcran(module, formation, devise, source.marqueAvantLecture(module.table));
}

function defilementActuel(): number {
  return window.scrollY || document.documentElement.scrollTop || 0;
}

export interface EntreeListe {
  module: DefinitionModule;
  source: SourceFiches;
  formation: boolean;
  devise: string;
  /** The list is the part of the screen on show (not the form or a sheet). */
  surListe: boolean;
  informer: (texte: string, erreur?: boolean) => void;
  /** Called with every list read, so that a sheet on screen shows the record as it now stands. */
  apresLecture?: (liste: readonly Fiche[]) => void;
}

export function useListeModule(e: EntreeListe) {
  const { module, source, formation, devise, surListe } = e;
  const [fiches, setFiches] = useState<Fiche[]>([]);
  const [chargement, setChargement] = useState(true);
  const [vue, setVue] = useState<EtatVue>(() => etatInitial(module));
  /** While the first read is under way: the first screen as it last showed, inert. */
  const [apercu, setApercu] = useState<PremierEcran | null>(null);
  const [selection, setSelection] = useState<Set<string>>(() => new Set());
  const defilementARestaurer = useRef<number | null>(null);
  const generation = useRef(0);
  /** The list being prepared while its table is read; then the list it was found to cover. */
  const preparation = useRef<PreparationListe | null>(null);
  const preparee = useRef<{ fiches: readonly Fiche[]; preparation: PreparationListe } | null>(null);
  const rappels = useRef(e);
  rappels.current = e;

  /**
   * Takes the records from the source: the list it keeps, already patched
   * after a write here, so only the first opening waits for a read.
   */
  const recharger = useCallback(async () => {
    const g = ++generation.current;
    const r = await source.lire(module.table, formation);
    if (g !== generation.current) return;
    setChargement(false);
    setApercu(null);
    if (!r.ok) return rappels.current.informer(r.message, true);
    const liste = r.fiches as Fiche[];
    const p = preparation.current;
    if (p && p.module === module && p.formation === formation) {
      // Sort keys are the same whatever the records: the first sort looks them up.
      if (p.colonne) indexDe(module, liste).amorcer(p.colonne, p.cles);
      if (p.couvre(liste)) preparee.current = { fiches: liste, preparation: p };
    }
    setFiches(liste);
    rappels.current.apresLecture?.(liste);
  }, [source, module, formation]);

  /** A module opened or training mode switched: its remembered view, nothing selected, nothing read yet. */
  const reinitialiser = useCallback(() => {
    const v = etatInitial(module);
    setVue(v);
    setSelection(new Set());
    setFiches([]);
    setChargement(true);
    setApercu(apercuPour(module, source, formation, devise, v));
  }, [module, source, formation, devise]);

  // While the list waits for its first read, the page prepares it from the
  // slices the source hands over (the sort its view opens on, the wide
  // table's measures), so little is left to do once the read ends.
  const triAttendu = vue.triColonne;
  useEffect(() => {
    if (!chargement || !source.suivreLecture) return;
    const p = new PreparationListe(module, formation, devise, triAttendu);
    preparation.current = p;
    const fin = source.suivreLecture(module.table, (tranche) => p.ajouter(tranche));
    return () => {
      fin();
      if (preparation.current === p) preparation.current = null;
    };
  }, [chargement, source, module, formation, devise, triAttendu]);

  // Records changed elsewhere (another tab, a restore, a sync): the list follows.
  useEffect(
    () =>
      source.abonner((table) => {
        if (table !== module.table) return;
        // The kept first screen showed the table as it was.
        setApercu(null);
        void recharger();
      }),
    [source, module.table, recharger],
  );

  const retenirVue = useCallback(
    (v: EtatVue) => {
      memoireVues.set(module.id, v);
      setVue(v);
    },
    [module.id],
  );
  const changerVue = (patch: Partial<EtatVue>) => retenirVue({ ...vue, ...patch });

  const index = useMemo(() => indexDe(module, fiches), [module, fiches]);
  /** The preparation made during the read, when it covered this list and `affichees` shows all of it. */
  const preparationDe = useCallback(
    (affichees: readonly Fiche[]) => {
      const p = preparee.current;
      return p && p.fiches === index.fiches && affichees.length === p.fiches.length ? p.preparation : null;
    },
    [index],
  );
  const affichees = useMemo(() => {
    const a = index.affichees({
      recherche: vue.recherche,
      filtreStatut: vue.filtreStatut,
      triColonne: vue.triColonne,
      triSens: vue.triSens,
    });
    // Every record shown (in whatever order): the measures taken during the read hold.
    const p = preparationDe(a);
    if (p) retenirMesures(a, p.mesures());
    return a;
  }, [index, preparationDe, vue.recherche, vue.filtreStatut, vue.triColonne, vue.triSens]);
  const ouverture = estVueOuverture(module, vue);
  // Typing a search or choosing a status while the list is read: the kept screen shows neither.
  const premier = chargement && ouverture ? apercu : null;
  // The indicators totalled during the read hold for the same reason.
  const indicateurs = useMemo(
    () =>
      premier
        ? premier.indicateurs
        : indicateursAffiches(module, affichees, devise, preparationDe(affichees)?.indicateurs() ?? undefined),
    [module, affichees, devise, preparationDe, premier],
  );

  // The opening view on show in the wide table, whole and as the store holds
  // it: kept as the first screen of the next start-up, once this paint is
  // done. The wide table has measured it; a layout that has not is not kept.
  useEffect(() => {
    if (chargement || !ouverture || !source.marqueListe) return;
    const minuteur = setTimeout(() => {
      // Only the list the source keeps now, at the mark it holds.
      const jeton = source.marqueListe?.(module.table, fiches);
      const mesures = mesuresConnues(module, affichees, devise);
      if (jeton && mesures) retenirPremierEcran(module, formation, devise, jeton, affichees, indicateurs, mesures);
    }, 0);
    return () => clearTimeout(minuteur);
  }, [chargement, ouverture, source, module, formation, devise, fiches, affichees, indicateurs]);

  // Back to the list: put the page back where it was.
  useLayoutEffect(() => {
    if (!surListe || defilementARestaurer.current === null) return;
    const y = defilementARestaurer.current;
    defilementARestaurer.current = null;
    window.scrollTo(0, y);
  }, [surListe, affichees]);

  /** Leaving the list: its scroll position is kept for the way back. */
  const memoriserDefilement = () => retenirVue({ ...vue, scrollY: defilementActuel() });
  /** Coming back to the list: the page goes back where it was once the list shows. */
  const preparerRetour = () => {
    defilementARestaurer.current = memoireVues.get(module.id)?.scrollY ?? vue.scrollY;
  };

  const triPrecedent = useRef<Pick<EtatVue, 'triColonne' | 'triSens'> | null>(null);
  const trier = (cle: string) => {
    triPrecedent.current = { triColonne: vue.triColonne, triSens: vue.triSens };
    if (vue.triColonne === cle) changerVue({ triSens: vue.triSens === 'asc' ? 'desc' : 'asc' });
    else changerVue({ triColonne: cle, triSens: 'asc' });
  };
  const annulerTri = () => {
    // A double click on a header aligns it: the sort of its first click is undone.
    if (triPrecedent.current) changerVue(triPrecedent.current);
    triPrecedent.current = null;
  };

  const choisir = (id: string, oui: boolean) =>
    setSelection((s) => {
      const n = new Set(s);
      if (oui) n.add(id);
      else n.delete(id);
      return n;
    });
  const toutSelectionner = () =>
    setSelection(selection.size === affichees.length ? new Set() : new Set(affichees.map((f) => f.id)));
  const deselectionner = (ids: readonly string[]) =>
    setSelection((s) => {
      const reste = new Set(s);
      for (const id of ids) reste.delete(id);
      return reste;
    });

  return {
    fiches,
    chargement,
    apercu: premier,
    vue,
    selection,
    affichees,
    indicateurs,
    recharger,
    reinitialiser,
    changerVue,
    memoriserDefilement,
    preparerRetour,
    trier,
    annulerTri,
    choisir,
    toutSelectionner,
    deselectionner,
  };
}

export type ListeModule = ReturnType<typeof useListeModule>;
