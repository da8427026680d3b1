// A screen's message line: the last result, with a "Fermer" button.
// Both live regions stay mounted, empty between messages: a region that
// appears already holding its text is not announced by every screen reader.
export function LigneMessage({
  message,
  erreur = false,
  onFermer,
}: {
  message: string;
  erreur?: boolean;
  onFermer: () => void;
}) {
  const ligne = message ? (
    <div className={erreur ? 'ligne-message ligne-message-erreur' : 'ligne-message'}>
      <span>{message}</span>
      <button type="button" className="bouton bouton-discret" onClick={onFermer}>
        Fermer
      </button>
    </div>
  ) : null;
  return (
    <div className={ligne ? 'ligne-message-zone' : 'ligne-message-zone ligne-message-vide'}>
      <div role="status">{!erreur && ligne}</div>
      <div role="alert">{erreur && ligne}</div>
    </div>
  );
}
