// A screen's message line: the last result, with a "Fermer" button.
export function LigneMessage({
  message,
  erreur = false,
  onFermer,
}: {
  message: string;
  erreur?: boolean;
  onFermer: () => void;
}) {
  if (!message) return null;
  return (
    <div className={erreur ? 'ligne-message ligne-message-erreur' : 'ligne-message'} role={erreur ? 'alert' : 'status'}>
      <span>{message}</span>
      <button type="button" className="bouton bouton-discret" onClick={onFermer}>
        Fermer
      </button>
    </div>
  );
}
