// An amount that may wrap only between its number and its currency, never
// inside the number: "1 350 000" stays whole on a narrow phone column.
export function TexteMontant({ texte }: { texte: string }) {
  const i = texte.lastIndexOf(' ');
  if (i <= 0) return <>{texte}</>;
  return (
    <>
      <span className="montant-nombre">{texte.slice(0, i)}</span> <span className="montant-devise">{texte.slice(i + 1)}</span>
    </>
  );
}
