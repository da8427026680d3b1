// The reminder sent to a client whose fitting or delivery is due.
import type { LigneEcheance } from './selection-jour';

export function texteRappel(l: Pick<LigneEcheance, 'cliente' | 'modele' | 'date' | 'ecart' | 'numero'>, atelier: string): string {
  const quand = l.ecart < 0 ? `était prévu le ${l.date}` : l.ecart === 0 ? `est prévu aujourd’hui (${l.date})` : `est prévu le ${l.date}`;
  const qui = atelier.trim() ? `l’atelier ${atelier.trim()}` : "l’atelier";
  return `Bonjour ${l.cliente || 'Madame'}, ici ${qui}. L’essayage ou la livraison de votre tenue «\u00a0${l.modele}\u00a0» (commande ${l.numero}) ${quand}. Merci de nous dire quand vous pouvez passer.`;
}
