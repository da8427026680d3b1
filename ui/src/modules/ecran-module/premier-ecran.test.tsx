// The first screen kept from one start-up to the next: shown at once while
// the table is read when the table's mark has not moved, inert, then the
// list takes its place; never shown when anything it was drawn from differs.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import { ficheDeTest } from '../../core/test-outils';
import { MODULES } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import { SourceMemoire } from '../../core/source/source-memoire';
import type { ResultatLecture } from '../../core/source/source';
import { pageDeTest } from './test-outils';
import { EcranModule, oublierEtatsVues } from './ecran-module';
import { CLE_PREMIER_ECRAN, LIGNES_PREMIER_ECRAN, premierEcran, retenirPremierEcran } from './premier-ecran';
import { mesuresListe } from './mesures-liste';

const module2 = MODULES[1];
const T = module2.table;
const CLE = `${CLE_PREMIER_ECRAN}${module2.id}`;

function cliente(i: number, statut: string): Fiche {
  const n = String(i).padStart(3, '0');
  return ficheDeTest(`c${n}`, {
    code_cliente: `CLI-${n}`,
    nom_cliente: `Cliente ${n}`,
    categorie_cliente: 'Dame — Sur mesure',
    telephone: '+242 06 000 00 00',
    tour_poitrine_taille: '90 / 70 / 100',
    epaule_manche_long: '40 / 60 / 110',
    statut,
  });
}
const CLIENTES = Array.from({ length: 80 }, (_, i) => cliente(i, i % 4 === 0 ? 'Cliente fidèle VIP' : 'Nouvelle cliente'));

/** A source that marks its tables, as the store does, and whose reads wait until `liberer()`. */
class SourceMarquee extends SourceMemoire {
  jeton: string | null = 'j1';
  private attente: Promise<void> = Promise.resolve();
  liberer = () => {};

  retenir(): void {
    this.attente = new Promise((ok) => (this.liberer = ok));
  }
  override async lire(table: string, formation: boolean): Promise<ResultatLecture> {
    await this.attente;
    return super.lire(table, formation);
  }
  marqueAvantLecture(): string | null {
    return this.jeton;
  }
  marqueListe(): string | null {
    return this.jeton;
  }
}

pageDeTest();
afterEach(cleanup);

function rendre(source: SourceMemoire, { devise = 'FCFA', formation = false } = {}) {
  return render(
    <EcranModule
      module={module2}
      utilisateur="awa"
      role="proprietaire"
      devise={devise}
      structure={STRUCTURE_DEFAUT}
      formation={formation}
      source={source}
      onSale={vi.fn()}
      onSousVue={vi.fn()}
      onFormation={vi.fn()}
      onDonneesChangees={vi.fn()}
    />,
  );
}

const lignes = () => [...document.querySelectorAll('tbody tr[data-ligne]')].map((l) => l.textContent);
const tableau = () => document.querySelector('.table-defilante');

/** A first start-up: the list read and shown, its first screen kept. */
async function premierDemarrage(source = new SourceMarquee({ [T]: CLIENTES })) {
  rendre(source);
  expect(await screen.findByText('80 éléments')).toBeTruthy();
  await waitFor(() => expect(localStorage.getItem(CLE)).not.toBeNull());
  const vu = { lignes: lignes(), indicateurs: document.querySelector('.indicateurs-module')?.textContent };
  cleanup();
  oublierEtatsVues();
  return vu;
}

