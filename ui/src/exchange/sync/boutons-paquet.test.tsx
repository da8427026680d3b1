import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { accesEchanges } from '../acces-base';
import { fiche } from '../test-donnees';
import { BoutonsPaquetSync, type ResultatBoutonPaquet } from './boutons-paquet';
import { importerPaquetSync } from './operations-sync';

const ctx = baseDeTest();
afterEach(cleanup);

const bouton = (nom: string) => screen.getByRole('button', { name: nom }) as HTMLButtonElement;

describe('BoutonsPaquetSync', () => {
  it('imports a chosen file through the store, resets the chooser and reports the conflicts', async () => {
    await ctx.base.table('commandes_couture').put(fiche('a', { nom_cliente: 'local' }));
    const onResultat = vi.fn();
    render(
      <BoutonsPaquetSync
        exporter={vi.fn()}
        importer={(texte, p) => importerPaquetSync(texte, { acces: accesEchanges(ctx.base), utilisateur: 'nadege' }, p)}
        onResultat={onResultat}
      />,
    );
    const entree = document.querySelector('input[type=file]') as HTMLInputElement;
    expect(entree.accept).toBe('.json,application/json');
    const clic = vi.spyOn(entree, 'click');
    fireEvent.click(bouton('Importer paquet sync (.json)'));
    expect(clic).toHaveBeenCalled();

    const texte = JSON.stringify({ tables: { commandes_couture: [fiche('a', { nom_cliente: 'distant' }), fiche('b')] }, tombstones: [] });
    fireEvent.change(entree, { target: { files: [new File([texte], 'sync-vst-1.json')] } });
    expect(entree.value).toBe('');
    await waitFor(() => expect(onResultat).toHaveBeenCalledTimes(1));
    const r = onResultat.mock.calls[0][0];
    expect(r.message).toBe('Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
    expect(r.conflits.map((c: { id: string }) => c.id)).toEqual(['a']);
    expect(await ctx.base.table('commandes_couture').get('b')).toBeTruthy();
  });

  it('disables both buttons while an export runs and shows its step', async () => {
    let finir!: (r: ResultatBoutonPaquet) => void;
    const exporter = vi.fn((p: (x: { etape: string }) => void) => {
      p({ etape: 'Écriture du paquet…' });
      return new Promise<ResultatBoutonPaquet>((ok) => (finir = ok));
    });
    const onResultat = vi.fn();
    render(<BoutonsPaquetSync exporter={exporter} importer={vi.fn()} onResultat={onResultat} />);
    fireEvent.click(bouton('Exporter paquet sync (.json)'));
    fireEvent.click(bouton('Exporter paquet sync (.json)'));
    expect(exporter).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Écriture du paquet…'));
    expect(bouton('Exporter paquet sync (.json)').disabled).toBe(true);
    expect(bouton('Importer paquet sync (.json)').disabled).toBe(true);
    await act(async () => finir({ ok: true, message: 'Paquet de synchronisation exporté (incluant 0 suppression(s)). ok' }));
    expect(onResultat).toHaveBeenCalledWith({ ok: true, message: 'Paquet de synchronisation exporté (incluant 0 suppression(s)). ok' });
    expect(bouton('Exporter paquet sync (.json)').disabled).toBe(false);
    expect(screen.getByRole('status').textContent).toBe('');
  });
});
