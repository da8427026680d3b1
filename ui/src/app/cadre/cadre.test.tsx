import { describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { baseDeTest, ficheDeTest } from '../../core/test-outils';
import { ATTENTE, rendreurApplication } from '../test-application';
import { ajusterTitre, type StyleTitre } from './ajuster-titre';
import { dispositionDe } from '../../ui/disposition';
import { MODULES } from '../../core/modules/liste-modules';
import { CLE_SESSION } from '../../access/session';
import { enregistrerStructure } from '../parametres/operations-parametres';
import { sourceLocale } from '../../core/source/source-locale';
import userEvent from '@testing-library/user-event';
import { CLE_CONFLITS } from '../../exchange/conflits/depot-conflits';
import { normaliserConflits } from '../../exchange/conflits/conflit';

const ctx = baseDeTest();
const rendreApplication = rendreurApplication(ctx);
vi.setConfig({ testTimeout: 30_000 });

const libelles = (conteneur: HTMLElement) =>
  within(conteneur)
    .getAllByRole('button')
    .map((b) => b.textContent?.trim());

describe('disposition', () => {
  it.each([
    [1280, 800, false, 'large'],
    [1024, 700, false, 'large'],
    [1023, 700, false, 'tablette'],
    [640, 1000, false, 'tablette'],
    [639, 1000, false, 'telephone'],
    [844, 390, true, 'telephone'],
    [844, 390, false, 'tablette'],
    [921, 400, true, 'tablette'],
  ] as const)('%i × %i, pointeur grossier %s → %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(dispositionDe({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });

  it('réduit le titre par étapes : taille, puis espacement, puis taille, 60 étapes au plus', () => {
    const vus: StyleTitre[] = [];
    const final = ajusterTitre((s) => (vus.push(s), false));
    expect(vus[0]).toEqual({ taillePx: 16.5, espacementEm: 0 });
    expect(vus.find((s) => s.espacementEm < 0)?.taillePx).toBe(11.2);
    expect(vus.at(-2)).toEqual({ taillePx: 10.3, espacementEm: -0.04 });
    expect(final).toEqual({ taillePx: 10, espacementEm: -0.04 });
    expect(vus.length).toBeLessThanOrEqual(61);
    expect(ajusterTitre((s) => s.taillePx <= 15)).toEqual({ taillePx: 14.9, espacementEm: 0 });
  });
});

describe('visibilité selon le rôle', () => {
  const ADMIN = ['Paramètres', 'Équipe & Wi-Fi', 'Journal SHA-256', 'Audit SHA-256', 'Équipe', 'Audit'];

  it.each([
    ['proprietaire', ADMIN],
    ['gestionnaire', ['Journal SHA-256', 'Audit SHA-256', 'Audit']],
    ['operateur', []],
    ['lecteur', []],
  ])('%s', async (role, visibles) => {
    const c = await rendreApplication(role, 390);
    const textes = new Set<string | undefined>();
    fireEvent.click(screen.getByRole('button', { name: 'Modules' }));
    libelles(screen.getByRole('dialog', { name: 'Menu principal' })).forEach((t) => textes.add(t));
    fireEvent.click(screen.getByRole('button', { name: 'Plus' }));
    libelles(screen.getByRole('dialog', { name: 'Menu Plus' })).forEach((t) => textes.add(t));
    act(() => c.fermerTiroirs());
    cleanup();
    await rendreApplication(role, 800);
    libelles(screen.getByRole('navigation', { name: 'Navigation principale' })).forEach((t) => textes.add(t));
    expect(ADMIN.filter((t) => textes.has(t))).toEqual(visibles);
    expect(!!screen.queryByRole('button', { name: 'Paramètres' })).toBe(role === 'proprietaire');
  });

  it('refuse sans message les écrans que le rôle ne permet pas', async () => {
    const c = await rendreApplication('gestionnaire');
    for (const ecran of ['parametres', 'equipe'] as const) {
      act(() => c.ouvrirEcran(ecran));
      expect(c.etat.ecran).toBe('accueil');
    }
    act(() => c.ouvrirEcran('journal'));
    expect(c.etat.ecran).toBe('journal');
    // The operations check the right too, not only the menus.
    expect((await enregistrerStructure(c, { ...c.etat.structure, nomOrganisme: 'X' })).ok).toBe(false);
    expect(await ctx.base.parametres.get('structure')).toBeUndefined();
    expect(await ctx.base.journal.count()).toBe(0);
  });
});

describe('cadre selon la largeur', () => {
  it('téléphone : barre inférieure et barre contextuelle, pas de barre latérale', async () => {
    const c = await rendreApplication('proprietaire', 390);
    expect(screen.queryByRole('navigation', { name: 'Navigation principale' })).toBeNull();
    const bas = screen.getByRole('navigation', { name: 'Navigation mobile' });
    expect(libelles(bas)).toEqual([...MODULES.slice(0, 3).map((m) => m.nomCourt), 'Plus']);
    expect(document.documentElement.classList.contains('korvel-apk-phone')).toBe(true);
    expect(screen.queryByRole('button', { name: 'Changer de thème' })).toBeNull();

    act(() => c.ouvrirEcran('aide'));
    expect(screen.queryByRole('navigation', { name: 'Navigation mobile' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Accueil' }));
    expect(c.etat.ecran).toBe('accueil');

    act(() => c.ouvrirModule('module1'));
    screen.getByRole('navigation', { name: 'Navigation mobile' });
    act(() => c.signalerSousVue('fiche'));
    expect(screen.queryByRole('navigation', { name: 'Navigation mobile' })).toBeNull();
  });

  it('large : « Masquer menu » replie la barre latérale ; le thème bascule et se mémorise', async () => {
    await rendreApplication('proprietaire', 1280);
    fireEvent.click(screen.getByRole('button', { name: 'Masquer menu' }));
    expect(screen.queryByRole('navigation', { name: 'Navigation principale' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Afficher menu' }));
    screen.getByRole('navigation', { name: 'Navigation principale' });
    fireEvent.click(screen.getByRole('button', { name: 'Changer de thème' }));
    expect(document.documentElement.dataset.theme).toBe('sombre');
    expect(localStorage.getItem('korvel-theme-a')).toBe('sombre');
  });

  it('mode formation : bandeau et retour au mode opérationnel', async () => {
    const c = await rendreApplication('operateur');
    act(() => c.activerFormation());
    const bandeau = screen.getByText('Mode formation — Données fictives isolées').parentElement!;
    fireEvent.click(within(bandeau).getByRole('button', { name: 'Revenir au mode opérationnel' }));
    expect(c.etat.formation).toBe(false);
    expect(screen.queryByText('Mode formation — Données fictives isolées')).toBeNull();
  });

  it('clavier ouvert sur téléphone : classe posée au focus d’un champ, retirée 40 ms après la sortie', async () => {
    const c = await rendreApplication('proprietaire', 390);
    act(() => c.ouvrirEcran('parametres'));
    const racine = document.documentElement.classList;
    vi.useFakeTimers();
    try {
      const champ = screen.getByLabelText('Ville signature');
      act(() => champ.focus());
      expect(racine.contains('korvel-kb-open')).toBe(true);
      act(() => champ.blur());
      expect(racine.contains('korvel-kb-open')).toBe(true);
      act(() => vi.advanceTimersByTime(40));
      expect(racine.contains('korvel-kb-open')).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('le verrouillage efface la clé de session et affiche l’écran PIN', async () => {
    await rendreApplication('operateur');
    const bouton = screen.getByRole('button', { name: 'Verrouiller la session' });
    expect(bouton.getAttribute('title')).toBe('Verrouiller (awa)');
    fireEvent.click(bouton);
    expect(sessionStorage.getItem(CLE_SESSION)).toBeNull();
    await screen.findByText('Session verrouillée manuellement.', undefined, ATTENTE);
  });
});

describe('tableau de bord', () => {
  it('charge les exemples quand l’atelier est vide, et les fiches de formation ne comptent pas', async () => {
    await ctx.base.enregistrerFiche('commandes_couture', { nom_cliente: 'Essai' }, 'awa', true);
    const c = await rendreApplication('operateur');
    // The dashboard shows before the counts, then the counts come.
    await waitFor(() => expect(screen.getByText('Total enregistrements').nextElementSibling?.textContent).toBe('0'), ATTENTE);
    fireEvent.click(screen.getByRole('button', { name: 'Charger des exemples (5 modules)' }));
    await waitFor(() => expect(screen.getByText('Total enregistrements').nextElementSibling?.textContent).toBe('15'), ATTENTE);
    expect(screen.queryByRole('button', { name: 'Charger des exemples (5 modules)' })).toBeNull();
    const tdb = screen.getByRole('region', { name: /^Tableau de bord/ });
    const acces = within(tdb).getByRole('button', { name: /^Commandes tenues sur mesure/ });
    expect(acces.querySelector('.tdb-badge')?.textContent).toBe('3');
    fireEvent.click(acces);
    expect([c.etat.ecran, c.etat.moduleId]).toEqual(['module', 'module1']);
  });

  it('s’affiche sans attendre les comptages, et ne propose les exemples qu’une fois l’atelier compté', async () => {
    await ctx.base.enregistrerFiche('commandes_couture', { nom_cliente: 'Awa' }, 'awa');
    const source = sourceLocale(ctx.base);
    const compter = source.compter.bind(source);
    let liberer!: () => void;
    const attente = new Promise<void>((ok) => (liberer = ok));
    vi.spyOn(source, 'compter').mockImplementation(async (provisoire) => (await attente, compter(provisoire)));
    await rendreApplication('proprietaire');
    const total = () => screen.getByText('Total enregistrements').nextElementSibling?.textContent;
    expect(total()).toBe('…');
    expect(screen.queryByRole('button', { name: 'Charger des exemples (5 modules)' })).toBeNull();
    liberer();
    await waitFor(() => expect(total()).toBe('1'), ATTENTE);
    expect(screen.queryByRole('button', { name: 'Charger des exemples (5 modules)' })).toBeNull();
  });

  it('un lecteur ne voit pas le bouton des exemples', async () => {
    await rendreApplication('lecteur');
    expect(screen.queryByRole('button', { name: 'Charger des exemples (5 modules)' })).toBeNull();
    screen.getByText(/Session :/);
  });
});

describe('paramètres', () => {
  it('changer de pays réécrit les mentions ; enregistrer stocke et journalise', async () => {
    const c = await rendreApplication('proprietaire');
    act(() => c.ouvrirEcran('parametres'));
    const mentions = screen.getByLabelText('Mentions en-tête A4') as HTMLTextAreaElement;
    fireEvent.change(mentions, { target: { value: 'Mes mentions à moi' } });
    fireEvent.change(screen.getByLabelText('Entreprise *'), { target: { value: 'Atelier Awa' } });
    fireEvent.change(screen.getByLabelText('Pays & devise'), { target: { value: 'CD' } });
    expect(mentions.value).toBe('République démocratique du Congo\nDevise : CDF (CDF)');
    expect(await ctx.base.parametres.get('structure')).toBeUndefined();

    fireEvent.click(screen.getByRole('button', { name: "Enregistrer l'identité" }));
    await screen.findByText('Identité et préférences documentaires enregistrées.', undefined, ATTENTE);
    const stockee = (await ctx.base.parametres.get('structure'))?.valeur as Record<string, unknown>;
    expect([stockee.nomOrganisme, stockee.paysCode, stockee.devise]).toEqual(['Atelier Awa', 'CD', 'CDF']);
    const [entree] = await ctx.base.lireJournalRecent(1);
    expect([entree.utilisateur, entree.action, entree.cible, entree.details]).toEqual(['awa', 'MAJ_PARAMETRES', 'structure', 'Atelier Awa']);
  });

  it('importe une image PNG et refuse un fichier qui n’en est pas une', async () => {
    const c = await rendreApplication('proprietaire');
    act(() => c.ouvrirEcran('parametres'));
    const entree = screen.getByLabelText('Importer mon logo', { selector: 'input' });
    const faux = new File(['<svg xmlns="http://www.w3.org/2000/svg"/>'], 'logo.png', { type: 'image/png' });
    fireEvent.change(entree, { target: { files: [faux] } });
    await screen.findByText('Impossible de charger ce fichier image.', undefined, ATTENTE);
    expect(await ctx.base.parametres.get('structure')).toBeUndefined();

    const png = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13])], 'logo.png');
    fireEvent.change(entree, { target: { files: [png] } });
    await screen.findByText('Visuel importé et activé pour vos documents A4.', undefined, ATTENTE);
    const stockee = (await ctx.base.parametres.get('structure'))?.valeur as Record<string, unknown>;
    expect(stockee.afficherLogo).toBe(true);
    expect(String(stockee.logoDataUrl)).toMatch(/^data:image\/png;base64,iVBORw0KGgo/);
    screen.getByRole('img', { name: 'Aperçu logo' });

    fireEvent.click(screen.getByRole('button', { name: 'Retour au manuscrit' }));
    await screen.findByText(/^Retour au manuscrit activé/, undefined, ATTENTE);
  });

  it('génère puis efface les exemples avec leurs messages', async () => {
    const c = await rendreApplication('proprietaire');
    act(() => c.ouvrirEcran('parametres'));
    fireEvent.click(screen.getByRole('button', { name: 'Générer des exemples' }));
    await screen.findByText('15 exemples créés.', undefined, ATTENTE);
    fireEvent.click(screen.getByRole('button', { name: 'Effacer les exemples' }));
    await screen.findByText('15 exemples supprimés (vos fiches réelles sont préservées).', undefined, ATTENTE);
    expect(c.etat.comptages.module1).toBe(0);
  });
});

describe('écran du journal', () => {
  it('liste les entrées récentes et garde le résultat de la vérification', async () => {
    await ctx.base.journaliser('awa', 'INITIALISATION', 'appareil_maitre', 'Atelier');
    const c = await rendreApplication('gestionnaire');
    fireEvent.click(screen.getByRole('button', { name: 'Audit' }));
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(2), ATTENTE);
    const lignes = screen.getAllByRole('row');
    const cellules = within(lignes[1]).getAllByRole('cell').map((td) => td.textContent);
    expect(cellules[0]).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    expect(cellules.slice(1, 4)).toEqual(['awa', 'INITIALISATION', 'appareil_maitre']);
    expect(cellules[4]).toHaveLength(12);

    fireEvent.click(screen.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }));
    await screen.findByText('Chaîne SHA-256 intacte (1 entrées).', undefined, ATTENTE);
    act(() => c.ouvrirEcran('accueil'));
    act(() => c.ouvrirEcran('journal'));
    screen.getByText('Chaîne SHA-256 intacte (1 entrées).');
  });
});

describe('conflits en attente', () => {
  it('un conflit gardé revient au démarrage sous un badge atteint au clavier ; fermer le dialogue le laisse en place', async () => {
    const user = userEvent.setup();
    const conflit = {
      table: 'commandes_couture',
      id: 'k1',
      local: { ...ficheDeTest('k1', { numero_commande: 'CMD-VST-003', nom_cliente: 'Awa Diop', montant_verse: 5000 }), version_enregistrement: 2 },
      distant: { ...ficheDeTest('k1', { numero_commande: 'CMD-VST-003', nom_cliente: 'Awa Diop', montant_verse: 15000 }), version_enregistrement: 2 },
      source: 'paquet',
    };
    await ctx.base.meta.put({ cle: CLE_CONFLITS, valeur: [conflit, { ...conflit, id: 'k2' }] });
    await rendreApplication('proprietaire', 360);
    expect(screen.queryByRole('dialog', { name: 'Résolution de conflit de synchronisation' })).toBeNull();
    const badge = screen.getByRole('button', { name: '2 conflits à arbitrer' });
    await user.tab();
    expect(document.activeElement).toBe(badge);
    await user.keyboard('{Enter}');
    const dialogue = screen.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    expect(within(dialogue).getByText('Commande couture CMD-VST-003 · Awa Diop')).toBeTruthy();
    expect(within(dialogue).getAllByRole('radio').map((r) => (r as HTMLInputElement).labels?.[0].textContent)).toEqual([
      'Ma version (cet appareil)5\u202f000\u00a0FCFA',
      'Version dans le paquet reçu15\u202f000\u00a0FCFA',
    ]);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Résolution de conflit de synchronisation' })).toBeNull();
    expect(screen.getByRole('button', { name: '2 conflits à arbitrer' })).toBeTruthy();
    expect(normaliserConflits((await ctx.base.meta.get(CLE_CONFLITS))?.valeur)).toHaveLength(2);
  });
});
