// Phone header title shrunk to fit one line: font size first, then letter
// spacing, then font size again, at most 60 steps.
import { useLayoutEffect, type RefObject } from 'react';

export interface StyleTitre {
  taillePx: number;
  espacementEm: number;
}

const arrondir = (n: number) => Math.round(n * 1000) / 1000;

/** Next, tighter style, or null when nothing is left to shrink. */
export function etapeSuivante({ taillePx, espacementEm }: StyleTitre): StyleTitre | null {
  if (taillePx > 11.2) return { taillePx: arrondir(Math.max(11.2, taillePx - 0.4)), espacementEm };
  if (espacementEm > -0.04) return { taillePx, espacementEm: arrondir(Math.max(-0.04, espacementEm - 0.005)) };
  if (taillePx > 10) return { taillePx: arrondir(Math.max(10, taillePx - 0.3)), espacementEm };
  return null;
}

export const STYLE_TITRE_INITIAL: StyleTitre = { taillePx: 16.5, espacementEm: 0 };
export const ETAPES_MAX = 60;

/** Tightest style needed for `tient` to hold, within the step budget. */
export function ajusterTitre(tient: (s: StyleTitre) => boolean): StyleTitre {
  let style = STYLE_TITRE_INITIAL;
  for (let i = 0; i < ETAPES_MAX && !tient(style); i++) {
    const suivant = etapeSuivante(style);
    if (!suivant) break;
    style = suivant;
  }
  return style;
}

/** Applies the shrink-to-fit on phones; elsewhere the stylesheet's size stands. */
export function useTitreAjuste(ref: RefObject<HTMLElement | null>, actif: boolean, texte: string): void {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const appliquer = (s: StyleTitre | null) => {
      el.style.fontSize = s ? `${s.taillePx}px` : '';
      el.style.letterSpacing = s ? `${s.espacementEm}em` : '';
    };
    if (!actif) return appliquer(null);
    const ajuster = () =>
      appliquer(
        ajusterTitre((s) => {
          appliquer(s);
          return el.scrollWidth <= el.clientWidth;
        }),
      );
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, [ref, actif, texte]);
}
