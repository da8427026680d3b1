import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { LigneMessage } from './ligne-message';

afterEach(cleanup);

describe('LigneMessage', () => {
  it('keeps both live regions mounted and puts each message in the one of its kind', () => {
    const onFermer = vi.fn();
    const { container, rerender } = render(<LigneMessage message="" onFermer={onFermer} />);
    const statut = screen.getByRole('status');
    const alerte = screen.getByRole('alert');
    expect(container.textContent).toBe('');
    expect(container.querySelector('.ligne-message')).toBeNull();
    expect(container.firstElementChild!.classList.contains('ligne-message-vide')).toBe(true);

    for (const [message, erreur, region, autre] of [
      ['Enregistrement créé avec succès.', false, statut, alerte],
      ['Suppression non appliquée.', true, alerte, statut],
    ] as const) {
      rerender(<LigneMessage message={message} erreur={erreur} onFermer={onFermer} />);
      expect(screen.getByRole(erreur ? 'alert' : 'status')).toBe(region);
      expect(region.textContent).toBe(`${message}Fermer`);
      expect(autre.textContent).toBe('');
      expect(container.firstElementChild!.classList.contains('ligne-message-vide')).toBe(false);
    }
    fireEvent.click(screen.getByRole('button', { name: 'Fermer le message' }));
    expect(onFermer).toHaveBeenCalledTimes(1);

    rerender(<LigneMessage message="" erreur onFermer={onFermer} />);
    expect([statut.textContent, alerte.textContent]).toEqual(['', '']);
    expect(screen.getByRole('alert')).toBe(alerte);
  });
});
