// Modal dialog: focus moves inside on open, Tab stays inside, Escape closes,
// and focus returns to the control that opened it.
import { useEffect, useRef, type ReactNode } from 'react';
import { usePiegeFocus } from './piege-focus';

export interface ProprietesDialogue {
  nomAccessible: string;
  titre?: string;
  onFermer: () => void;
  children: ReactNode;
  actions?: ReactNode;
  className?: string;
  /** An action of the dialog is running: it cannot be closed until it ends. */
  occupe?: boolean;
}

export function Dialogue({ nomAccessible, titre, onFermer, children, actions, className, occupe = false }: ProprietesDialogue) {
  const boite = useRef<HTMLDivElement>(null);
  const fermer = () => {
    if (!occupe) onFermer();
  };
  const clavier = usePiegeFocus(boite, fermer);

  // Its buttons are disabled meanwhile: focus stays in the dialog instead of falling to the page.
  useEffect(() => {
    if (occupe) boite.current?.focus();
  }, [occupe]);

  return (
    <div className="dialogue-fond" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        ref={boite}
        className={className ? `dialogue ${className}` : 'dialogue'}
        role="dialog"
        aria-modal="true"
        aria-label={nomAccessible}
        aria-busy={occupe || undefined}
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
