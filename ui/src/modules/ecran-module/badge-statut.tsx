import { couleurStatut } from './presentation-liste';

export function BadgeStatut({ valeur }: { valeur: unknown }) {
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  if (!texte) return null;
  return <span className={`badge-statut badge-${couleurStatut(texte)}`}>{texte}</span>;
}
