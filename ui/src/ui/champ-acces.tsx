// The fields of the screens that let a person in (first-run assistant, lock
// screen, joining a team): a label over a full-width box of touch size, and the
// identifier and PIN boxes with the same keyboard and autofill hints on each.
import type { HTMLAttributes, InputHTMLAttributes, ReactNode, Ref } from 'react';

type ProprietesChamp = { id: string; libelle: string; children: ReactNode } & HTMLAttributes<HTMLDivElement>;

export function ChampAcces({ id, libelle, children, className, ...div }: ProprietesChamp) {
  return (
    <div {...div} className={className ? `champ-acces ${className}` : 'champ-acces'}>
      <label htmlFor={id}>{libelle}</label>
      {children}
    </div>
  );
}

type ProprietesSaisie = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange'> & {
  id: string;
  value: string;
  /** The text as typed: the caller keeps what it accepts of it. */
  onSaisie: (texte: string) => void;
  ref?: Ref<HTMLInputElement>;
};

/** An account identifier: no capital letter or spelling fix from a phone keyboard. */
export function SaisieIdentifiant({ onSaisie, ...saisie }: ProprietesSaisie) {
  return (
    <input
      type="text"
      autoComplete="username"
      autoCapitalize="none"
      spellCheck={false}
      {...saisie}
      onChange={(e) => onSaisie(e.target.value)}
    />
  );
}

/** A PIN, hidden, on the numeric keyboard. */
export function SaisiePin({ onSaisie, ...saisie }: ProprietesSaisie) {
  // No maxLength: a pasted "12 34 56" would be cut before its spaces are dropped.
  return <input type="password" inputMode="numeric" autoComplete="off" {...saisie} onChange={(e) => onSaisie(e.target.value)} />;
}
