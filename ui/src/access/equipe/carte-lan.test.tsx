import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import axe from 'axe-core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SessionLan } from '../../core/session-lan';
import { CarteLan, TEXTES_LAN, type StatutAffiche } from './carte-lan';

const awa: SessionLan = {
  token: 'tk-awa',
  identifiant: 'awa',
  nom_complet: 'Awa Diop',
  role: 'operateur',
  device_label: 'Android',
  derniere_activite_ms: new Date(2026, 11, 13, 9, 5, 7).getTime(),
};

function monter(statut: StatutAffiche, onBasculer = vi.fn(async () => {}), onRevoquer = vi.fn(async () => {})) {
  const vue = render(<CarteLan statut={statut} ligneMessage={<p>ligne</p>} onBasculer={onBasculer} onRevoquer={onRevoquer} />);
  return { ...vue, onBasculer, onRevoquer };
}

afterEach(cleanup);

describe('LAN sharing card', () => {
  it('stopped: grey badge, primary switch, no device box', () => {
    monter({ actif: false, url_base: '', sessions: [] });
    expect(screen.getByRole('heading', { name: TEXTES_LAN.titre })).toBeTruthy();
    expect(screen.getByText(TEXTES_LAN.arrete)).toBeTruthy();
    expect(screen.getByRole('button', { name: TEXTES_LAN.activer }).className).toContain('bouton-principal');
    expect(screen.queryByText(/Appareils secondaires connectés/)).toBeNull();
  });

  it('active without device: address badge, destructive switch, the waiting text', () => {
    monter({ actif: true, url_base: 'http://192.168.1.20:47820', sessions: [] });
    expect(screen.getByText('Actif · http://192.168.1.20:47820')).toBeTruthy();
    expect(screen.getByRole('button', { name: TEXTES_LAN.arreter }).className).toContain('bouton-danger');
    expect(screen.getByRole('heading', { name: 'Appareils secondaires connectés (0)' })).toBeTruthy();
    expect(screen.getByText(TEXTES_LAN.aucun)).toBeTruthy();
  });

  it('lists each device with its last activity, and revokes the one whose button names it', async () => {
    const { container, onRevoquer } = monter({
      actif: true,
      url_base: 'http://192.168.1.20:47820',
      sessions: [
        awa,
        { ...awa, token: 'tk-2', identifiant: 'binta', nom_complet: 'Binta', role: 'lecteur', device_label: 'iPhone / iPad' },
        { token: 5 },
      ],
    });
    const table = screen.getByRole('table', { name: 'Appareils secondaires connectés (2)' });
    const lignes = within(table).getAllByRole('row').slice(1);
    expect(
      lignes.map((l) =>
        within(l)
          .getAllByRole('cell')
          .map((c) => c.textContent),
      ),
    ).toEqual([
      ['Opérateur', 'Android', '09:05:07', expect.stringContaining('Révoquer cet appareil')],
      ['Lecteur', 'iPhone / iPad', '09:05:07', expect.stringContaining('Révoquer cet appareil')],
    ]);
    expect(within(lignes[0]).getByRole('rowheader').textContent).toBe('Awa Diop (awa)');

    const bouton = screen.getByRole('button', { name: 'Révoquer cet appareil binta (iPhone / iPad)' });
    fireEvent.click(bouton);
    await vi.waitFor(() => expect(onRevoquer).toHaveBeenCalledTimes(1));
    expect(onRevoquer.mock.calls[0]).toEqual([expect.objectContaining({ token: 'tk-2' })]);

    const r = await axe.run(container, { rules: { 'color-contrast': { enabled: false } } });
    expect(r.violations.map((v) => v.id)).toEqual([]);
  });

  it('one switch at a time: a second click while the first runs does nothing', async () => {
    let finir = () => {};
    const onBasculer = vi.fn(() => new Promise<void>((ok) => (finir = ok)));
    monter({ actif: false, url_base: '', sessions: [] }, onBasculer);
    const bouton = screen.getByRole('button', { name: TEXTES_LAN.activer });
    fireEvent.click(bouton);
    fireEvent.click(bouton);
    expect(onBasculer).toHaveBeenCalledTimes(1);
    expect(bouton.getAttribute('aria-disabled')).toBe('true');
    finir();
    await vi.waitFor(() => expect(bouton.getAttribute('aria-disabled')).toBe('false'));
  });
});
