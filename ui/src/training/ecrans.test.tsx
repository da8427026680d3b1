import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { baseDeTest } from '../core/test-outils';
import { MODULES } from '../core/modules/liste-modules';
import type { DefinitionModule } from '../core/modules/types';
import { champsAide } from './aide';
import { DialogueTitre } from './dialogue-titre';
import { EcranAide } from './ecran-aide';
import { EcranAPropos } from './ecran-apropos';
import { EcranFormation } from './ecran-formation';
import { EDITEUR } from './editeur';
import { questionsModule } from './questions';
import type { TitreFormation } from './titre-pdf';

const ctx = baseDeTest();
const [module1, module2] = MODULES;
afterEach(cleanup);

const ligne = (module: DefinitionModule, note: number, extra: Record<string, unknown> = {}) => ({
  id: `Awa Diallo::${module.id}`, apprenant_id: 'Awa Diallo', module_id: module.id, etat: note >= 14 ? 'reussi' : 'en_cours',
  note, reference: `CERT-VST-${module.id.toUpperCase()}-0042`,
  ...(note >= 14 ? { date_reussite: '02/11/2026', date_delivrance: '02/11/2026' } : {}), ...extra,
});

function formation(horloge = () => new Date(2026, 10, 20, 9, 0, 0, 0)) {
  const onEntrainer = vi.fn();
  render(<EcranFormation base={ctx.base} modules={MODULES} apprenant="Awa Diallo" onEntrainer={onEntrainer} maintenant={horloge} />);
  return { onEntrainer };
}
const carte = (module: DefinitionModule) => screen.getByRole('heading', { name: module.nom, level: 2 }).closest('li')!;
const progression = (n: number) => `Apprenant : Awa Diallo · Progression : ${n} module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`;

