import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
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
  it('imports a CSV file through the store and hides the import from readers', async () => {
    const { onDonneesChangees } = rendre();
    await screen.findByText(/Aucun élément enregistré/);
    const fichier = new File(
      ['\uFEFFN° commande;Cliente / Enfant;Nb tenues;Prix façon / tenue\r\nC-1;Awa;2;12 500\r\nC-2;"Binta; fille";1;9000'],
      'commandes.csv',
      { type: 'text/csv' },
    );
    fireEvent.change(screen.getByLabelText('Importer CSV', { selector: 'input' }), { target: { files: [fichier] } });
    await waitFor(() => expect(messageModule()).toBe('2 ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: UTF-8.'));
    expect(await screen.findByText('Binta; fille')).toBeTruthy();
    expect(onDonneesChangees).toHaveBeenCalled();
    const stockees = await ctx.base.lireFiches(module1.table);
    expect(stockees.find((f) => f.numero_commande === 'C-1')).toMatchObject({ montant_total: 25000, est_exemple: false });
    cleanup();

    rendre({ role: 'lecteur' as Role });
    await screen.findByText('C-1');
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