describe('premier écran gardé d’un démarrage à l’autre', () => {
  it('revient aussitôt, inerte, tant que la table est lue, puis la liste prend sa place', async () => {
    const vu = await premierDemarrage();
    expect(vu.lignes.length).toBeGreaterThan(0);

    const source = new SourceMarquee({ [T]: CLIENTES });
    source.retenir();
    rendre(source);
    // Before any record is read: the same rows, count and indicators.
    expect(screen.getByText('80 éléments')).toBeTruthy();
    expect(lignes()).toEqual(vu.lignes);
    expect(document.querySelector('.indicateurs-module')?.textContent).toBe(vu.indicateurs);
    expect(tableau()?.hasAttribute('inert')).toBe(true);
    expect(tableau()?.getAttribute('aria-busy')).toBe('true');
    expect(screen.getByText('Chargement des données locales...').className).toBe('visuellement-cache');
    expect(document.querySelector('table')?.getAttribute('aria-rowcount')).toBe('81');
    // Nothing in it answers, even where the engine does not know `inert`.
    fireEvent.click(screen.getByRole('button', { name: 'Ouvrir Cliente 000' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Sélectionner Cliente 001' }));
    expect(document.querySelector('.fiche-module')).toBeNull();
    expect(screen.queryByRole('button', { name: /^Supprimer \(/ })).toBeNull();

    await act(async () => source.liberer());
    await waitFor(() => expect(tableau()?.hasAttribute('inert')).toBe(false));
    expect(tableau()?.hasAttribute('aria-busy')).toBe(false);
    expect(lignes()).toEqual(vu.lignes);
    expect(screen.getByText('80 éléments')).toBeTruthy();
  });

  it.each<[string, (s: SourceMarquee) => void, { devise?: string; formation?: boolean }]>([
    ['la table a changé depuis', (s) => (s.jeton = 'j2'), {}],
    ['la table n’a pas de marque', (s) => (s.jeton = null), {}],
    ['une autre devise', () => undefined, { devise: 'EUR' }],
    ['le mode formation', () => undefined, { formation: true }],
    ['ce qui est gardé est illisible', () => localStorage.setItem(CLE, '{"format":1,"fiches":"x"}'), {}],
    [
      'ce qui est gardé a des fiches sans id',
      () => localStorage.setItem(CLE, localStorage.getItem(CLE)!.replace(/"id":"c\d+",/g, '')),
      {},
    ],
  ])('ne revient pas quand %s : la liste attend sa lecture', async (_, changer, options) => {
    await premierDemarrage();
    const source = new SourceMarquee({ [T]: CLIENTES });
    changer(source);
    source.retenir();
    rendre(source, options);
    expect(screen.getByText('Chargement des données locales...').className).toBe('etat-liste');
    // A screen of no use is forgotten with the records it held.
    if (!options.formation) expect(localStorage.getItem(CLE)).toBeNull();
    expect(lignes()).toEqual([]);
    await act(async () => source.liberer());
    expect(await screen.findByText(options.formation ? '0 élément' : '80 éléments')).toBeTruthy();
  });

  it('une recherche tapée pendant la lecture fait place à l’attente', async () => {
    await premierDemarrage();
    const source = new SourceMarquee({ [T]: CLIENTES });
    source.retenir();
    rendre(source);
    expect(lignes().length).toBeGreaterThan(0);
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'Cliente 07' } });
    expect(lignes()).toEqual([]);
    await act(async () => source.liberer());
    await waitFor(() => expect(lignes()).toHaveLength(10));
  });

  it('suit les enregistrements : gardé de nouveau avec la nouvelle marque ; jamais hors de la vue d’ouverture', async () => {
    const source = new SourceMarquee({ [T]: CLIENTES });
    rendre(source);
    expect(await screen.findByText('80 éléments')).toBeTruthy();
    await waitFor(() => expect(localStorage.getItem(CLE)).toContain('"jeton":"j1"'));

    source.jeton = 'j2';
    fireEvent.click(screen.getByRole('button', { name: 'Modifier Cliente 000' }));
    fireEvent.change(screen.getByLabelText(/^Nom cliente/), { target: { value: 'Aïcha' } });
    fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' }));
    await waitFor(() => expect(localStorage.getItem(CLE)).toContain('"jeton":"j2"'));
    const garde = premierEcran(module2, false, 'FCFA', 'j2')!;
    expect(garde.fiches[0].nom_cliente).toBe('Aïcha');
    expect(garde.fiches).toHaveLength(LIGNES_PREMIER_ECRAN);
    expect(garde.total).toBe(80);
    expect(mesuresListe(module2, garde.fiches, 'FCFA').largeurs).toHaveLength(module2.colonnes.length);

    // Sorted otherwise, the list is not what the next start-up opens on.
    source.jeton = 'j3';
    fireEvent.click(screen.getByRole('button', { name: /^Nom cliente/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Modifier Cliente 079' }));
    fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' }));
    expect(await screen.findByText('Modifications enregistrées.')).toBeTruthy();
    await new Promise((fin) => setTimeout(fin, 20));
    expect(localStorage.getItem(CLE)).toContain('"jeton":"j2"');
  });
});

describe('retenirPremierEcran', () => {
  const mesures = (fiches: readonly Fiche[]) => mesuresListe(module2, fiches, 'FCFA');
  const retenir = (fiches: readonly Fiche[]) => retenirPremierEcran(module2, false, 'FCFA', 'j1', fiches, [], mesures(fiches));

  it.each<[string, () => Fiche[], (() => void) | undefined]>([
    ['une liste vide (son message attend la lecture)', () => [], undefined],
    ['des fiches trop grandes', () => CLIENTES.map((f) => ({ ...f, observations: 'x'.repeat(5000) })), undefined],
    [
      'un stockage plein',
      () => CLIENTES,
      () =>
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
          throw new DOMException('plein', 'QuotaExceededError');
        }),
    ],
  ])('ne garde rien pour %s, pas même l’ancien', (_, fiches, preparer) => {
    expect(retenir(CLIENTES)).toBe(true);
    expect(localStorage.getItem(CLE)).not.toBeNull();
    preparer?.();
    expect(retenir(fiches())).toBe(false);
    vi.restoreAllMocks();
    expect(localStorage.getItem(CLE)).toBeNull();
  });
});
