// Page of the day-blocks benchmark: the real "Aujourd'hui à l'atelier" on a
// real IndexedDB holding many orders and cash entries, with the longest task
// seen while its blocks are computed. Reports numbers; never judges them.
import { createRoot, type Root } from 'react-dom/client';
import '../src/styles.css';
import { BaseLocale } from '../src/core/base-locale';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import type { Fiche } from '../src/core/types-base';
import { SourceLocale } from '../src/core/source/source-locale';
import { AujourdhuiAtelier } from '../src/modules/tableau-de-bord/jour/aujourdhui-atelier';
import { blocCaisse, blocEcheances, blocRecouvrement, oublierCalculs, plusLongueTranche } from '../src/modules/tableau-de-bord/jour/calcul-jour';
import { TABLE_COMMANDES } from './commandes';
import { commandeStockee, metaFiche, remplirTable } from './semis';

const base = new BaseLocale('banc-jour');
const source = new SourceLocale(base);
let racine: Root | undefined;

function operation(i: number): Fiche {
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String(((i * 5) % 12) + 1).padStart(2, '0');
  return {
    ...metaFiche('c', i),
    numero_piece: `CAI-2026-${String(i).padStart(5, '0')}`,
    date_operation: `${jour}/${mois}/${2025 + (i % 3)}`,
    type_operation: 'Acompte / Solde couture',
    libelle_operation: `Encaissement ${i}`,
    mode_paiement: 'Espèces',
    montant_entree: i % 3 === 0 ? 0 : 1000 + (i % 50) * 500,
    montant_sortie: i % 3 === 0 ? 500 + (i % 20) * 250 : 0,
    statut: i % 97 === 0 ? 'Annulée' : 'Validé',
  } as Fiche;
}

async function preparer(n: number): Promise<number> {
  await base.open();
  return (await remplirTable(base, TABLE_COMMANDES, n, commandeStockee)) + (await remplirTable(base, 'caisse_couture', n, operation));
}

/** The longest main-thread task from now until `fin()` resolves, as the browser reports long tasks (≥ 50 ms), else 0. */
async function plusLongueTache(fin: () => Promise<unknown>): Promise<{ ms: number; total: number }> {
  const durees: number[] = [];
  const obs = new PerformanceObserver((l) => l.getEntries().forEach((e) => durees.push(e.duration)));
  obs.observe({ type: 'longtask', buffered: false });
  const debut = performance.now();
  await fin();
  const total = performance.now() - debut;
  await new Promise((r) => setTimeout(r, 50));
  obs.disconnect();
  return { ms: Math.max(0, ...durees), total };
}

const blocsPrets = () => document.querySelectorAll('.jour-bloc').length === 4 && document.querySelectorAll('.jour-bloc[aria-busy="true"]').length === 0;

function attendre(pret: () => boolean): Promise<void> {
  return new Promise((ok) => {
    const voir = () => (pret() ? ok() : requestAnimationFrame(voir));
    requestAnimationFrame(voir);
  });
}

/** Mounts the blocks and waits for all four; `lire` first has the source read its lists (as the dashboard counts do). */
async function afficher(lire: boolean) {
  racine?.unmount();
  document.getElementById('root')!.innerHTML = '';
  if (lire) for (const t of [TABLE_COMMANDES, 'caisse_couture', 'stock_mercerie', 'clientes_mesures']) await source.lire(t, false);
  // A new day, or lists just changed: every block is computed again.
  oublierCalculs();
  return plusLongueTache(async () => {
    racine = createRoot(document.getElementById('root')!);
    racine.render(<AujourdhuiAtelier source={source} structure={{ ...STRUCTURE_DEFAUT, niveaux: [] }} ouvrirCommande={() => {}} ouvrirModule={() => {}} />);
    await attendre(blocsPrets);
  });
}

/** Each block alone on the kept lists, nothing remembered: its total time and the longest task meanwhile. */
async function blocs(): Promise<Record<string, { ms: number; total: number } | number>> {
  const c = await source.lire(TABLE_COMMANDES, false);
  const k = await source.lire('caisse_couture', false);
  if (!c.ok || !k.ok) throw new Error('lecture impossible');
  const maintenant = new Date();
  oublierCalculs();
  plusLongueTranche();
  const resultat: Record<string, { ms: number; total: number } | number> = {
    echeances: await plusLongueTache(() => blocEcheances(c.fiches, maintenant)),
    recouvrement: await plusLongueTache(() => blocRecouvrement(c.fiches, maintenant)),
    caisse: await plusLongueTache(() => blocCaisse(k.fiches, maintenant)),
  };
  resultat.tranche = plusLongueTranche();
  resultat.lignesEcheances = (await blocEcheances(c.fiches, maintenant))!.length;
  return resultat;
}

Object.assign(window, { banc: { preparer, afficher, blocs } });