describe('training screen', () => {
  it('shows each module to start, with its practice count, and starts practice on the chosen module', async () => {
    await ctx.base.enregistrerFiche(module2.table, { nom_cliente: 'Essai' }, 'awa', true);
    const { onEntrainer } = formation();
    expect(screen.getByRole('heading', { level: 1, name: 'Formation officielle — KORVEL Vestora' })).toBeTruthy();
    await waitFor(() =>
      expect(within(carte(module2)).getByText(/Fiches d'entraînement créées : 1/).textContent).toBe(
        "Exercice guidé sur « Fiche cliente & mesures » · Fiches d'entraînement créées : 1 · Note : À évaluer",
      ),
    );
    expect(screen.getByText(progression(0))).toBeTruthy();
    expect(within(carte(module1)).getByText('À commencer')).toBeTruthy();
    expect(within(carte(module1)).queryByRole('button', { name: /Certificat officiel/ })).toBeNull();
    fireEvent.click(within(carte(module2)).getByRole('button', { name: /^S'entraîner en mode formation/ }));
    expect(onEntrainer).toHaveBeenCalledWith('module2');
  });

  it('keeps the form open until all five are answered, then marks, stores and unlocks the certificate', async () => {
    formation();
    fireEvent.click(await within(carte(module1)).findByRole('button', { name: /^Passer l'évaluation/ }));
    const form = screen.getByRole('form', { name: `Évaluation vérifiée — ${module1.nom} (notée sur 20)` });
    expect(document.activeElement).toBe(within(form).getByRole('heading'));
    const questions = questionsModule(module1);
    const groupes = within(form).getAllByRole('group');
    expect(groupes.map((g) => g.querySelector('legend')!.textContent)).toEqual(
      questions.map((q, i) => `Question ${i + 1}/5 — ${q.enonce}`),
    );
    // Four right answers, clicking the option texts as a person does.
    questions.slice(0, 4).forEach((q, i) => fireEvent.click(within(groupes[i]).getByText(q.options[q.bonneIndex])));
    fireEvent.click(within(form).getByRole('button', { name: 'Corriger et noter (/20)' }));
    expect(await screen.findByText("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.")).toBeTruthy();
    expect(screen.getByRole('form')).toBe(form);
    expect(await ctx.base.formation.count()).toBe(0);

    fireEvent.click(within(groupes[4]).getByText(questions[4].options[0]));
    fireEvent.click(within(form).getByRole('button', { name: 'Corriger et noter (/20)' }));
    expect(
      await screen.findByText(`Évaluation réussie pour « ${module1.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`),
    ).toBeTruthy();
    expect(screen.queryByRole('form')).toBeNull();
    expect(within(carte(module1)).getByText('Réussi')).toBeTruthy();
    expect(within(carte(module1)).getByText(/Note : 16\/20$/)).toBeTruthy();
    expect(screen.getByText(progression(1))).toBeTruthy();
    expect((await ctx.base.formation.get('Awa Diallo::module1'))?.note).toBe(16);

    fireEvent.click(within(carte(module1)).getByRole('button', { name: /^Certificat officiel/ }));
    const dialogue = screen.getByRole('dialog', { name: 'Titre officiel KORVEL' });
    expect(within(dialogue).getByRole('heading', { name: 'Certificat de réussite KORVEL' })).toBeTruthy();
    expect(within(dialogue).getByText(
      `KORVEL certifie que Awa Diallo a réussi le module « ${module1.nom} » de KORVEL Vestora avec la note vérifiée de 16/20.`,
    )).toBeTruthy();
    expect(within(dialogue).getByText('Réussite : 20/11/2026')).toBeTruthy();
  });

  it('gives no certificate for a row marked "reussi" with 8/20, and treats an unreadable row as not started', async () => {
    await ctx.base.formation.bulkPut([ligne(module1, 8, { etat: 'reussi' }), ligne(module2, 16, { note: 'seize' })]);
    formation();
    await waitFor(() => expect(within(carte(module1)).getByText('À reprendre')).toBeTruthy());
    expect(within(carte(module1)).queryByRole('button', { name: /Certificat officiel/ })).toBeNull();
    expect(within(carte(module2)).getByText('À commencer')).toBeTruthy();
    expect(screen.getByText(progression(0))).toBeTruthy();
  });

  it('offers the diploma once all five are passed, with a new reference at each opening', async () => {
    await ctx.base.formation.bulkPut(MODULES.map((m) => ligne(m, 20)));
    let ms = 1_790_000_001_111;
    formation(() => new Date((ms += 1111)));
    fireEvent.click(await screen.findByRole('button', { name: 'Ouvrir le diplôme officiel KORVEL' }));
    expect(screen.getByText('Tous les 5 modules ont atteint le seuil de 14/20.')).toBeTruthy();
    const premier = within(screen.getByRole('dialog')).getByText(/^Réf\. : DIPL-VST-\d{4}$/).textContent;
    expect(screen.getByRole('heading', { name: 'Diplôme officiel KORVEL' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    fireEvent.click(screen.getByRole('button', { name: 'Ouvrir le diplôme officiel KORVEL' }));
    expect(within(screen.getByRole('dialog')).getByText(/^Réf\. : DIPL-VST-\d{4}$/).textContent).not.toBe(premier);
  });
});

describe('title dialog', () => {
  const titre: TitreFormation = {
    genre: 'certificat', apprenant: 'Awa Diallo', module: module2.nom, note: 16,
    dateReussite: '02/11/2026', dateDelivrance: '02/11/2026', reference: 'CERT-VST-MODULE2-0042',
  };
  it('produces the PDF with the title data, shows the save message, and closes on Escape', async () => {
    let terminer: (r: { ok: boolean; message: string }) => void = () => {};
    const produire = vi.fn(() => new Promise<{ ok: boolean; message: string }>((r) => (terminer = r)));
    const onFermer = vi.fn();
    render(<DialogueTitre titre={titre} onFermer={onFermer} produire={produire} />);
    fireEvent.click(screen.getByRole('button', { name: 'Télécharger en PDF officiel' }));
    expect(produire).toHaveBeenCalledWith('certificat', 'Awa Diallo', module2.nom, 16, '02/11/2026', '02/11/2026', 'CERT-VST-MODULE2-0042');
    // Busy meanwhile: it cannot be closed half-way.
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onFermer).not.toHaveBeenCalled();
    await act(async () => terminer({ ok: true, message: 'Fichier « Certificat-KORVEL-CERT-VST-MODULE2-0042.pdf » téléchargé.' }));
    expect(screen.getByRole('status').textContent).toContain('Certificat-KORVEL-CERT-VST-MODULE2-0042.pdf');
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onFermer).toHaveBeenCalled();
  });
});

describe('help centre', () => {
  it('starts on first steps, moves through the tabs with the keyboard and opens a module or the training', () => {
    const onOuvrirModule = vi.fn();
    const onOuvrirFormation = vi.fn();
    render(<EcranAide modules={MODULES} onOuvrirModule={onOuvrirModule} onOuvrirFormation={onOuvrirFormation} />);
    expect(screen.getByRole('heading', { level: 1, name: 'Aide interactive hors ligne — KORVEL Vestora' })).toBeTruthy();
    expect(screen.getByText(EDITEUR.assistance).tagName).toBe('STRONG');
    const onglets = screen.getAllByRole('tab');
    expect(onglets.map((o) => o.textContent)).toEqual(['Prise en main', ...MODULES.map((m) => m.nomCourt)]);
    expect(onglets[0].getAttribute('aria-selected')).toBe('true');
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual([
      '1. Travail 100 % hors ligne et données locales',
      '2. Sauvegardes chiffrées et sécurité',
    ]);

    fireEvent.keyDown(onglets[0], { key: 'ArrowRight' });
    expect(document.activeElement).toBe(onglets[1]);
    const panneau = screen.getByRole('tabpanel');
    expect(within(panneau).getByRole('heading').textContent).toBe(`Module : ${module1.nom}`);
    expect(within(panneau).getByText(/^Objet géré/).textContent).toBe(
      `Objet géré : Commande couture · Document associé : ${module1.documents[0].nom}.`,
    );
    expect(within(panneau).getByText(/^Renseignez/).textContent).toBe(
      `Renseignez les champs obligatoires : ${champsAide(module1).join(', ')}.`,
    );
    fireEvent.click(within(panneau).getByRole('button', { name: `Ouvrir ${module1.nom}` }));
    expect(onOuvrirModule).toHaveBeenCalledWith('module1');

    fireEvent.keyDown(onglets[1], { key: 'ArrowLeft' });
    fireEvent.keyDown(onglets[0], { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(onglets[5]);
    expect(onglets[5].getAttribute('aria-selected')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Ouvrir la Formation' }));
    expect(onOuvrirFormation).toHaveBeenCalled();
  });

  it('lists the first four fields in step 2 of a module without required fields, and names a plain A4 document', () => {
    const libre: DefinitionModule = { ...module2, documents: [], champs: module2.champs.map((c) => ({ ...c, obligatoire: false })) };
    render(<EcranAide modules={[libre]} onOuvrirModule={vi.fn()} onOuvrirFormation={vi.fn()} />);
    fireEvent.click(screen.getByRole('tab', { name: libre.nomCourt }));
    expect(screen.getByText(/^Renseignez/).textContent).toBe(
      `Renseignez les champs obligatoires : ${module2.champs.slice(0, 4).map((c) => c.libelle).join(', ')}.`,
    );
    expect(screen.getByText(/^Objet géré/).textContent).toContain('Document associé : Document A4.');
  });
});

it('about screen names the application, its version, the maker and its images', () => {
  render(<EcranAPropos />);
  expect(screen.getByRole('heading', { level: 1, name: 'À propos — KORVEL Vestora' })).toBeTruthy();
  expect(screen.getByText('Version publique 1.0.1')).toBeTruthy();
  expect(screen.getByText('Portail officiel :').parentElement!.textContent).toBe(`Portail officiel : ${EDITEUR.portail}`);
  expect(screen.getByText('Assistance officielle KORVEL (WhatsApp) :').parentElement!.textContent).toContain(EDITEUR.assistance);
  for (const nom of ['Logo HDR KORVEL Vestora', 'Logo officiel KORVEL', `Signature de ${EDITEUR.manager}`, 'Cachet officiel KORVEL']) {
    expect(screen.getByRole('img', { name: nom })).toBeTruthy();
  }
  expect(screen.getByText('Éditeur officiel')).toBeTruthy();
  expect(screen.getByText(EDITEUR.manager)).toBeTruthy();
});
