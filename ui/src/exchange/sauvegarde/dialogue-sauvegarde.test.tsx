import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { accesEchanges } from '../acces-base';
import { fiche, texteEnregistre } from '../test-donnees';
import { BoutonsSauvegarde, MESSAGE_FICHIER_ILLISIBLE } from './boutons-sauvegarde';
import { DialogueSauvegarde, MESSAGE_CONFIRMATION_PHRASE } from './dialogue-sauvegarde';
import { exporterSauvegarde, restaurerSauvegarde, type IssueSauvegarde } from './operations-sauvegarde';

const ctx = baseDeTest();
afterEach(cleanup);

const champ = () => screen.getByLabelText('Phrase secrète *') as HTMLInputElement;
const confirmation = () => screen.queryByLabelText('Confirmer la phrase secrète *') as HTMLInputElement | null;
/** Types the passphrase, and again in the export's confirmation field. */
const taper = (texte: string, confirmee = texte) => {
  fireEvent.change(champ(), { target: { value: texte } });
  const c = confirmation();
  if (c) fireEvent.change(c, { target: { value: confirmee } });
};
const alerte = () => screen.getByRole('alert').textContent;

/** A promise the test settles by hand, to look at the dialog while the work runs. */
function enAttente() {
  let finir!: (i: IssueSauvegarde) => void;
  const promesse = new Promise<IssueSauvegarde>((ok) => (finir = ok));
  return { promesse, finir };
}

