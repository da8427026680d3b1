// Modal dialog: focus moves inside on open, Tab stays inside, Escape closes,
// and focus returns to the control that opened it.
import { useEffect, useRef, type ReactNode } from 'react';

const FOCALISABLES =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ProprietesDialogue {
  nomAccessible: string;
  titre?: string;
  onFermer: () => void;
  children: ReactNode;
  actions?: ReactNode;
  className?: string;
}

export function Dialogue({ nomAccessible, titre, onFermer, children, actions, className }: ProprietesDialogue) {
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    const premier = boite.current?.querySelector<HTMLElement>(FOCALISABLES);
    (premier ?? boite.current)?.focus();
    return () => {
      if (precedent && document.contains(precedent)) precedent.focus();
    };
  }, []);

  const clavier = (e: React.KeyboardEvent) => {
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

  return (
    <div className="dialogue-fond" onMouseDown={(e) => e.target === e.currentTarget && onFermer()}>
      <div
        ref={boite}
        className={className ? `dialogue ${className}` : 'dialogue'}
        role="dialog"
        aria-modal="true"
        aria-label={nomAccessible}
        tabIndex={-1}
        onKeyDown={clavier}
      >
        {titre && <h2 className="dialogue-titre">{titre}</h2>}
        <div className="dialogue-corps">{children}</div>
        {actions && <div className="dialogue-actions">{actions}</div>}
      </div>
    </div>
  );
}
