// Windowing of long tables: only the rows near the viewport are rendered,
// between two spacer rows that keep the full height, so 20 000 records scroll
// like 40. Rows have a fixed height; the table keeps its place in the page
// whatever element scrolls it.
import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from 'react';

const MARGE = 8;

export interface Plage {
  debut: number;
  fin: number;
}

function plageVisible(corps: HTMLElement | null, total: number, hauteur: number): Plage {
  if (!corps) return { debut: 0, fin: Math.min(total, 40) };
  const haut = corps.getBoundingClientRect().top;
  const vue = window.innerHeight || 800;
  const debut = Math.max(0, Math.min(total, Math.floor(-haut / hauteur) - MARGE));
  const fin = Math.max(debut, Math.min(total, Math.ceil((vue - haut) / hauteur) + MARGE));
  return { debut, fin };
}

function conteneurDefilant(el: HTMLElement | null): HTMLElement | null {
  for (let p = el?.parentElement; p; p = p.parentElement) {
    const o = getComputedStyle(p).overflowY;
    if ((o === 'auto' || o === 'scroll') && p.scrollHeight > p.clientHeight) return p;
  }
  return null;
}

export function useFenetrage(corps: RefObject<HTMLElement | null>, total: number, hauteur: number): Plage {
  const [plage, setPlage] = useState<Plage>(() => ({ debut: 0, fin: Math.min(total, 40) }));
  useLayoutEffect(() => {
    let image = 0;
    const calculer = () => {
      image = 0;
      const p = plageVisible(corps.current, total, hauteur);
      setPlage((q) => (q.debut === p.debut && q.fin === p.fin ? q : p));
    };
    const planifier = () => {
      if (!image) image = requestAnimationFrame(calculer);
    };
    calculer();
    // Capture catches the scroll of any ancestor, not only the window's.
    window.addEventListener('scroll', planifier, { capture: true, passive: true });
    window.addEventListener('resize', planifier);
    return () => {
      if (image) cancelAnimationFrame(image);
      window.removeEventListener('scroll', planifier, { capture: true });
      window.removeEventListener('resize', planifier);
    };
  }, [corps, total, hauteur]);
  return plage;
}

/**
 * Arrow keys, Page keys, Home and End move focus from row to row, rendering and
 * scrolling to rows that are not drawn yet. Rows carry data-ligne; the focused
 * control's data-col names the same control in the target row.
 */
export function useNavigationLignes(corps: RefObject<HTMLElement | null>, total: number, hauteur: number) {
  const enAttente = useRef<{ ligne: number; col: string } | null>(null);

  useLayoutEffect(() => {
    const cible = enAttente.current;
    if (!cible || !corps.current) return;
    const ligne = corps.current.querySelector<HTMLElement>(`[data-ligne="${cible.ligne}"]`);
    if (!ligne) return;
    const el = ligne.querySelector<HTMLElement>(`[data-col="${cible.col}"]`) ?? ligne.querySelector<HTMLElement>('button, input');
    enAttente.current = null;
    el?.focus({ preventScroll: true });
  });

  return useCallback(
    (e: KeyboardEvent) => {
      const touches: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
      if (!(e.key in touches) && e.key !== 'Home' && e.key !== 'End') return;
      const source = e.target as HTMLElement;
      if (source.tagName === 'SELECT' || source.tagName === 'TEXTAREA') return;
      const ligneEl = source.closest<HTMLElement>('[data-ligne]');
      if (!ligneEl || !corps.current) return;
      const actuelle = Number(ligneEl.dataset.ligne);
      const voulue =
        e.key === 'Home' ? 0 : e.key === 'End' ? total - 1 : Math.max(0, Math.min(total - 1, actuelle + touches[e.key]));
      if (voulue === actuelle) return;
      e.preventDefault();
      enAttente.current = { ligne: voulue, col: source.dataset.col ?? '' };
      // Bring the row into view; the layout effect focuses it once drawn.
      const haut = corps.current.getBoundingClientRect().top + voulue * hauteur;
      const vue = window.innerHeight || 800;
      const delta = haut < 80 ? haut - 80 : haut + hauteur > vue ? haut + hauteur - vue : 0;
      if (delta !== 0) {
        const defilant = conteneurDefilant(corps.current);
        if (defilant) defilant.scrollTop += delta;
        else window.scrollBy(0, delta);
      }
      const deja = corps.current.querySelector<HTMLElement>(`[data-ligne="${voulue}"]`);
      if (deja) {
        const el = deja.querySelector<HTMLElement>(`[data-col="${source.dataset.col ?? ''}"]`) ?? deja.querySelector<HTMLElement>('button, input');
        enAttente.current = null;
        el?.focus({ preventScroll: true });
      } else {
        // Force a recomputation of the window even if no scroll event fires.
        window.dispatchEvent(new Event('scroll'));
      }
    },
    [corps, total, hauteur],
  );
}
