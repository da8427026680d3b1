import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { baseDeTest } from '../../core/test-outils';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import type { Role } from '../../core/roles';
import { MODULES, evaluerCalcules } from '../../core/modules/liste-modules';
import { pageDeTest } from './test-outils';
import { EcranModule, type ProprietesEcranModule } from './ecran-module';
import { cleBrouillon } from './formulaire-logique';
import { sourceLocale } from '../../core/source/source-locale';
import { compterLecturesIdb } from '../../core/source/compteur-lectures';
import userEvent from '@testing-library/user-event';

const ctx = baseDeTest();
const [module1, module2] = MODULES;

function rendre(extra: Partial<ProprietesEcranModule> = {}) {
  const rappels = { onSale: vi.fn(), onSousVue: vi.fn(), onFormation: vi.fn(), onDonneesChangees: vi.fn() };
  const props: ProprietesEcranModule = {
    module: module1, utilisateur: 'awa', role: 'proprietaire' as Role, devise: 'FCFA', structure: STRUCTURE_DEFAUT,
    formation: false, source: sourceLocale(ctx.base), ...rappels, ...extra,
  };
  const r = render(<EcranModule {...props} />);
  return { ...r, ...rappels, props };
}

const saisir = (nom: string | RegExp, valeur: string) => fireEvent.change(screen.getByLabelText(nom), { target: { value: valeur } });
const retour = () => {
  const e = new Event('korvel-back-module', { cancelable: true });
  act(() => void window.dispatchEvent(e));
  return e.defaultPrevented;
};

async function commandes(n: number, extra: (i: number) => Record<string, unknown> = () => ({})) {
  for (let i = 0; i < n; i++) {
    await ctx.base.enregistrerFiche(
      module1.table,
      evaluerCalcules(module1, {
        numero_commande: `COM-${i}`, date_commande: '01/11/2026', date_livraison: '20/11/2026', nom_cliente: `Cliente ${i}`,
        type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Tissu apporté par cliente', quantite: 1, prix_unitaire: 10000,
        montant_verse: 0, mode_paiement: 'Espèces', statut: 'En couture', ...extra(i),
      }),
      'awa',
    );
  }
}

pageDeTest();
afterEach(cleanup);

