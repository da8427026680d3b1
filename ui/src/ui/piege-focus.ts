// Focus handling shared by dialogs and drawers: focus moves inside on open,
// Tab stays inside, Escape closes, and focus returns to the control that had
// it before.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';

const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function usePiegeFocus(boite: RefObject<HTMLElement | null>, onFermer: () => void) {
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    (boite.current?.querySelector<HTMLElement>(FOCALISABLES) ?? boite.current)?.focus();
    return () => {
      if (precedent && document.contains(precedent)) precedent.focus();
    };
    // Only on opening and closing: the box is the same element throughout.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.stopPropagation();
      fermer.current();
      return;
    }
    if (e.key !== 'Tab' || !boite.current) return;
    const elements = [...boite.current.querySelectorAll<HTMLElement>(FOCALISABLES)];
    if (elements.length === 0) return;
    const premier = elements[0];
    const dernier = elements[elements.length - 1];
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };
}
