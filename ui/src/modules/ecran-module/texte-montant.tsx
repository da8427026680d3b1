// An amount that may set its currency under the number in a box too narrow
// for both (phone cells, indicator cards), never breaking inside the number:
// its digit groups are held by narrow no-break spaces.
import { typographieMontant } from '../../core/montants';

export function TexteMontant({ texte }: { texte: string }) {
  const t = typographieMontant(texte);
  const i = t.lastIndexOf('\u00a0');
  if (i <= 0) return <>{t}</>;
  return (
    <>
      <span className="montant-nombre">{t.slice(0, i)}</span> <span className="montant-devise">{t.slice(i + 1)}</span>
    </>
  );
}
