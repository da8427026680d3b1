// A screen's message line: the last result, with a "Fermer" button (named "Fermer le message").
// Both live regions stay mounted, empty between messages: a region that
// appears already holding its text is not announced by every screen reader.
// A new message is scrolled into view: the user may be far down the screen.
import { useEffect, useRef } from 'react';

export function LigneMessage({
  message,
  erreur = false,
  onFermer,
}: {
  message: string;
  erreur?: boolean;
  onFermer: () => void;
}) {
  const zone = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (message) zone.current?.scrollIntoView?.({ block: 'nearest' });
  }, [message]);
  const ligne = message ? (
    <div className={erreur ? 'ligne-message ligne-message-erreur' : 'ligne-message'}>
      <span>{message}</span>
      <button type="button" className="bouton bouton-discret" aria-label="Fermer le message" onClick={onFermer}>
        Fermer
      </button>
    </div>
  ) : null;
  return (
    <div ref={zone} className={ligne ? 'ligne-message-zone' : 'ligne-message-zone ligne-message-vide'}>
      <div role="status">{!erreur && ligne}</div>
      <div role="alert">{erreur && ligne}</div>
    </div>
  );
}
