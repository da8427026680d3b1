import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Fiche } from '../../core/types-base';
import { CorpsFenetre } from './corps-fenetre';

const fiches = Array.from({ length: 100 }, (_, i) => ({ id: `id-${i}`, numero_commande: `f${i}` }) as unknown as Fiche);

function rendre(selection: ReadonlySet<string> = new Set()) {
  const onSelection = vi.fn();
  const r = render(
    <table>
      <CorpsFenetre
        fiches={fiches}
        hauteur={48}
        selection={selection}
        onSelection={onSelection}
        cellules={(_f, i, label) => (
          <td>
            <button type="button" data-col="ouvrir">{`${label}@${i}`}</button>
          </td>
        )}
      />
    </table>,
  );
  return { ...r, onSelection };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('CorpsFenetre', () => {
  it('draws only the rows near the viewport, a spacer holding the height of the rest', () => {
    const { container } = rendre(new Set(['id-1']));
    const lignes = container.querySelectorAll<HTMLElement>('tr[data-ligne]');
    // jsdom: the body sits at the top of a 768 px window.
    expect(lignes.length).toBe(24);
    expect(lignes[3].getAttribute('aria-rowindex')).toBe('5');
    expect(screen.getByText('f3@3')).toBeTruthy();
    const espaces = container.querySelectorAll<HTMLElement>('tr.ligne-espace');
    expect(espaces.length).toBe(1);
    expect(espaces[0].style.height).toBe(`${76 * 48}px`);
    expect(lignes[1].getAttribute('aria-selected')).toBe('true');
    expect(screen.getByLabelText<HTMLInputElement>('Sélectionner f1').checked).toBe(true);
  });

  it('reports the selection box and moves focus to the same control of the next row', () => {
    // Row 0 sits under the 80 px header band, so reaching it scrolls the window.
    vi.spyOn(window, 'scrollBy').mockImplementation(() => {});
    const { onSelection } = rendre();
    fireEvent.click(screen.getByLabelText('Sélectionner f2'));
    expect(onSelection).toHaveBeenCalledWith('id-2', true);
    const ouvrir = screen.getByText('f2@2');
    ouvrir.focus();
    fireEvent.keyDown(ouvrir, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(screen.getByText('f3@3'));
    fireEvent.keyDown(document.activeElement!, { key: 'Home' });
    expect(document.activeElement).toBe(screen.getByText('f0@0'));
  });
});