describe('DialogueSauvegarde', () => {
  it('export: a passphrase typed twice differently is refused before anything runs; a restore asks it once', async () => {
    const executer = vi.fn(async () => ({ fermer: false, erreur: 'x' }) as const);
    render(<DialogueSauvegarde mode="export" executer={executer} onTermine={vi.fn()} onAnnuler={vi.fn()} />);
    taper('fil et aiguille', 'fil et aiguile');
    fireEvent.submit(champ());
    await waitFor(() => expect(alerte()).toBe(MESSAGE_CONFIRMATION_PHRASE));
    expect(document.activeElement).toBe(confirmation());
    expect(confirmation()!.getAttribute('aria-invalid')).toBe('true');
    expect(executer).not.toHaveBeenCalled();
    cleanup();
    render(<DialogueSauvegarde mode="restauration" executer={executer} onTermine={vi.fn()} onAnnuler={vi.fn()} />);
    expect(confirmation()).toBeNull();
  });

  it('export: texts, short passphrase, busy buttons with progress, one run for two presses', async () => {
    const attente = enAttente();
    const executer = vi.fn(async (phrase: string, progression: (p: { etape: string; fraction?: number }) => void) => {
      if (phrase.length < 6) return { fermer: false, erreur: 'La phrase secrète doit contenir au moins 6 caractères.' } as const;
      progression({ etape: 'Écriture du fichier…', fraction: 0.4 });
      return attente.promesse;
    });
    const onTermine = vi.fn();
    const onOccupation = vi.fn();
    const onAnnuler = vi.fn();
    render(<DialogueSauvegarde mode="export" executer={executer} onTermine={onTermine} onAnnuler={onAnnuler} onOccupation={onOccupation} />);

    expect(screen.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Exporter une sauvegarde chiffrée' })).toBeTruthy();
    expect(screen.getByText('Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.')).toBeTruthy();
    expect(champ().type).toBe('password');
    expect(champ().placeholder).toBe('6 caractères minimum');
    await waitFor(() => expect(document.activeElement).toBe(champ()));

    taper('court');
    fireEvent.submit(champ());
    await waitFor(() => expect(alerte()).toBe('La phrase secrète doit contenir au moins 6 caractères.'));
    // Back in the field with its text selected, to be typed again.
    await waitFor(() => expect(document.activeElement).toBe(champ()));
    expect([champ().selectionStart, champ().selectionEnd]).toEqual([0, 5]);
    taper('courte phrase');
    expect(alerte()).toBe(''); // typing clears the error

    const envoyer = screen.getByRole('button', { name: 'Chiffrer et enregistrer' }) as HTMLButtonElement;
    fireEvent.click(envoyer);
    fireEvent.click(envoyer);
    fireEvent.submit(champ());
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Écriture du fichier…'));
    expect(executer).toHaveBeenCalledTimes(2);
    expect(envoyer.disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Annuler' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('progressbar') as HTMLProgressElement).value).toBe(40);
    expect(onOccupation).toHaveBeenLastCalledWith(true);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' }); // cannot close while it runs
    expect(onAnnuler).not.toHaveBeenCalled();

    await act(async () => attente.finir({ fermer: true, ok: true, message: 'Sauvegarde chiffrée AES-256-GCM créée. ok' }));
    expect(onTermine).toHaveBeenCalledWith({ fermer: true, ok: true, message: 'Sauvegarde chiffrée AES-256-GCM créée. ok' });
    expect(onOccupation).toHaveBeenLastCalledWith(false);
    expect(envoyer.disabled).toBe(false);
  });

  it('restore: a real file with a wrong then the right passphrase', async () => {
    await ctx.base.table('caisse_couture').put(fiche('x1', { montant: 5000 }));
    let texte = '';
    await exporterSauvegarde('phrase juste', {
      acces: accesEchanges(ctx.base), utilisateur: 'nadege', structure: {}, iterations: 1000,
      enregistrerFichier: async (_n, _t, contenu) => {
        texte = await texteEnregistre(contenu);
        return { ok: true, message: '' };
      },
    });
    await ctx.base.table('caisse_couture').clear();

    const onTermine = vi.fn();
    const onAnnuler = vi.fn();
    render(
      <DialogueSauvegarde
        mode="restauration"
        executer={(phrase, p) => restaurerSauvegarde(texte, phrase, { acces: accesEchanges(ctx.base), utilisateur: 'nadege' }, p)}
        onTermine={onTermine}
        onAnnuler={onAnnuler}
      />,
    );
    expect(screen.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' })).toBeTruthy();
    taper('phrase fausse');
    fireEvent.click(screen.getByRole('button', { name: 'Déchiffrer et restaurer' }));
    await waitFor(() => expect(alerte()).toBe('Phrase secrète incorrecte ou fichier de sauvegarde invalide.'), { timeout: 10_000 });
    expect(await ctx.base.table('caisse_couture').count()).toBe(0);

    taper('phrase juste');
    fireEvent.click(screen.getByRole('button', { name: 'Déchiffrer et restaurer' }));
    await waitFor(() => expect(onTermine).toHaveBeenCalled(), { timeout: 10_000 });
    expect(onTermine.mock.calls[0][0]).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 5 module(s), 1 fiche(s).' });
    expect(await ctx.base.table('caisse_couture').count()).toBe(1);

    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(onAnnuler).toHaveBeenCalledTimes(1);
  });
});

describe('BoutonsSauvegarde', () => {
  it('opens the export dialog, hands a chosen file on, and resets the chooser', async () => {
    const onExporter = vi.fn();
    const onRestaurer = vi.fn();
    const onErreur = vi.fn();
    render(<BoutonsSauvegarde onExporter={onExporter} onRestaurer={onRestaurer} onErreur={onErreur} />);
    fireEvent.click(screen.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }));
    expect(onExporter).toHaveBeenCalledTimes(1);

    const entree = document.querySelector('input[type=file]') as HTMLInputElement;
    expect(entree.accept).toBe('.json,application/json');
    const clic = vi.spyOn(entree, 'click');
    fireEvent.click(screen.getByRole('button', { name: 'Restaurer sauvegarde' }));
    expect(clic).toHaveBeenCalled();

    const fichier = new File(['{"version":1}'], 'vst-sauvegarde-1.korvel.json', { type: 'application/json' });
    fireEvent.change(entree, { target: { files: [fichier] } });
    await waitFor(() => expect(onRestaurer).toHaveBeenCalledTimes(1));
    expect(new TextDecoder().decode(onRestaurer.mock.calls[0][0])).toBe('{"version":1}');
    expect(entree.value).toBe('');

    const lecture = vi.spyOn(FileReader.prototype, 'readAsArrayBuffer').mockImplementation(function (this: FileReader) {
      setTimeout(() => this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>));
    });
    fireEvent.change(entree, { target: { files: [fichier] } });
    await waitFor(() => expect(onErreur).toHaveBeenCalledWith(MESSAGE_FICHIER_ILLISIBLE));
    lecture.mockRestore();
    fireEvent.change(entree, { target: { files: [] } }); // chooser cancelled
    expect(onRestaurer).toHaveBeenCalledTimes(1);
  });
});
