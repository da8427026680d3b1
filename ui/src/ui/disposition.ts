// Layout of the frame from the window size: phone, tablet or wide, the
// phone-layout flag on the document root, and the keyboard-open class.
import { useEffect, useState } from 'react';

/** Root class of the phone layout; styles and the form display settings read it. */
export const CLASSE_TELEPHONE = 'korvel-apk-phone';

export type Disposition = 'telephone' | 'tablette' | 'large';

export const CLASSE_CLAVIER = 'korvel-kb-open';
export const LARGEUR_TABLETTE = 640;
export const LARGEUR_LARGE = 1024;

export interface Fenetre {
  largeur: number;
  hauteur: number;
  pointeurGrossier: boolean;
}

/** A narrow window, or a phone held sideways (coarse pointer, low and not too wide). */
export function estTelephone({ largeur, hauteur, pointeurGrossier }: Fenetre): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

export function dispositionDe(f: Fenetre): Disposition {
  if (estTelephone(f)) return 'telephone';
  return f.largeur < LARGEUR_LARGE ? 'tablette' : 'large';
}

function mesurer(): Fenetre {
  const pointeurGrossier = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  return { largeur: window.innerWidth, hauteur: window.innerHeight, pointeurGrossier };
}

/** The window's size and pointer, kept current across resizes and orientation changes. */
function useFenetre(): Fenetre {
  const [fenetre, setFenetre] = useState(mesurer);
  useEffect(() => {
    const maj = () => setFenetre(mesurer());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, []);
  return fenetre;
}

/** The phone-layout flag alone, for screens that adapt without owning the root class. */
export function useTelephone(): boolean {
  return estTelephone(useFenetre());
}

/** Follows resizes and orientation changes; marks the phone layout on the root. */
export function useDisposition(onTelephone: (telephone: boolean) => void): Disposition {
  const fenetre = useFenetre();
  const telephone = estTelephone(fenetre);
  useEffect(() => {
    document.documentElement.classList.toggle(CLASSE_TELEPHONE, telephone);
    onTelephone(telephone);
  }, [telephone, onTelephone]);
  return dispositionDe(fenetre);
}

const TYPES_SANS_CLAVIER = new Set(['button', 'checkbox', 'radio', 'range', 'file', 'color', 'submit', 'reset', 'image', 'hidden']);

/** A control that brings up the on-screen keyboard (text field, text area or list). */
export function ouvreClavier(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) return !TYPES_SANS_CLAVIER.has(el.type) && !el.readOnly;
  return false;
}

/** On narrow windows, flags the root while the on-screen keyboard is probably open. */
export function useClavierOuvert(): void {
  useEffect(() => {
    const racine = document.documentElement;
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    const evaluer = () => {
      const etroite = window.innerWidth < LARGEUR_TABLETTE;
      const vue = window.visualViewport;
      const reduite = vue ? vue.height < window.innerHeight * 0.78 : false;
      racine.classList.toggle(CLASSE_CLAVIER, etroite && (ouvreClavier(document.activeElement) || reduite));
    };
    const sortie = () => {
      clearTimeout(minuterie);
      minuterie = setTimeout(evaluer, 40);
    };
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', sortie);
    window.addEventListener('resize', evaluer);
    window.visualViewport?.addEventListener('resize', evaluer);
    return () => {
      clearTimeout(minuterie);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', sortie);
      window.removeEventListener('resize', evaluer);
      window.visualViewport?.removeEventListener('resize', evaluer);
      racine.classList.remove(CLASSE_CLAVIER);
    };
  }, []);
}
