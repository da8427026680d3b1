import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Role } from '../core/roles';
import { STRUCTURE_DEFAUT } from '../core/structure';
import { baseDeTest } from '../core/test-outils';
import { evaluerCalcules, MODULES } from '../core/modules/liste-modules';
import { EcranModule, oublierEtatsVues, type ProprietesEcranModule } from '../modules/ecran-module/ecran-module';
import { sourceLocale } from '../core/source/source-locale';
import type { DocumentAssemble } from './document';

const pdf = vi.hoisted(() => ({
  exporterPdf: vi.fn(async (_doc: unknown, nom: string) => ({ ok: true, chemin: `/docs/${nom}`, message: `Fichier enregistré dans : /docs/${nom}` })),
  documentVierge: vi.fn(async (_m: unknown, _s: unknown, o: string) => ({ ok: true, message: `Fichier enregistré dans : /docs/fiche-vierge-module1-${o}.pdf` })),
  imprimerDocument: vi.fn(() => ({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." })),
}));
vi.mock('./pdf/export-pdf', async (original) => ({
  ...(await original<typeof import('./pdf/export-pdf')>()),
  exporterPdf: pdf.exporterPdf,
  documentVierge: pdf.documentVierge,
}));
vi.mock('./impression', async (original) => ({
  ...(await original<typeof import('./impression')>()),
  imprimerDocument: pdf.imprimerDocument,
}));

const ctx = baseDeTest();
const module1 = MODULES[0];

function rendre(extra: Partial<ProprietesEcranModule> = {}) {
  const rappels = { onSale: vi.fn(), onSousVue: vi.fn(), onFormation: vi.fn(), onDonneesChangees: vi.fn() };
  render(
    <EcranModule
      module={module1} utilisateur="awa" role={'proprietaire' as Role} devise="FCFA" structure={STRUCTURE_DEFAUT}
      formation={false} source={sourceLocale(ctx.base)} {...rappels} {...extra}
    />,
  );
  return rappels;
}

async function commandes(n: number) {
  for (let i = 0; i < n; i++) {
    await ctx.base.enregistrerFiche(module1.table, evaluerCalcules(module1, {
      numero_commande: `COM-${i}`, date_commande: '01/11/2026', date_livraison: '20/11/2026', nom_cliente: `Cliente ${i}`,
      type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Tissu apporté par cliente', quantite: 1, prix_unitaire: 10000,
      montant_verse: 0, mode_paiement: 'Espèces', statut: 'En couture',
    }), 'awa');
  }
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

describe('documents of the module screen', () => {
  it('previews the displayed list and closes the preview on the back action', async () => {
    await commandes(3);
    rendre();
    await screen.findByText('COM-0');
    fireEvent.click(bouton('Aperçu'));
    const apercu = screen.getByRole('dialog', { name: /^Aperçu A4\u00a0: État — Commandes tenues sur mesure/ });
    expect(within(apercu).getByText('TOTAL (3)')).toBeTruthy();
    expect(within(apercu).getByText('Page 1 / 1', { exact: true })).toBeTruthy();
    const e = new Event('korvel-back-module', { cancelable: true });
    act(() => void window.dispatchEvent(e));
    expect(e.defaultPrevented).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('exports the displayed selection in the list orientation, and the blank form in the chosen one', async () => {
    await commandes(3);
    rendre();
    await screen.findByText('COM-0');
    fireEvent.click(screen.getAllByRole('checkbox', { name: /^Sélectionner / })[0]);
    fireEvent.click(screen.getAllByRole('checkbox', { name: /^Sélectionner / })[1]);
    fireEvent.click(bouton('Exporter PDF sélection'));
    await waitFor(() => expect(pdf.exporterPdf).toHaveBeenCalledOnce());
    const [doc, nom, ouvrir] = pdf.exporterPdf.mock.calls[0] as unknown as [DocumentAssemble, string, boolean];
    expect(doc.titre).toBe('Commandes tenues sur mesure, essayages et livraisons — Sélection');
    expect(doc.lignes).toHaveLength(2);
    expect(doc.orientation).toBe('landscape');
    expect(nom).toMatch(/^module1-landscape-\d+\.pdf$/);
    expect(ouvrir).toBe(false);
    await waitFor(() => expect(messageModule()).toBe(`Fichier enregistré dans : /docs/${nom} (Paysage (A4 horizontal))`));

    fireEvent.click(bouton('Fiche vierge'));
    await waitFor(() => expect(pdf.documentVierge).toHaveBeenLastCalledWith(module1, STRUCTURE_DEFAUT, 'landscape'));
    fireEvent.click(screen.getByTestId('orientation-liste-portrait'));
    fireEvent.click(bouton('Fiche vierge'));
    await waitFor(() => expect(pdf.documentVierge).toHaveBeenLastCalledWith(module1, STRUCTURE_DEFAUT, 'portrait'));
    await waitFor(() => expect(messageModule()).toBe('Fichier enregistré dans : /docs/fiche-vierge-module1-portrait.pdf (Portrait (A4 vertical))'));
  });

  it('prints and exports the record sheet with its own orientation', async () => {
    await commandes(1);
    rendre();
    await screen.findByText('COM-0');
    fireEvent.click(screen.getAllByRole('button', { name: /^Ouvrir / })[0]);
    fireEvent.click(screen.getByTestId('orientation-fiche-landscape'));
    fireEvent.click(bouton('Imprimer'));
    const doc = pdf.imprimerDocument.mock.calls[0] as unknown as [DocumentAssemble];
    expect(doc[0]).toMatchObject({ titre: 'Commande couture', reference: 'COM-0', orientation: 'landscape' });
    expect(messageModule()).toBe("Aperçu d'impression A4 envoyé vers l'imprimante. (Paysage (A4 horizontal))");
    pdf.exporterPdf.mockRejectedValueOnce(new Error('moteur absent'));
    fireEvent.click(bouton('Exporter PDF'));
    await waitFor(() => expect(messageModule()).toBe('Erreur export PDF : moteur absent'));
  });

});
