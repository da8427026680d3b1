import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BlocOrientation, MESSAGE_RECOMMANDATIONS } from './bloc-orientation';
import { CLE_ORIENTATIONS, lireOrientations } from './preferences-documents';
import { SelecteurOrientation } from './selecteur-orientation';

afterEach(cleanup);

describe('orientation selector', () => {
  it('marks the current choice, hints the recommendation in full layout only, and moves with the arrows', () => {
    const onChange = vi.fn();
    const { rerender } = render(<SelecteurOrientation valeur="portrait" type="liste" onChange={onChange} prefixe="liste" />);
    const groupe = screen.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' });
    expect(groupe.getAttribute('data-testid')).toBe('liste-selecteur');
    expect(within(groupe).getByText('(Recommandé : Paysage)')).toBeTruthy();
    expect(screen.getByTestId('liste-portrait').getAttribute('aria-checked')).toBe('true');
    expect(screen.getByTestId('liste-portrait').className).toContain('bouton-principal');
    fireEvent.click(screen.getByRole('radio', { name: 'Portrait' }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByTestId('liste-portrait'), { key: 'ArrowRight' });
    expect(onChange).toHaveBeenLastCalledWith('landscape');

    rerender(<SelecteurOrientation valeur="landscape" type="fiche" onChange={onChange} compact />);
    expect(screen.queryByText(/Recommandé/)).toBeNull();
    expect(screen.getByTestId('orientation-landscape').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByTestId('orientation-portrait'));
    expect(onChange).toHaveBeenLastCalledWith('portrait');
  });
});

describe('settings block', () => {
  beforeEach(() => localStorage.clear());

  it('stores each change at once with its message, and restores the recommendations', () => {
    localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ vierge: 'portrait' }));
    const onMessage = vi.fn();
    render(<BlocOrientation onMessage={onMessage} />);
    expect(screen.getByTestId('orientation-vierge-portrait').getAttribute('aria-checked')).toBe('true');

    fireEvent.click(screen.getByTestId('orientation-fiche-landscape'));
    expect(onMessage).toHaveBeenLastCalledWith('Orientation des fiches individuelles enregistrée : Paysage.');
    fireEvent.click(screen.getByTestId('orientation-liste-portrait'));
    expect(onMessage).toHaveBeenLastCalledWith('Orientation des états récapitulatifs enregistrée : Portrait.');
    fireEvent.click(screen.getByTestId('orientation-vierge-landscape'));
    expect(onMessage).toHaveBeenLastCalledWith('Orientation des fiches vierges enregistrée : Paysage.');
    expect(lireOrientations()).toMatchObject({ fiche: 'landscape', liste: 'portrait', vierge: 'landscape', derniere: 'landscape' });

    fireEvent.click(screen.getByRole('button', { name: 'Rétablir les recommandations (Portrait / Paysage)' }));
    expect(onMessage).toHaveBeenLastCalledWith(MESSAGE_RECOMMANDATIONS);
    expect(screen.getByTestId('orientation-fiche-portrait').getAttribute('aria-checked')).toBe('true');
    expect(screen.getByTestId('orientation-liste-landscape').getAttribute('aria-checked')).toBe('true');
    expect(localStorage.getItem(CLE_ORIENTATIONS)).toBeNull();
  });
});
