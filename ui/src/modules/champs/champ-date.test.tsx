import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ChampDate } from './champ-date';

function Harnais({ initiale = '', obligatoire = false, onChange = vi.fn() }) {
  const [v, setV] = useState(initiale);
  return (
    <ChampDate
      cle="date_livraison"
      id="f-date_livraison"
      label="Date essayage / livraison"
      valeur={v}
      obligatoire={obligatoire}
      onChange={(t) => {
        setV(t);
        onChange(t);
      }}
    />
  );
}

const boite = () => screen.getByLabelText(/^Date essayage/) as HTMLInputElement;
const taper = (t: string) => fireEvent.change(boite(), { target: { value: t } });

afterEach(cleanup);

describe('ChampDate', () => {
  it('masks typing and shows the rules as they break', () => {
    render(<Harnais obligatoire />);
    taper('32');
    expect(screen.getByText('Le jour doit être compris entre 01 et 31.')).toBeTruthy();
    taper('31042026');
    expect(boite().value).toBe('31/04/2026');
    expect(screen.getByText("La date 31/04/2026 n'existe pas dans le calendrier.")).toBeTruthy();
    expect(boite().getAttribute('aria-invalid')).toBe('true');
    taper('2026-11-20');
    expect(boite().value).toBe('20/11/2026');
    expect(screen.queryByRole('paragraph')).toBeNull();
    taper('');
    fireEvent.blur(boite());
    expect(screen.getByText('La date est obligatoire (format JJ/MM/AAAA).')).toBeTruthy();
  });

  it('picks a day in the calendar, within 1920–2050, and closes on the back action', () => {
    const onChange = vi.fn();
    render(<Harnais initiale="15/03/1925" onChange={onChange} />);
    const ouvrir = screen.getByRole('button', { name: 'Ouvrir le calendrier pour Date essayage / livraison' });
    fireEvent.click(ouvrir);
    // Focus goes to the chosen day; arrows move by day and by week.
    expect(document.activeElement?.getAttribute('aria-label')).toBe('15 Mars 1925');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('22 Mars 1925');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('21 Mars 1925');
    const annee = screen.getByLabelText('Année') as HTMLSelectElement;
    expect(annee.value).toBe('1925');
    expect(screen.getByRole('button', { name: '15 Mars 1925' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByTitle('Reculer de 10 ans'));
    expect(annee.value).toBe('1920');
    fireEvent.change(annee, { target: { value: '2045' } });
    fireEvent.click(screen.getByTitle('Avancer de 10 ans'));
    expect(annee.value).toBe('2050');
    // March 2050 starts on a Tuesday: one empty cell before the 1st.
    const grille = screen.getByRole('group', { name: 'Mars 2050' });
    expect(grille.children[7].getAttribute('aria-hidden')).toBe('true');
    expect(grille.children[8].textContent).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: '2 Mars 2050' }));
    expect(onChange).toHaveBeenLastCalledWith('02/03/2050');
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(ouvrir);
    // The open calendar takes the back action for itself.
    const retour = new Event('korvel-back-cal', { cancelable: true });
    act(() => void window.dispatchEvent(retour));
    expect(retour.defaultPrevented).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
    const sansCalendrier = new Event('korvel-back-cal', { cancelable: true });
    window.dispatchEvent(sansCalendrier);
    expect(sansCalendrier.defaultPrevented).toBe(false);
    fireEvent.click(ouvrir);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(ouvrir);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
