// A number that may wrap only after its hyphens ("CMD-2026-" / "001"), never
// inside a piece and never cut.
import { Fragment } from 'react';
import { morceauxNumero } from './disposition-liste';

export function NumeroCoupable({ texte }: { texte: string }) {
  const morceaux = morceauxNumero(texte);
  if (morceaux.length < 2) return <span className="numero-coupable">{texte}</span>;
  return (
    <span className="numero-coupable">
      {morceaux.map((m, i) => (
        <Fragment key={i}>
          {i > 0 && <wbr />}
          {m}
        </Fragment>
      ))}
    </span>
  );
}
