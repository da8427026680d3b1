// The width a table has and the width of a digit in its font, kept current
// across resizes, so the table can decide which columns it draws.
import { useLayoutEffect, useState, type RefObject } from 'react';

export interface MesureTable {
  /** Inner width in px; Infinity until measured (or where nothing can measure). */
  largeur: number;
  /** Width of a digit in px at the cells' font; 0 until measured. */
  ch: number;
}

const NON_MESUREE: MesureTable = { largeur: Infinity, ch: 0 };

function largeurChiffre(el: HTMLElement, echelle: number): number {
  const ctx = document.createElement('canvas').getContext('2d');
  if (!ctx) return 0;
  // The shorthand may carry parts a canvas refuses (font-variant-numeric), which would leave its default font.
  const st = getComputedStyle(el);
  ctx.font = `${st.fontStyle} ${st.fontWeight} ${st.fontSize} ${st.fontFamily}`;
  return (ctx.measureText('0000000000').width / 10) * echelle;
}

/** `echelle`: the cells' font size relative to the element's. */
export function useMesureTable(ref: RefObject<HTMLElement | null>, echelle = 1): MesureTable {
  const [mesure, setMesure] = useState<MesureTable>(NON_MESUREE);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const maj = () => {
      const largeur = el.clientWidth;
      const ch = largeurChiffre(el, echelle);
      setMesure((m) => (m.largeur === largeur && m.ch === ch ? m : { largeur, ch }));
    };
    maj();
    const obs = new ResizeObserver(maj);
    obs.observe(el);
    // Web fonts may arrive after the first measure and change a digit's width.
    void document.fonts?.ready.then(maj);
    return () => obs.disconnect();
  }, [ref, echelle]);
  return mesure;
}
