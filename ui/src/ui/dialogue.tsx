// Modal dialog: focus moves inside on open, Tab stays inside, Escape closes,
// and focus returns to the control that opened it.
import { useRef, type ReactNode } from 'react';
import { usePiegeFocus } from './piege-focus';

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
  const clavier = usePiegeFocus(boite, onFermer);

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
