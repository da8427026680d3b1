// A drawer over the page: focus moves in on open, Tab stays inside, Escape or a
// press outside closes it, and focus returns to the control that opened it.
import { useEffect, useRef, type ReactNode } from 'react';

const FOCALISABLES = 'a[href], button:not([disabled]), input:not([disabled]), [tabindex]:not([tabindex="-1"])';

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
  const fermer = useRef(onFermer);
  fermer.current = onFermer;

  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    (panneau.current?.querySelector<HTMLElement>(FOCALISABLES) ?? panneau.current)?.focus();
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
    if (e.key !== 'Tab' || !panneau.current) return;
    const elements = [...panneau.current.querySelectorAll<HTMLElement>(FOCALISABLES)];
    if (elements.length === 0) return;
    const [premier, dernier] = [elements[0], elements[elements.length - 1]];
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };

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
