import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Role } from '../../core/roles';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import { baseDeTest } from '../../core/test-outils';
import { evaluerCalcules, MODULES } from '../../core/modules/liste-modules';
import { sourceLocale } from '../../core/source/source-locale';
import { EcranModule, oublierEtatsVues, type ProprietesEcranModule } from '../ecran-module/ecran-module';

const pdf = vi.hoisted(() => ({ documentVierge: vi.fn() }));
vi.mock('../../documents/pdf/export-pdf', async (original) => ({
  ...(await original<typeof import('../../documents/pdf/export-pdf')>()),
  documentVierge: pdf.documentVierge,
}));

const ctx = baseDeTest();
const module1 = MODULES[0];

function rendre(extra: Partial<ProprietesEcranModule> = {}) {
  const rappels = { onSale: vi.fn(), onSousVue: vi.fn(), onFormation: vi.fn(), onDonneesChangees: vi.fn() };
  render(
    <EcranModule
      module={module1}
      utilisateur="awa"
      role={'proprietaire' as Role}
      devise="FCFA"
      structure={STRUCTURE_DEFAUT}
      formation={false}
      source={sourceLocale(ctx.base)}
      {...rappels}
      {...extra}
    />,
  );
  return rappels;
}

const bouton = (nom: string | RegExp) => screen.getByRole('button', { name: nom });
const messageModule = () => document.querySelector('.ligne-message span')?.textContent;

beforeEach(() => {
  localStorage.clear();
  oublierEtatsVues();
  window.innerWidth = 1280;
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  vi.clearAllMocks();
});
afterEach(cleanup);

describe('CSV buttons of the module screen', () => {
  it('shows what a file would import, writes only the valid lines, can undo that import, and hides the import from readers', async () => {
    const clavier = userEvent.setup();
    const { onDonneesChangees } = rendre();
    await screen.findByText(/Aucun élément enregistré/);
    const entete =
      'N° commande;Date dépôt tissu;Date essayage / livraison;Cliente / Enfant;Modèle / Tenue;Origine tissu;Nb tenues;Prix façon / tenue;Acompte versé;Paiement;Avancement atelier';
    const ligne = (n: string, cliente: string, tenues: string) =>
      `${n};01/12/2026;08/12/2026;${cliente};Robe pagne / Wax;Tissu apporté par cliente;${tenues};12 500;5000;Espèces;En couture`;
    const fichier = new File(
      [
        `\uFEFF${entete}\r\n${ligne('C-1', 'Awa', '2')}\r\n${ligne('C-2', '"Binta; fille"', '1')}\r\n${ligne('C-3', 'Coura', 'deux')}`,
      ],
      'commandes.csv',
      { type: 'text/csv' },
    );
    fireEvent.change(screen.getByLabelText('Importer CSV', { selector: 'input' }), { target: { files: [fichier] } });
    const apercu = await screen.findByRole('dialog', { name: 'Aperçu de l’import CSV' });
    expect(apercu.textContent).toContain('3 lignes lues\u00a0: 2 valides, 1 à corriger.');
    expect(within(apercu).getByRole('list', { name: 'Lignes à corriger' }).textContent).toBe(
      'Ligne 4\u00a0: Le champ «\u00a0Nb tenues\u00a0» attend un nombre entier\u00a0: des chiffres, sans virgule ni lettre.',
    );
    // Nothing is written before the choice.
    expect(await ctx.base.table(module1.table).count()).toBe(0);
    within(apercu).getByRole('button', { name: 'Importer les 2 lignes valides' }).focus();
    await clavier.keyboard('{Enter}');
    await waitFor(() => expect(messageModule()).toBe('2 ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: UTF-8.'));
    expect(await screen.findByText('Binta; fille')).toBeTruthy();
    expect(onDonneesChangees).toHaveBeenCalled();
    const stockees = await ctx.base.lireFiches(module1.table);
    expect(stockees.map((f) => f.numero_commande).sort()).toEqual(['C-1', 'C-2']);
    expect(stockees.find((f) => f.numero_commande === 'C-1')).toMatchObject({ montant_total: 25000, est_exemple: false });

    // Undone: exactly what it created goes, journalled; a record made by hand stays.
    await ctx.base.enregistrerFiche(module1.table, { numero_commande: 'A-LA-MAIN', nom_cliente: 'Mariam' }, 'awa');
    await clavier.click(bouton('Annuler cet import'));
    await clavier.click(
      within(screen.getByRole('dialog', { name: 'Annuler cet import' })).getByRole('button', {
        name: 'Supprimer les 2 fiches importées',
      }),
    );
    await waitFor(() => expect(messageModule()).toBe('Import annulé\u00a0: les 2 fiches importées ont été supprimées.'));
    expect((await ctx.base.lireFiches(module1.table)).map((f) => f.numero_commande)).toEqual(['A-LA-MAIN']);
    expect((await ctx.base.lireJournalRecent())[0]).toMatchObject({ action: 'SUPPRESSION_GROUPEE', details: 'nb=2' });
    expect(screen.queryByRole('button', { name: 'Annuler cet import' })).toBeNull();
    cleanup();

    rendre({ role: 'lecteur' as Role });
    await screen.findByText('A-LA-MAIN');
    expect(screen.queryByRole('button', { name: 'Importer CSV' })).toBeNull();
    // The rows may first be the screen kept from the opening before, the list still being read.
    await waitFor(() => expect(bouton('CSV').hasAttribute('disabled')).toBe(false));
  });

  it('waits while the blank form PDF is being written', async () => {
    await ctx.base.enregistrerFiche(
      module1.table,
      evaluerCalcules(module1, { numero_commande: 'C-1', nom_cliente: 'Awa', quantite: 1, prix_unitaire: 9000 }),
      'awa',
    );
    let finir = (_r: { ok: boolean; message: string }) => {};
    pdf.documentVierge.mockImplementationOnce(() => new Promise((ok) => (finir = ok)));
    rendre();
    await screen.findByText('C-1');
    fireEvent.click(bouton('Fiche vierge'));
    await waitFor(() => expect(bouton('CSV').hasAttribute('disabled')).toBe(true));
    expect(bouton('Importer CSV').hasAttribute('disabled')).toBe(true);
    finir({ ok: true, message: 'Fichier enregistré dans : /docs/vierge.pdf' });
    await waitFor(() => expect(bouton('CSV').hasAttribute('disabled')).toBe(false));
    expect(bouton('Importer CSV').hasAttribute('disabled')).toBe(false);
  });
});