describe('module screen', () => {
  it('creates an order after showing field errors, and keeps the draft until saved', async () => {
    const { onDonneesChangees, onSale } = rendre();
    await screen.findByText('Aucun élément enregistré dans Commandes tenues sur mesure, essayages et livraisons.');
    fireEvent.click(screen.getByRole('button', { name: 'Ajouter Commande couture' }));
    expect(screen.getByRole('heading', { name: 'Enregistrer — Commande couture' })).toBeTruthy();
    expect((screen.getByLabelText(/^Modèle \/ Tenue/) as HTMLSelectElement).value).toBe('Robe pagne / Wax');

    saisir(/^Nb tenues/, '2');
    saisir(/^Prix façon/, '12 500');
    saisir(/^Acompte versé/, '-');
    expect((screen.getByLabelText(/^Total commande/) as HTMLInputElement).value).toBe('25\u202f000\u00a0FCFA');
    expect(onSale).toHaveBeenLastCalledWith(true);
    expect(JSON.parse(localStorage.getItem(cleBrouillon('module1', false))!).prix_unitaire).toBe(12500);

    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Le champ « Cliente / Enfant » est obligatoire.')).toBeTruthy();
    // A sign alone is kept as typed, and refused with the field's name.
    expect(screen.getByText('Le champ « Acompte versé » attend un montant en chiffres, sans virgule ni lettre.')).toBeTruthy();
    expect(await ctx.base.table(module1.table).count()).toBe(0);

    saisir(/^Cliente \/ Enfant/, 'Mme Awa');
    saisir(/^Acompte versé/, '5000');
    const annonce = screen.getByRole('status');
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('1 élément')).toBeTruthy();
    // The result is announced by the region that was already there, back on the list.
    expect(annonce.isConnected).toBe(true);
    expect(annonce.textContent).toBe('Enregistrement créé avec succès.Fermer');
    const [stockee] = await ctx.base.table(module1.table).toArray();
    expect(stockee).toMatchObject({ nom_cliente: 'Mme Awa', quantite: 2, prix_unitaire: 12500, montant_total: 25000, reste_a_payer: 20000, est_exemple: false });
    expect(localStorage.getItem(cleBrouillon('module1', false))).toBeNull();
    expect(onDonneesChangees).toHaveBeenCalledTimes(1);
    expect(onSale).toHaveBeenLastCalledWith(false);
    expect(screen.getByText('1 élément')).toBeTruthy();
  });

  it('takes numbers as typed at the keyboard: a decimal comma for metres, Tab past the worked-out value', async () => {
    const clavier = userEvent.setup();
    const module4 = MODULES.find((m) => m.id === 'module4')!;
    rendre({ module: module4 });
    await clavier.click(await screen.findByRole('button', { name: /^Ajouter/ }));
    await clavier.type(screen.getByLabelText(/^Tissu \/ Fourniture/), 'Bazin riche');
    // Tab into a filled field selects it: typing replaces it.
    await clavier.click(screen.getByLabelText(/^Tissu \/ Fourniture/));
    await clavier.tab();
    await clavier.tab();
    expect(document.activeElement).toBe(screen.getByLabelText(/^Quantité \/ Mètres/));
    await clavier.keyboard('2,5');
    expect((screen.getByLabelText(/^Quantité \/ Mètres/) as HTMLInputElement).value).toBe('2,5');
    await clavier.tab();
    await clavier.keyboard('1.5');
    await clavier.tab();
    await clavier.keyboard('4 000');
    // The stock value is worked out, never a stop of Tab.
    await clavier.tab();
    expect(document.activeElement).not.toBe(screen.getByLabelText(/^Valeur stock/));
    expect((screen.getByLabelText(/^Valeur stock/) as HTMLInputElement).value).toBe('10\u202f000\u00a0FCFA');
    await clavier.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('1 élément')).toBeTruthy();
    const [article] = await ctx.base.table(module4.table).toArray();
    expect(article).toMatchObject({ stock_actuel: 2.5, seuil_alerte: 1.5, prix_unitaire: 4000, valeur_stock: 10000 });
    expect(screen.getAllByText('2,5').length).toBeGreaterThan(0);
  });

  it('refuses a separator in a whole number by the field’s name, keeps what was typed, and Tab goes price → deposit', async () => {
    const clavier = userEvent.setup();
    rendre();
    await clavier.click(await screen.findByRole('button', { name: 'Ajouter Commande couture' }));
    await clavier.type(screen.getByLabelText(/^Cliente \/ Enfant/), 'Mme Awa');
    await clavier.click(screen.getByLabelText(/^Nb tenues/));
    await clavier.keyboard('{Control>}a{/Control}2,5');
    await clavier.click(screen.getByLabelText(/^Prix façon/));
    await clavier.keyboard('15000');
    await clavier.tab();
    expect(document.activeElement).toBe(screen.getByLabelText(/^Acompte versé/));
    await clavier.keyboard('5000');
    await clavier.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Le champ « Nb tenues » attend un nombre entier : des chiffres, sans virgule ni lettre.')).toBeTruthy();
    expect((screen.getByLabelText(/^Nb tenues/) as HTMLInputElement).value).toBe('2,5');
    expect(await ctx.base.table(module1.table).count()).toBe(0);
  });

  it('keeps the form from saving again, or being edited, while the save runs, and closes it without reading the table again', async () => {
    await commandes(30);
    rendre();
    await screen.findByText('30 éléments');
    fireEvent.click(screen.getByRole('button', { name: 'Ajouter Commande couture' }));
    await remplirCommande(false);
    let terminer!: () => void;
    const fin = new Promise<void>((ok) => (terminer = ok));
    const enregistrerFiche = ctx.base.enregistrerFiche.bind(ctx.base);
    vi.spyOn(ctx.base, 'enregistrerFiche').mockImplementation(async (...a) => (await fin, enregistrerFiche(...a)));
    const lectures = compterLecturesIdb();
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
      await waitFor(() => expect(champsOccupes()).toBe(true));
      fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
      terminer();
      expect(await screen.findByText('31 éléments', undefined, { timeout: 5000 })).toBeTruthy();
      expect(screen.getByText('Enregistrement créé avec succès.')).toBeTruthy();
      expect(localStorage.getItem(cleBrouillon('module1', false))).toBeNull();
      expect(await ctx.base.table(module1.table).count()).toBe(31);
      // The store's own look at the record it saves; not the 30 others.
      expect(lectures.parTable(module1.table)).toBeLessThanOrEqual(1);
    } finally {
      lectures.arreter();
    }
  });

  it('makes the form editable again, draft kept, when the write fails', async () => {
    rendre();
    await remplirCommande();
    let refuser!: (e: Error) => void;
    vi.spyOn(ctx.base, 'enregistrerFiche').mockImplementationOnce(() => new Promise((_, non) => (refuser = non)));
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await waitFor(() => expect(champsOccupes()).toBe(true));
    refuser(new Error('disque plein'));
    expect(await screen.findByText('Enregistrement non appliqué : disque plein')).toBeTruthy();
    expect(champsOccupes()).toBe(false);
    expect((screen.getByRole('button', { name: 'Enregistrer' }) as HTMLButtonElement).disabled).toBe(false);
    expect(JSON.parse(localStorage.getItem(cleBrouillon('module1', false))!).nom_cliente).toBe('Mme Awa');
  });

  it('gives the fields ids of this form, so ids elsewhere on the page take neither their labels nor the focus', async () => {
    const ailleurs = ['date_livraison', 'nom_cliente'].map((id) => document.body.appendChild(Object.assign(document.createElement('input'), { id })));
    try {
      rendre();
      fireEvent.click(await screen.findByRole('button', { name: 'Créer le premier élément' }));
      const date = screen.getByLabelText(/^Date essayage/);
      const cliente = screen.getByLabelText(/^Cliente \/ Enfant/);
      expect(ailleurs).not.toContain(date);
      expect(ailleurs).not.toContain(cliente);
      saisir(/^Date essayage/, '');
      fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
      await screen.findByText('Le champ « Cliente / Enfant » est obligatoire.');
      expect(document.activeElement).toBe(date);
      const description = (champ: HTMLElement) =>
        champ.getAttribute('aria-describedby')!.split(' ').map((id) => document.getElementById(id)!.textContent).join(' | ');
      expect(description(cliente)).toContain('Le champ « Cliente / Enfant » est obligatoire.');
      expect(description(date)).toMatch(/obligatoire/);
    } finally {
      for (const e of ailleurs) e.remove();
    }
  });

  it('guards unsaved changes on back, and abandoning forgets the draft', async () => {
    rendre({ module: module2 });
    fireEvent.click(await screen.findByRole('button', { name: 'Créer le premier élément' }));
    saisir(/^Nom cliente/, 'Bintou');
    expect(retour()).toBe(true);
    const dialogue = screen.getByRole('dialog', { name: 'Modifications non enregistrées' });
    fireEvent.click(within(dialogue).getByRole('button', { name: 'Continuer la saisie' }));
    expect((screen.getByLabelText(/^Nom cliente/) as HTMLInputElement).value).toBe('Bintou');
    expect(retour()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Abandonner' }));
    expect(screen.getByRole('searchbox')).toBeTruthy();
    expect(retour()).toBe(false);

    fireEvent.click(screen.getByRole('button', { name: 'Ajouter Fiche cliente & mesures' }));
    expect((screen.getByLabelText(/^Nom cliente/) as HTMLInputElement).value).toBe('');
    expect(localStorage.getItem(cleBrouillon('module2', false))).toBeNull();
  });

  it('deletes every selected record, hidden ones included, after confirmation', async () => {
    await commandes(4, (i) => ({ statut: i === 0 ? 'Prête pour essayage' : 'En couture' }));
    const { onDonneesChangees } = rendre();
    await screen.findByText('4 éléments');
    for (const n of ['COM-0', 'COM-1', 'COM-2']) fireEvent.click(screen.getByRole('checkbox', { name: new RegExp(`^Sélectionner ${n} — `) }));
    saisir('Filtrer par statut', 'En couture');
    expect(screen.getByText('3 éléments')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer (3)' }));
    const dialogue = screen.getByRole('dialog', { name: 'Confirmer la suppression' });
    expect(dialogue.textContent).toContain('Voulez-vous supprimer définitivement 3 élément(s) sélectionné(s) ?');
    fireEvent.click(within(dialogue).getByRole('button', { name: 'Confirmer la suppression' }));
    expect(await screen.findByText('3 élément(s) supprimé(s) définitivement.')).toBeTruthy();
    expect((await ctx.base.table(module1.table).toArray()).map((f) => f.numero_commande)).toEqual(['COM-3']);
    expect(onDonneesChangees).toHaveBeenCalled();
    expect(screen.queryByRole('button', { name: /^Supprimer \(/ })).toBeNull();
  });

  it('keeps the delete dialog shut to cancelling while the deletion runs, then closes it', async () => {
    await commandes(1);
    rendre();
    await screen.findByText('1 élément');
    fireEvent.click(screen.getByRole('checkbox', { name: /^Sélectionner COM-0 — / }));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer (1)' }));
    let finir!: () => void;
    const fin = new Promise<void>((ok) => (finir = ok));
    const supprimerFiches = ctx.base.supprimerFiches.bind(ctx.base);
    vi.spyOn(ctx.base, 'supprimerFiches').mockImplementation(async (...a) => (await fin, supprimerFiches(...a)));
    const dialogue = screen.getByRole('dialog', { name: 'Confirmer la suppression' });
    fireEvent.click(within(dialogue).getByRole('button', { name: 'Confirmer la suppression' }));

    const boutons = await within(dialogue).findAllByRole('button');
    expect(boutons.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
      ['Annuler', true],
      ['Suppression en cours…', true],
    ]);
    expect(dialogue.getAttribute('aria-busy')).toBe('true');
    fireEvent.keyDown(dialogue, { key: 'Escape' });
    fireEvent.mouseDown(dialogue.parentElement!);
    expect(retour()).toBe(true);
    expect(screen.getByRole('dialog', { name: 'Confirmer la suppression' })).toBe(dialogue);

    finir();
    expect(await screen.findByText('1 élément(s) supprimé(s) définitivement.')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await ctx.base.table(module1.table).count()).toBe(0);
  });

  it('edits a sample record into a real one that counts in the indicators', async () => {
    await ctx.base.genererExemples('awa');
    rendre();
    await screen.findByText('3 éléments (exemples)');
    expect(screen.getAllByText('EXEMPLE')).toHaveLength(3);
    const total = () => screen.getByText('Total commande', { selector: '.carte-indicateur-libelle' }).nextElementSibling!.textContent;
    expect(total()).toBe('63\u202f000 FCFA');
    fireEvent.click(screen.getAllByRole('button', { name: /^Modifier / })[0]);
    expect(screen.getByRole('heading', { name: 'Modifier — Commande couture' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' }));
    expect(await screen.findByText('Modifications enregistrées.')).toBeTruthy();
    expect(screen.getAllByText('EXEMPLE')).toHaveLength(2);
    expect(screen.getByText('3 éléments')).toBeTruthy();
    // The earliest delivery is edited first: only it counts now.
    await waitFor(() => expect(total()).toBe('18\u202f000 FCFA'));
  });

  it('opens the record sheet and shares it on WhatsApp to the record’s own number', async () => {
    await ctx.base.genererExemples('awa');
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    rendre({ module: module2 });
    await screen.findByText('3 éléments (exemples)');
    const [premiere] = screen.getAllByRole('button', { name: /^Ouvrir / });
    fireEvent.click(premiere);
    expect(screen.getByRole('heading', { name: /^Fiche Fiche cliente & mesures — CLI-VST-00\d$/ })).toBeTruthy();
    expect(screen.getByText('Version 1')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'WhatsApp' }));
    expect(await screen.findByText('WhatsApp ouvert avec le récapitulatif de la fiche.')).toBeTruthy();
    expect(String(open.mock.calls[0][0])).toMatch(/^https:\/\/wa\.me\/24200000000\d\?text=/);
    expect(retour()).toBe(true);
    expect(screen.getByRole('searchbox')).toBeTruthy();
    open.mockRestore();
  });

  it('follows records written elsewhere while it is open, the record sheet too', async () => {
    await commandes(2);
    rendre();
    await screen.findByText('2 éléments');
    const id = await idDe('COM-1');
    fireEvent.click(screen.getByRole('button', { name: /^Ouvrir COM-1\b/ }));
    expect(screen.getByText('Version 1')).toBeTruthy();
    await ctx.base.enregistrerFiche(module1.table, { id, nom_cliente: 'Changée dans un autre onglet' }, 'bintou');
    expect(await screen.findByText('Version 2')).toBeTruthy();
    expect(screen.getByText('Changée dans un autre onglet')).toBeTruthy();
    expect(retour()).toBe(true);
    await ctx.base.restaurerDonnees({ [module1.table]: [] }, 'awa');
    expect(await screen.findByText('Aucun élément enregistré dans Commandes tenues sur mesure, essayages et livraisons.')).toBeTruthy();
  });

  it('shows records written elsewhere when the module is opened again', async () => {
    await commandes(1);
    const premier = rendre();
    await screen.findByText('1 élément');
    premier.unmount();
    await ctx.base.genererExemples('awa');
    rendre();
    expect(await screen.findByText('4 éléments')).toBeTruthy();
  });

  it('hides writes from a reader', async () => {
    await commandes(1);
    rendre({ role: 'lecteur' });
    await screen.findByText('1 élément · Lecture seule');
    expect(screen.queryByRole('button', { name: 'Ajouter Commande couture' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Modifier / })).toBeNull();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Tout sélectionner' }));
    expect(screen.queryByRole('button', { name: /^Supprimer/ })).toBeNull();
  });

  it('shows the phone table with totals and an action sheet', async () => {
    window.innerWidth = 390;
    await commandes(2);
    rendre();
    await screen.findByText('2 éléments');
    const table = screen.getByRole('table');
    expect(within(table).getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['', 'Réf.', 'Date', 'Total', 'Actions⋮']);
    expect(within(table).getByText('Total (2)').parentElement!.textContent).toContain('20\u202f000 FCFA');
    // A row names its order by number and client, and shows the client under the number.
    const id = 'COM-1 — Cliente 1';
    expect(within(table).getByText('Cliente 1')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: `Actions pour ${id}` }));
    const feuille = screen.getByRole('dialog', { name: `Actions — ${id}` });
    fireEvent.click(within(feuille).getByRole('button', { name: 'Supprimer' }));
    expect(screen.getByRole('dialog', { name: 'Confirmer la suppression' }).textContent).toContain(`supprimer définitivement ${id} ?`);
  });
});

async function remplirCommande(ouvrir = true) {
  if (ouvrir) fireEvent.click(await screen.findByRole('button', { name: 'Créer le premier élément' }));
  for (const [champ, valeur] of [[/^Cliente \/ Enfant/, 'Mme Awa'], [/^Nb tenues/, '1'], [/^Prix façon/, '10000'], [/^Acompte versé/, '0']] as const) {
    saisir(champ, valeur);
  }
}

/** Whether the form's fields are shut (and announced busy) while a save runs. */
function champsOccupes(): boolean {
  const champ = screen.getByLabelText(/^Cliente \/ Enfant/);
  const groupe = champ.closest('fieldset')!;
  expect(groupe.getAttribute('aria-busy') === 'true').toBe(champ.matches(':disabled'));
  return champ.matches(':disabled');
}

async function idDe(numero: string): Promise<string> {
  const f = await ctx.base.table(module1.table).filter((x) => x.numero_commande === numero).first();
  return f!.id as string;
}
