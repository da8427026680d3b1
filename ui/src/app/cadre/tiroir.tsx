// A drawer over the page: focus moves in on open, Tab stays inside, Escape or a
// press outside closes it, and focus returns to the control that opened it.
import { useRef, type ReactNode } from 'react';
import { usePiegeFocus } from '../../ui/piege-focus';

export function Tiroir({
  id,
  nomAccessible,
  cote,
  onFermer,
  children,
}: {
  id: string;
  nomAccessible: string;
  cote: 'gauche' | 'bas';
  onFermer: () => void;
  children: ReactNode;
}) {
  const panneau = useRef<HTMLDivElement>(null);
  const clavier = usePiegeFocus(panneau, onFermer);

  return (
    <div className="tiroir-fond" onMouseDown={(e) => e.target === e.currentTarget && onFermer()}>
      <div
        ref={panneau}
        id={id}
        className={`tiroir tiroir-${cote}`}
        role="dialog"
        aria-modal="true"
        aria-label={nomAccessible}
        tabIndex={-1}
        onKeyDown={clavier}
      >
        {children}
      </div>
    </div>
  );
}

export function SectionTiroir({ titre, children }: { titre: string; children: ReactNode }) {
  return (
    <section className="tiroir-section" aria-label={titre}>
      <h2 className="tiroir-section-titre">{titre}</h2>
      <ul className="tiroir-liste">{children}</ul>
    </section>
  );
}
